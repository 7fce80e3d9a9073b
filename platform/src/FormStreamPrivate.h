// What the form reader and the form writer share: the characters of the
// format, the placement properties every control carries, and the quiet in
// which scratch objects are made.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "vcl/Control.h"
#include "vcl/Dialogs.h"
#include "vcl/Properties.h"

namespace vcl::formstream {

constexpr bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// A name as the format writes it after `object`.
constexpr bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s.front())) return false;
  for (char c : s) {
    if (!IsIdentChar(c)) return false;
  }
  return true;
}

// The length of the well-formed UTF-8 sequence that starts at s[i], or 0 when
// the bytes there are not one (overlong forms and surrogates included).
inline std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
  };
  const auto cont = [&](std::size_t k, unsigned lo, unsigned hi) {
    return byte(k) >= lo && byte(k) <= hi;
  };
  const unsigned b = byte(0);
  if (i >= s.size()) return 0;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned lo = b == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// A character the format takes as text: everything but the control characters
// (a tab is allowed).
constexpr bool IsTextByte(unsigned char c) {
  return c == '\t' || (c >= 0x20 && c != 0x7F);
}

// Every control is stored with Left and Top, ahead of its class's table,
// unless the table holds them itself. Null when `name` is neither, or is in
// the table.
inline const TPropInfo* PlacementProperty(std::span<const TPropInfo> table, std::string_view name) {
  if ((name != "Left" && name != "Top") || FindProperty(table, name)) return nullptr;
  return &ControlProperty(name);
}

// Keeps ShowMessage silent while scratch objects are made and painted, and
// puts the previous handler back afterwards.
class TQuietMessages {
 public:
  TQuietMessages() : FPrevious(SetShowMessageHandler([](std::string_view) {})) {}
  ~TQuietMessages() { SetShowMessageHandler(std::move(FPrevious)); }
  TQuietMessages(const TQuietMessages&) = delete;
  TQuietMessages& operator=(const TQuietMessages&) = delete;

 private:
  TShowMessageHandler FPrevious;
};

}  // namespace vcl::formstream
