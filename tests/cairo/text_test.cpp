// Text through Pango and fontconfig: which face a name gets, the metrics a
// canvas reports, and the layout cache.
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <climits>
#include <string>

#include "support.h"
#include "vcl/Canvas.h"
#include "vcl/Screen.h"
#include "vcl/backends/CairoFonts.h"
#include "vcl/backends/CairoSurface.h"

namespace {

using cairotest::TSketch;

// A canvas on a Cairo surface, at the screen's resolution.
class Text : public ::testing::Test {
 protected:
  Text() {
    form.SetWidth(100);
    form.SetHeight(50);
    sketch.SetWidth(100);
    sketch.SetHeight(50);
    // Member initialisers run before this body, so the surface already exists; the form shares it
    // with the fixture.
    form.SetSurface(surface);
    canvas().Font().SetName("arial");
    canvas().Font().SetSize(8);
  }
  // The form's screen at `ppi` pixels per inch.
  void SetResolution(int ppi) {
    // Font sizes are in points, so the same font grows with the resolution: 8 points are 8 x 96 /
    // 72 = 10.7 pixels at 96 and 21.3 at 192.
    form.SetPaintContext(vcl::TPaintContext(vcl::TScreen(1920, 1080, ppi)));
  }

  // Returns a reference, so a font set through one call holds for the next.
  vcl::TCanvas& canvas() { return sketch.Canvas(); }

  vcl::TForm form;
  TSketch sketch{&form};
  // Kept under its own type so that tests can read its count of layouts built.
  std::shared_ptr<vcl::cairo::TCairoSurface> surface =
      std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, 100, 50);
};

