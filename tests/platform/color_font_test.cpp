/*
 * Pins down how colour values resolve to plain RGB, how colour names and values map to each other,
 * and how a font reports and stamps its changes. The colour tests only compare results with fixed
 * expectations. The font tests count OnChange calls in a captured local and compare Version()
 * values, so their steps depend on order: each expected count builds on the attributes left by the
 * steps before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <set>
#include <string>

#include "vcl/Color.h"
#include "vcl/Font.h"

namespace vcl {
namespace {

TEST(ColorToRGB, ResolvesSystemColoursAndKeepsLow24BitsOfOthers) {
  // The last row has a non-zero top byte that doesn't mark a system colour: 0x02123456 just loses
  // the 0x02 and gives 0x123456.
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
  // Fatal on a mismatch, because names[0] and names[15] below would read past the end of a shorter
  // list.
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names[0].Name, "clBlack");
  EXPECT_EQ(names[15].Name, "clWhite");
  std::set<TColor> values;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Indexes 0 to 15 must be plain RGB values and 16 to 23 system ones.
    EXPECT_EQ(IsRGBColor(names[i].Value), i < 16) << names[i].Name;
    EXPECT_EQ(ColorFromName(names[i].Name), names[i].Value);
    EXPECT_EQ(ColorToName(names[i].Value), names[i].Name);
    values.insert(names[i].Value);
  }
  // The set drops duplicates, so equal sizes mean no two names share a value.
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
  // Name, size (6 back to 8) and colour all differ, yet the count rises only from 1 to 2.
  font.Assign(other);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(font, other);
}

TEST(Font, CopyTakesAttributesButNotTheOwnersHandler) {
  int changes = 0;
  TFont font;
  font.OnChange = [&] { ++changes; };
  TFont copy(font);
  // Had the handler been copied, this would raise the shared counter.
  copy.SetSize(20);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(copy.OnChange);
  font = copy;  // assignment keeps the target's handler and reports the change
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.Size(), 20);
}

// Fonts of one version are alike; a change, in the font or in a copy, gives
// a version no font had before; an assignment takes the source's version.
TEST(Font, OneVersionMeansTheSameAttributes) {
  TFont font;
  TFont copy(font);
  EXPECT_EQ(copy.Version(), font.Version());
  std::vector<std::uint64_t> seen{font.Version(), TFont().Version()};
  // Each call also records the version it is given, so later checks compare against all earlier
  // ones.
  const auto isNew = [&](std::uint64_t version) {
    const bool fresh = std::find(seen.begin(), seen.end(), version) == seen.end();
    seen.push_back(version);
    return fresh;
  };
  EXPECT_TRUE(isNew(TFont().Version())) << "every new font has its own";
  copy.SetName("arial");
  EXPECT_TRUE(isNew(copy.Version()));
  copy.SetName("arian");  // the same length, in the same buffer
  EXPECT_TRUE(isNew(copy.Version()));
  copy.SetSize(9);
  EXPECT_TRUE(isNew(copy.Version()));
  copy.SetColor(clRed);
  EXPECT_TRUE(isNew(copy.Version()));
  const std::uint64_t unchanged = copy.Version();
  copy.SetColor(clRed);
  EXPECT_EQ(copy.Version(), unchanged);

  int changes = 0;
  font.OnChange = [&] { ++changes; };
  font.Assign(copy);
  EXPECT_EQ(font.Version(), copy.Version());
  EXPECT_EQ(changes, 1);
  // Alike but of other versions: the target takes the source's, and nothing
  // is reported.
  TFont alike;
  alike.Assign(font);
  TFont separate;
  separate.SetName("arian");
  separate.SetSize(9);
  separate.SetColor(clRed);
  // Both preconditions must hold, or the assignment below wouldn't exercise equal attributes under
  // different versions.
  ASSERT_EQ(separate, font);
  ASSERT_NE(separate.Version(), font.Version());
  font.Assign(separate);
  EXPECT_EQ(font.Version(), separate.Version());
  EXPECT_EQ(changes, 1);
  // Both fonts share a version here, so the change must restamp font and leave separate untouched.
  font.SetName("sans");
  EXPECT_EQ(changes, 2);
  EXPECT_NE(font.Version(), separate.Version());
  EXPECT_EQ(separate.Name(), "arian");
}

}  // namespace
}  // namespace vcl
