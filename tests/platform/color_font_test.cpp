/*
 * Checks how colours resolve to RGB and map to names and back, and when a font reports a change.
 * Colours are tested as plain functions over tables; the font tests count calls of the OnChange
 * handler, so they also fix which operations must stay silent.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vcl/Color.h"
#include "vcl/Font.h"

namespace vcl {
namespace {

// A value outside the system colours loses its top byte: 0x02123456 becomes 0x123456. An unknown
// system colour gives black rather than an error.
TEST(ColorToRGB, ResolvesSystemColoursAndKeepsLow24BitsOfOthers) {
  const struct {
    TColor in, out;
  } cases[] = {
      {clBtnFace, RGB(0xC0, 0xC0, 0xC0)},
      {clWindow, RGB(0xFF, 0xFF, 0xFF)},
      {clWindowText, RGB(0, 0, 0)},
      {clBtnShadow, RGB(0x80, 0x80, 0x80)},
      {clBtnHighlight, RGB(0xFF, 0xFF, 0xFF)},
      {clHighlight, RGB(0, 0, 0x80)},
      {clHighlightText, RGB(0xFF, 0xFF, 0xFF)},
      {clGrayText, RGB(0x80, 0x80, 0x80)},
      {SystemColor(99), clBlack},  // an unknown system colour
      {clSystemColor, clBlack},
      {RGB(200, 50, 0), RGB(200, 50, 0)},
      {static_cast<TColor>(0x02123456), 0x123456},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.in), c.out) << std::hex << c.in;
}

TEST(ColorNames, PlainConstantsFirstThenSystemOnesEachRoundTripping) {
  const auto names = ColorNames();
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names[0].Name, "clBlack");
  EXPECT_EQ(names[15].Name, "clWhite");
  std::set<TColor> values;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(IsRGBColor(names[i].Value), i < 16) << names[i].Name;
    EXPECT_EQ(ColorFromName(names[i].Name), names[i].Value);
    EXPECT_EQ(ColorToName(names[i].Value), names[i].Name);
    values.insert(names[i].Value);
  }
  // No two names share a value; a shared one would break the way back from value to name.
  EXPECT_EQ(values.size(), names.size());
  EXPECT_EQ(ColorToName(RGB(0xC0, 0xC0, 0xC0)), "clSilver");  // a plain value, not clBtnFace
  EXPECT_EQ(ColorToName(RGB(1, 2, 3)), std::nullopt);
  EXPECT_EQ(ColorFromName("clblack"), std::nullopt);
  EXPECT_EQ(ColorFromName(""), std::nullopt);
}

TEST(Font, ChangesAreReportedOnceAndOnlyWhenSomethingChanged) {
  TFont font;
  EXPECT_EQ(font.Name(), "sans-serif");
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Color(), clWindowText);
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  // Setting a value the font already has, alone or through Assign, must not call the handler.
  font.SetSize(8);
  font.SetName("sans-serif");
  font.SetColor(clWindowText);
  font.Assign(TFont());
  EXPECT_EQ(changes, 0);
  font.SetSize(6);
  EXPECT_EQ(changes, 1);
  TFont other;
  other.SetName("arial");
  other.SetColor(clRed);
  // Name, size and colour all differ here, yet the handler is called once for the whole
  // assignment.
  font.Assign(other);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(font, other);
}

TEST(Font, CopyTakesAttributesButNotTheOwnersHandler) {
  int changes = 0;
  TFont font;
  font.OnChange = [&] { ++changes; };
  TFont copy(font);
  copy.SetSize(20);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(copy.OnChange);
  font = copy;  // assignment keeps the target's handler and reports the change
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.Size(), 20);
}

}  // namespace
}  // namespace vcl
