/*
 * Maps colors to names and back, and system colors to fixed RGB values, by searching two small
 * constant tables from the front. The name lookups treat system colors as values of their own and
 * don't resolve them.
 */
#include "vcl/Color.h"

#include <array>

namespace vcl {
namespace {

constexpr std::array<TColorName, 24> kColorNames{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clBtnFace, "clBtnFace"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnHighlight, "clBtnHighlight"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clGrayText, "clGrayText"},
}};

struct TSystemColor {
  TColor Color;
  TColor RGBValue;
};

// A system color missing here resolves to black, so one added to the names needs a row here too.
constexpr std::array<TSystemColor, 8> kSystemColors{{
    {clBtnFace, RGB(0xC0, 0xC0, 0xC0)},
    {clWindow, RGB(0xFF, 0xFF, 0xFF)},
    {clWindowText, RGB(0x00, 0x00, 0x00)},
    {clBtnShadow, RGB(0x80, 0x80, 0x80)},
    {clBtnHighlight, RGB(0xFF, 0xFF, 0xFF)},
    {clHighlight, RGB(0x00, 0x00, 0x80)},
    {clHighlightText, RGB(0xFF, 0xFF, 0xFF)},
    {clGrayText, RGB(0x80, 0x80, 0x80)},
}};

}  // namespace

TColor detail::SystemColorToRGB(TColor color) {
  for (const TSystemColor& s : kSystemColors) {
    if (s.Color == color) return s.RGBValue;
  }
  return clBlack;
}

std::span<const TColorName> ColorNames() {
  return kColorNames;
}

// The match is exact, case included: "clRed" is found, "clred" gives nullopt.
std::optional<TColor> ColorFromName(std::string_view name) {
  for (const TColorName& c : kColorNames) {
    if (c.Name == name) return c.Value;
  }
  return std::nullopt;
}

// Were two entries to share a value, the earlier name would win.
std::optional<std::string_view> ColorToName(TColor color) {
  for (const TColorName& c : kColorNames) {
    if (c.Value == color) return c.Name;
  }
  return std::nullopt;
}

}  // namespace vcl
