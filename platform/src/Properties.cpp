/*
 * Reads and writes an object's properties through tables of TPropInfo entries: a name finds an
 * entry, whose Get, Set and Object functions do the work on the object. SetPropValue passes each
 * value through CheckValue first, so a setter sees only values of its property's kind and range. A
 * failed lookup gives a null or empty result, while a bad value, or a read or write without its
 * accessor, raises EConvertError.
 */
#include "vcl/Properties.h"

#include <cmath>
#include <limits>

#include "vcl/Color.h"
#include "vcl/PropertyText.h"

namespace vcl {
namespace {

// Raises EConvertError unless `value` is a value of the property's type.
void CheckValue(const TPropInfo& prop, const TPropValue& value) {
  const auto* integer = std::get_if<std::int64_t>(&value);
  bool good = false;
  switch (prop.Kind) {
    case TPropKind::Real:
      good = std::holds_alternative<double>(value);
      break;
    case TPropKind::Integer:
      good = integer && *integer >= prop.MinValue && *integer <= prop.MaxValue;
      break;
    case TPropKind::Boolean:
      good = std::holds_alternative<bool>(value);
      break;
    case TPropKind::Enumeration:
      good = integer && prop.Enum && prop.Enum->NameOf(*integer);
      break;
    case TPropKind::Color:
      good = integer && *integer >= std::numeric_limits<TColor>::min() &&
             *integer <= std::numeric_limits<TColor>::max();
      break;
    case TPropKind::String:
      good = std::holds_alternative<std::string>(value);
      break;
    // No value fits an object property, so `good` stays false and the call raises.
    case TPropKind::Object:
      break;
  }
  if (!good) RaiseInvalidValue(prop, PropValueToText(prop, value));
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
  std::string list;
  for (const TEnumMember& m : Members) {
    if (!list.empty()) list += ", ";
    list += m.Name;
  }
  return list;
}

const TPropInfo* FindProperty(std::span<const TPropInfo> table, std::string_view name) {
  for (const TPropInfo& p : table) {
    if (p.Name == name) return &p;
  }
  return nullptr;
}

const TPropInfo* FindDesignProperty(const TPersistent& object, std::string_view name) {
  // A published property hides a placement property of the same name.
  if (const TPropInfo* prop = FindProperty(object.PublishedProperties(), name)) return prop;
  return FindProperty(object.PlacementProperties(), name);
}

TPropValue GetPropValue(const TPersistent& object, const TPropInfo& prop) {
  if (!prop.Get) {
    throw EConvertError("Property " + std::string(prop.Name) + " of " +
                        std::string(object.ClassName()) + " has no single value to read");
  }
  return prop.Get(object);
}

void SetPropValue(TPersistent& object, const TPropInfo& prop, const TPropValue& value) {
  // Checked before the setter is looked for, so a wrong value for a read-only property is reported
  // as invalid, not as read-only.
  CheckValue(prop, value);
  if (!prop.Set) {
    throw EConvertError("Property " + std::string(prop.Name) + " of " +
                        std::string(object.ClassName()) + " is read-only");
  }
  prop.Set(object, value);
}

bool SamePropValue(const TPropValue& a, const TPropValue& b) {
  const auto* x = std::get_if<double>(&a);
  const auto* y = std::get_if<double>(&b);
  if (x && y) {
    // Plain == would make a NaN differ from itself and 0.0 equal -0.0. Here two NaNs match and the
    // two zeros differ, so a -0.0 is still stored when the default is 0.0.
    if (std::isnan(*x) || std::isnan(*y)) return std::isnan(*x) && std::isnan(*y);
    return *x == *y && std::signbit(*x) == std::signbit(*y);
  }
  return a == b;
}

// The Stored function outranks the default; with neither, or with a default but no getter, the
// property counts as stored.
bool IsStoredProp(const TPersistent& object, const TPropInfo& prop) {
  if (prop.Stored) return prop.Stored(object);
  if (prop.Default && prop.Get) return !SamePropValue(prop.Get(object), *prop.Default);
  return true;
}

// For "Font.Size" the first pass finds "Font", which must be an object property, steps into its
// object and leaves "Size"; the second finds no dot and returns the inner object with its entry.
// Any step that fails gives an empty target.
TPropTarget ResolveProperty(TPersistent& object, std::string_view path) {
  TPersistent* current = &object;
  while (true) {
    const std::size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    const TPropInfo* prop = FindDesignProperty(*current, name);
    if (dot == std::string_view::npos) {
      return prop ? TPropTarget{current, prop} : TPropTarget{};
    }
    if (!prop || prop->Kind != TPropKind::Object || !prop->Object) return {};
    current = &prop->Object(*current);
    path.remove_prefix(dot + 1);
  }
}

}  // namespace vcl