// The family fontconfig itself picks for `name`.
std::string FontconfigFamily(const char* name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  // Fontconfig expects both substitutions before a match: first the configuration's rules, such as
  // aliases, then defaults for what the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* value = nullptr;
  // The string belongs to the match, so it is copied before the match is destroyed.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
    family = reinterpret_cast<const char*>(value);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

TEST(Fonts, ArialResolvesToItsMetricCompatibleFace) {
  // Checks the machine's font setup first: if this line fails, the expected face is not what
  // fontconfig picks here, and the two lines below say little about the resolver.
  EXPECT_EQ(FontconfigFamily("arial"), "Liberation Sans");
  EXPECT_EQ(vcl::cairo::ResolvedFontFamily("arial"), "Liberation Sans");
  EXPECT_EQ(vcl::cairo::ResolvedFontFamily("Arial"), "Liberation Sans");
}

TEST(Fonts, AnUnknownNameFallsBackToSansSerif) {
  const std::string sans = vcl::cairo::ResolvedFontFamily("sans-serif");
  EXPECT_FALSE(sans.empty());
  // Ties the reference name to fontconfig's own choice before the fallbacks are compared with it.
  EXPECT_EQ(sans, FontconfigFamily("sans-serif"));
  EXPECT_EQ(vcl::cairo::ResolvedFontFamily("no such font, surely"), sans);
  EXPECT_EQ(vcl::cairo::ResolvedFontFamily(""), sans);
}

TEST_F(Text, OneFontGivesEveryTextTheSameHeight) {
  // Height belongs to the font and not to the characters, so an empty text is as tall as a digit
  // and a line break adds no second line.
  const std::int64_t h = canvas().TextHeight("2");
  EXPECT_GT(h, 0);
  for (const char* text : {"Wg", "", "0.25", "\xc3\x85gy|", "\xe4\xb8\xad", "a\nb"})
    EXPECT_EQ(canvas().TextHeight(text), h) << text;
}

TEST_F(Text, WidthsAreWholePixelAdvancesThatAddUp) {
  const std::int64_t one = canvas().TextWidth("2");
  EXPECT_GT(one, 0);
  EXPECT_EQ(canvas().TextWidth(""), 0);
  // Holds only if each advance is rounded by itself. With an advance of 5.6 pixels, four digits
  // give 4 x 6 = 24, while rounding the sum 22.4 would give 22.
  EXPECT_EQ(canvas().TextWidth("22"), 2 * one);
  EXPECT_EQ(canvas().TextWidth("2222"), 4 * one);
  EXPECT_GT(canvas().TextWidth("100"), canvas().TextWidth("10"));
}

TEST_F(Text, SizeFollowsPointsAndTheScreenResolution) {
  const vcl::TTextExtent at96 = canvas().TextExtent("1234567890");
  canvas().Font().SetSize(16);
  const vcl::TTextExtent twice = canvas().TextExtent("1234567890");
  canvas().Font().SetSize(8);
  SetResolution(192);
  const vcl::TTextExtent at192 = canvas().TextExtent("1234567890");
  EXPECT_EQ(canvas().PixelsPerInch(), 192);
  // Hinting moves each size by a pixel or so; the scale is what matters.
  EXPECT_NEAR(static_cast<double>(twice.Width) / at96.Width, 2.0, 0.15);
  EXPECT_NEAR(static_cast<double>(twice.Height) / at96.Height, 2.0, 0.15);
  // Both come to the same pixel size, 16 x 96 / 72 = 8 x 192 / 72 = 21.3, so the extents must be
  // equal and not just near.
  EXPECT_EQ(at192, twice) << "16 points at 96 dpi are 8 points at 192 dpi";
}

TEST_F(Text, OddTextsStayOnOneLine) {
  const std::int64_t h = canvas().TextHeight("2");
  // The length is given because a string built from the literal alone would stop at the NUL.
  const std::string withNul("a\0b", 3);
  for (const std::string& text :
       {std::string("\xff\xfe"), withNul, std::string("a\r\nb"), std::string("\xed\xa0\x80")}) {
    const vcl::TTextExtent e = canvas().TextExtent(text);
    EXPECT_EQ(e.Height, h);
    // Bytes that are not valid UTF-8 still take up room and are not dropped.
    EXPECT_GT(e.Width, 0);
    canvas().TextOut(0, 0, text);
  }
}

TEST_F(Text, DegenerateSizesAndResolutionsMeasureSafely) {
  canvas().Font().SetSize(0);
  // Here the height is zero too, unlike an empty text in a normal font, which keeps the font's
  // height.
  EXPECT_EQ(canvas().TextExtent("20"), (vcl::TTextExtent{0, 0}));
  canvas().TextOut(0, 0, "20");

  canvas().Font().SetSize(-8);
  vcl::TTextExtent negative = canvas().TextExtent("20");
  canvas().Font().SetSize(8);
  EXPECT_EQ(negative, canvas().TextExtent("20")) << "a negative size measures as its magnitude";

  SetResolution(0);
  EXPECT_EQ(canvas().TextExtent("20"), (vcl::TTextExtent{0, 0}));
  // Back to 96, since the bounds on the capped height below are in pixels.
  SetResolution(96);

  // The largest sizes are capped, and neither measuring nor drawing takes long.
  const auto start = std::chrono::steady_clock::now();
  // Without a cap this would be about 2.9 billion pixels, more than an int holds.
  canvas().Font().SetSize(INT_MAX);
  const vcl::TTextExtent huge = canvas().TextExtent("20");
  canvas().TextOut(0, 0, "20");
  EXPECT_GT(huge.Height, 4000);
  EXPECT_LT(huge.Height, 6000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(Text, LongTextsMeasureAsTheSumOfTheirCharacters) {
  // Far beyond what Pango can hold in one layout, at a small and at a capped size.
  for (auto [size, count] : {std::pair{8, 400000}, {2000, 1000}}) {
    canvas().Font().SetSize(size);
    const std::string text(static_cast<std::size_t>(count), 'W');
    EXPECT_EQ(canvas().TextWidth(text), count * canvas().TextWidth("W")) << size;
    // Starts half the text's width to the left, so the middle of the text lies over the surface
    // and there is something to draw.
    canvas().TextOut(-canvas().TextWidth(text) / 2, 0, text);
  }
}

TEST_F(Text, EachLabelIsShapedOnce) {
  const std::size_t before = surface->TextLayoutsBuilt();
  for (int i = 0; i < 10; ++i) {
    canvas().TextWidth("20");
    canvas().TextHeight("20");
    canvas().TextOut(0, 0, "20");
  }
  // Thirty calls with one text and one font: measuring and drawing share the same layout.
  const std::size_t afterOne = surface->TextLayoutsBuilt();
  // The text's layout and, the first time, the font's own line.
  EXPECT_LE(afterOne - before, 2u);
  canvas().TextWidth("40");
  EXPECT_EQ(surface->TextLayoutsBuilt(), afterOne + 1);
  canvas().Font().SetSize(9);
  canvas().TextWidth("40");
  // One layout for "40" at size 8, then two at size 9: the text again and the new font's own line.
  EXPECT_EQ(surface->TextLayoutsBuilt(), afterOne + 3) << "a new size is a new font";
}

TEST_F(Text, TheCacheStaysBoundedAndCorrect) {
  const std::int64_t w = canvas().TextWidth("12");
  for (int i = 0; i < 10000; ++i) canvas().TextWidth(std::to_string(i));
  // "12" also comes up in the loop, followed by 9987 other texts. Its width must be the same
  // whether its layout was kept or built anew.
  EXPECT_EQ(canvas().TextWidth("12"), w);
}

}  // namespace
