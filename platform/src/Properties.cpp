#include "vcl/Properties.h"

#include <cmath>
#include <limits>

#include "vcl/Color.h"
#include "vcl/NumberText.h"

namespace vcl {
namespace {

std::string ValueText(const TPropValue& value) {
  struct {
    std::string operator()(double v) const { return FloatToStr(v); }
    std::string operator()(std::int64_t v) const { return IntToStr(v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const std::string& v) const { return '"' + v + '"'; }
  } text;
  return std::visit(text, value);
}

[[noreturn]] void BadValue(const TPropInfo& prop, const TPropValue& value,
                           const std::string& expected) {
  throw EConvertError("Invalid value " + ValueText(value) + " for property " +
                      std::string(prop.Name) + ": expected " + expected);
}

std::string MemberList(const TEnumInfo& info) {
  std::string list;
  for (const TEnumMember& m : info.Members) {
    if (!list.empty()) list += ", ";
    list += m.Name;
  }
  return list;
}

// Raises EConvertError unless `value` is a value of the property's type.
void CheckValue(const TPropInfo& prop, const TPropValue& value) {
  const auto* integer = std::get_if<std::int64_t>(&value);
  switch (prop.Kind) {
    case TPropKind::Real:
      if (!std::holds_alternative<double>(value)) BadValue(prop, value, "a real");
      return;
    case TPropKind::Integer:
      if (!integer || *integer < prop.MinValue || *integer > prop.MaxValue) {
        BadValue(prop, value,
                 "an integer from " + IntToStr(prop.MinValue) + " to " + IntToStr(prop.MaxValue));
      }
      return;
    case TPropKind::Boolean:
      if (!std::holds_alternative<bool>(value)) BadValue(prop, value, "true or false");
      return;
    case TPropKind::Enumeration:
      if (!prop.Enum) {
        throw EConvertError("Property " + std::string(prop.Name) + " has no enumeration type");
      }
      if (!integer || !prop.Enum->NameOf(*integer)) {
        BadValue(prop, value, "one of " + MemberList(*prop.Enum));
      }
      return;
    case TPropKind::Color:
      if (!integer || *integer < std::numeric_limits<TColor>::min() ||
          *integer > std::numeric_limits<TColor>::max()) {
        BadValue(prop, value, "a colour");
      }
      return;
    case TPropKind::String:
      if (!std::holds_alternative<std::string>(value)) BadValue(prop, value, "a string");
      return;
    case TPropKind::Object:
      throw EConvertError("Property " + std::string(prop.Name) +
                          " is an object and takes no single value");
  }
}

// Equality for the default rule: a real equals its default only with the same
// sign, so that -0 is stored where the default is 0; NaN equals NaN.
bool SameValue(const TPropValue& a, const TPropValue& b) {
  const auto* x = std::get_if<double>(&a);
  const auto* y = std::get_if<double>(&b);
  if (x && y) {
    if (std::isnan(*x) || std::isnan(*y)) return std::isnan(*x) && std::isnan(*y);
    return *x == *y && std::signbit(*x) == std::signbit(*y);
  }
  return a == b;
}

}  // namespace

std::optional<int> TEnumInfo::ValueOf(std::string_view name) const {
  for (const TEnumMember& m : Members) {
    if (m.Name == name) return m.Value;
  }
  return std::nullopt;
}

std::optional<std::string_view> TEnumInfo::NameOf(std::int64_t value) const {
  for (const TEnumMember& m : Members) {
    if (m.Value == value) return m.Name;
  }
  return std::nullopt;
}

std::string TEnumInfo::NameList() const {
  return MemberList(*this);
}

const TPropInfo* FindProperty(std::span<const TPropInfo> table, std::string_view name) {
  for (const TPropInfo& p : table) {
    if (p.Name == name) return &p;
  }
  return nullptr;
}

TPropValue GetPropValue(const TPersistent& object, const TPropInfo& prop) {
  if (!prop.Get) {
    throw EConvertError("Property " + std::string(prop.Name) + " of " +
                        std::string(object.ClassName()) + " has no single value to read");
  }
  return prop.Get(object);
}

void SetPropValue(TPersistent& object, const TPropInfo& prop, const TPropValue& value) {
  CheckValue(prop, value);
  if (!prop.Set) {
    throw EConvertError("Property " + std::string(prop.Name) + " of " +
                        std::string(object.ClassName()) + " is read-only");
  }
  prop.Set(object, value);
}

bool IsStoredProp(const TPersistent& object, const TPropInfo& prop) {
  if (prop.Stored) return prop.Stored(object);
  if (prop.Default && prop.Get) return !SameValue(prop.Get(object), *prop.Default);
  return true;
}

TPropTarget ResolveProperty(TPersistent& object, std::string_view path) {
  TPersistent* current = &object;
  while (true) {
    const std::size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    const TPropInfo* prop = FindProperty(current->PublishedProperties(), name);
    if (dot == std::string_view::npos) {
      return prop ? TPropTarget{current, prop} : TPropTarget{};
    }
    if (!prop || prop->Kind != TPropKind::Object || !prop->Object) return {};
    current = &prop->Object(*current);
    path.remove_prefix(dot + 1);
  }
}

}  // namespace vcl
