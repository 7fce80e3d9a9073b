// Colours: a 32-bit TColor holding a plain RGB value (red in bits 0-7, green in
// 8-15, blue in 16-23) or a system colour (the top byte 0xFF, an index below).
#pragma once

#include "vcl/Export.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vcl {

using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((static_cast<std::uint32_t>(r) & 0xFFu) |
                             ((static_cast<std::uint32_t>(g) & 0xFFu) << 8) |
                             ((static_cast<std::uint32_t>(b) & 0xFFu) << 16));
}
constexpr int GetRValue(TColor c) {
  return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFu);
}
constexpr int GetGValue(TColor c) {
  return static_cast<int>((static_cast<std::uint32_t>(c) >> 8) & 0xFFu);
}
constexpr int GetBValue(TColor c) {
  return static_cast<int>((static_cast<std::uint32_t>(c) >> 16) & 0xFFu);
}

inline constexpr TColor clBlack = RGB(0x00, 0x00, 0x00);
inline constexpr TColor clMaroon = RGB(0x80, 0x00, 0x00);
inline constexpr TColor clGreen = RGB(0x00, 0x80, 0x00);
inline constexpr TColor clOlive = RGB(0x80, 0x80, 0x00);
inline constexpr TColor clNavy = RGB(0x00, 0x00, 0x80);
inline constexpr TColor clPurple = RGB(0x80, 0x00, 0x80);
inline constexpr TColor clTeal = RGB(0x00, 0x80, 0x80);
inline constexpr TColor clGray = RGB(0x80, 0x80, 0x80);
inline constexpr TColor clSilver = RGB(0xC0, 0xC0, 0xC0);
inline constexpr TColor clRed = RGB(0xFF, 0x00, 0x00);
inline constexpr TColor clLime = RGB(0x00, 0xFF, 0x00);
inline constexpr TColor clYellow = RGB(0xFF, 0xFF, 0x00);
inline constexpr TColor clBlue = RGB(0x00, 0x00, 0xFF);
inline constexpr TColor clFuchsia = RGB(0xFF, 0x00, 0xFF);
inline constexpr TColor clAqua = RGB(0x00, 0xFF, 0xFF);
inline constexpr TColor clWhite = RGB(0xFF, 0xFF, 0xFF);

// System colours: 0xFF000000 plus the index of the system colour.
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowText = SystemColor(8);

// True for a plain RGB value (top byte 0).
constexpr bool IsRGBColor(TColor c) {
  return (static_cast<std::uint32_t>(c) >> 24) == 0;
}

namespace detail {
// The RGB value of a system colour from the platform's table; black for an
// unknown one.
VCL_API TColor SystemColorToRGB(TColor color);
}  // namespace detail

// The plain RGB value of any colour: system colours resolve through the
// platform's table (an unknown system colour is black); any other value keeps
// its low 24 bits. Inline: every line and label of a pass asks for its colour.
inline TColor ColorToRGB(TColor color) {
  if ((static_cast<std::uint32_t>(color) >> 24) == 0xFFu) return detail::SystemColorToRGB(color);
  return static_cast<TColor>(static_cast<std::uint32_t>(color) & 0x00FFFFFFu);
}

struct TColorName {
  TColor Value;
  std::string_view Name;
};
// Every named colour constant, plain ones first.
VCL_API std::span<const TColorName> ColorNames();
// The constant called `name` (case-sensitive), if any.
VCL_API std::optional<TColor> ColorFromName(std::string_view name);
// The name of the constant whose value is `color`, if any (plain RGB values
// that equal a plain constant are named after it).
VCL_API std::optional<std::string_view> ColorToName(TColor color);

}  // namespace vcl
