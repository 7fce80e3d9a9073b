// Names as form files and the class registry take them: a letter or an
// underscore, then letters, digits and underscores, all ASCII.
#pragma once

#include <string_view>

namespace vcl {

constexpr bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

constexpr bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

constexpr bool IsIdentifier(std::string_view name) {
  if (name.empty() || !IsIdentStart(name.front())) return false;
  for (char c : name) {
    if (!IsIdentChar(c)) return false;
  }
  return true;
}

}  // namespace vcl
