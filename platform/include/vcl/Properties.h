// Published properties: one static table per class describes each property
// (name, type, getter, setter, declared default, stored test). Form streaming,
// `vkruler trace` and `--set` all read and write properties through it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/Persistent.h"

namespace vcl {

enum class TPropKind : std::uint8_t {
  Real,         // double
  Integer,      // a whole number within [MinValue, MaxValue]
  Boolean,      // bool
  Enumeration,  // an ordinal of Enum
  Color,        // a TColor
  String,       // text
  Object,       // a persistent sub-object with its own table (TFont)
};

struct TEnumMember {
  int Value;
  std::string_view Name;
};

struct VCL_API TEnumInfo {
  std::string_view TypeName;
  std::span<const TEnumMember> Members;

  std::optional<int> ValueOf(std::string_view name) const;
  std::optional<std::string_view> NameOf(std::int64_t value) const;
  // The member names in order, separated by ", ", for messages.
  std::string NameList() const;
};

// Real → double; Integer, Enumeration and Color → int64_t; Boolean → bool; String → string.
using TPropValue = std::variant<double, std::int64_t, bool, std::string>;

struct TPropInfo {
  std::string_view Name;
  TPropKind Kind = TPropKind::Integer;
  std::int64_t MinValue = 0;  // Integer only
  std::int64_t MaxValue = 0;  // Integer only
  const TEnumInfo* Enum = nullptr;
  TPropValue (*Get)(const TPersistent&) = nullptr;
  void (*Set)(TPersistent&, const TPropValue&) = nullptr;
  // The declared default: a property is left out of a stored form while its
  // value equals it. A property without one is always stored.
  std::optional<TPropValue> Default;
  // A stored test of the class's own, used in place of the default rule.
  bool (*Stored)(const TPersistent&) = nullptr;
  // Object only: the sub-object.
  TPersistent& (*Object)(TPersistent&) = nullptr;
  const TPersistent& (*ConstObject)(const TPersistent&) = nullptr;
  // The group the designer's inspector shows it in ("Layout", "Scale",
  // "Colours", "Font", "Border"); empty for none.
  std::string_view Group;
};

VCL_API const TPropInfo* FindProperty(std::span<const TPropInfo> table, std::string_view name);
// The property `name` of `object` as form files, scripts, --set and the
// designer reach it: a published one, or else one of its placement
// properties. Null when it has neither.
VCL_API const TPropInfo* FindDesignProperty(const TPersistent& object, std::string_view name);

// Reads a property (not Object).
VCL_API TPropValue GetPropValue(const TPersistent& object, const TPropInfo& prop);
// Checks that `value` is of the property's type (raises EConvertError naming the
// property otherwise) and writes it through the property's setter.
VCL_API void SetPropValue(TPersistent& object, const TPropInfo& prop, const TPropValue& value);
// The same value as form streaming tells values apart: a real by its value
// and its sign, so that -0 is not 0, and any NaN the same as any other.
VCL_API bool SamePropValue(const TPropValue& a, const TPropValue& b);
// True when a stored form holds this property: the class's stored test, or
// else a value that is not the declared default.
VCL_API bool IsStoredProp(const TPersistent& object, const TPropInfo& prop);

// A property reached by a dotted path such as "Font.Size".
struct TPropTarget {
  TPersistent* Object = nullptr;
  const TPropInfo* Prop = nullptr;
};
// Resolves `path` against `object`, each name by FindDesignProperty; Prop is
// null when there is no such property.
VCL_API TPropTarget ResolveProperty(TPersistent& object, std::string_view path);

// Builders for table entries from member functions.
namespace props {

template <class T>
struct SetterArg;
template <class C, class A>
struct SetterArg<void (C::*)(A)> {
  using type = std::remove_cvref_t<A>;
};

template <class T>
TPropValue ToValue(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return TPropValue(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    return TPropValue(static_cast<double>(v));
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    return TPropValue(static_cast<std::int64_t>(v));
  } else {
    return TPropValue(std::string(v));
  }
}

template <class T>
T FromValue(const TPropValue& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return std::get<bool>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(std::get<double>(v));
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    return static_cast<T>(std::get<std::int64_t>(v));
  } else {
    return T(std::get<std::string>(v));
  }
}

template <class C, auto Getter>
TPropValue Get(const TPersistent& o) {
  return ToValue((static_cast<const C&>(o).*Getter)());
}

template <class C, auto Setter>
void Set(TPersistent& o, const TPropValue& v) {
  using A = typename SetterArg<decltype(Setter)>::type;
  (static_cast<C&>(o).*Setter)(FromValue<A>(v));
}

template <class C, auto Getter, auto Setter>
TPropInfo Make(std::string_view name, TPropKind kind, std::optional<TPropValue> def = {}) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Get = &Get<C, Getter>;
  p.Set = &Set<C, Setter>;
  p.Default = std::move(def);
  return p;
}

template <class C, auto Getter, auto Setter>
TPropInfo Integer(std::string_view name, std::int64_t min, std::int64_t max,
                  std::optional<std::int64_t> def = {}) {
  TPropInfo p = Make<C, Getter, Setter>(name, TPropKind::Integer,
                                        def ? std::optional<TPropValue>(*def) : std::nullopt);
  p.MinValue = min;
  p.MaxValue = max;
  return p;
}

template <class C, auto Getter, auto Setter>
TPropInfo Enumeration(std::string_view name, const TEnumInfo& info,
                      std::optional<std::int64_t> def = {}) {
  TPropInfo p = Make<C, Getter, Setter>(name, TPropKind::Enumeration,
                                        def ? std::optional<TPropValue>(*def) : std::nullopt);
  p.Enum = &info;
  return p;
}

// `prop` in `group`, for a table written entry by entry.
inline TPropInfo InGroup(std::string_view group, TPropInfo prop) {
  prop.Group = group;
  return prop;
}

}  // namespace props
}  // namespace vcl
