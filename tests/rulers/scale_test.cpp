// The numbers behind a scale: powers, division steps, first ticks, the value
// mapping, label texts, decimals and colours.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RulerTestSupport.h"
#include "vcl/NumberText.h"

namespace rulertest {
namespace {

using vkrulers::RaiseToPower;
using vkrulers::THRuler;
using vkrulers::TVRuler;

using ScaleTest = RulerTest;

// A defined case must leave Messages empty, while an undefined one returns 1 and adds exactly one
// message. Messages is cleared before each case, so the comparison of the whole list also catches
// a second or left-over report.
TEST_F(ScaleTest, RaiseToPowerFollowsItsTableAndReportsTheUndefinedCases) {
  struct Case {
    double Base, Exponent, Result;
    const char* Message;
  };
  for (const Case& c : {
           Case{-2, 3, -8, nullptr},
           {-2, 2, 4, nullptr},
           {0, 2, 0, nullptr},
           {5, 0, 1, nullptr},
           {10, 2, 100, nullptr},
           {0, 0, 1, "Error: Zero raised to the zero power is undefined"},
           {0, -1, 1, "Error: Zero raised to a negative power is undefined"},
           {-8, 0.5, 1, "Error: Negative double number was raised to a non-integer power"},
       }) {
    SCOPED_TRACE(testing::Message() << c.Base << " ^ " << c.Exponent);
    Messages.clear();
    EXPECT_EQ(RaiseToPower(c.Base, c.Exponent), c.Result);
    EXPECT_EQ(Messages,
              c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
  }
  // NaN passes through without a report. Doubles above 2^53 are all even integers, so -2 raised to
  // 1e300 overflows to plus infinity, not minus.
  Messages.clear();
  EXPECT_TRUE(std::isnan(RaiseToPower(std::nan(""), 2)));
  EXPECT_EQ(RaiseToPower(-2, 1e300), std::numeric_limits<double>::infinity());  // even
  EXPECT_TRUE(Messages.empty());
}

TEST_F(ScaleTest, RaiseToPowerGivesExactPowersOfTen) {
  const double powers[] = {1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // 10^22 is the last power of ten a double holds exactly, since 5^22 is below 2^53 and 5^23 is
  // not. That is why the table ends there and the comparison allows no tolerance.
  for (int n = 1; n <= 22; ++n) EXPECT_EQ(RaiseToPower(10, n), powers[n - 1]) << n;
  EXPECT_EQ(RaiseToPower(10, 400), std::numeric_limits<double>::infinity());
}

// The x of each tick a default horizontal ruler draws for the range 0 to max.
std::vector<std::int64_t> TickXs(const std::vector<TRecord>& records) {
  std::vector<std::int64_t> xs;
  for (const auto& line : Only<TLineRecord>(records)) xs.push_back(line.From.X);
  return xs;
}

// A span of 50 with the step 10 gives five intervals, the fewest; 19.9 with the step 1 gives
// nineteen. The pairs 19.9 and 20, 45 and 50 sit on either side of a change of step.
TEST_F(ScaleTest, TheAutomaticStepLeavesFiveToNineteenIntervals) {
  struct Case {
    double Span, Step;
  };
  // A wide ruler shows the step in the place of the second tick.
  constexpr std::int32_t width = 1000000;
  for (const Case& c : {Case{0.5, 0.1},
                        {1, 0.1},
                        {3, 0.5},
                        {9.99, 1},
                        {10, 1},
                        {19.9, 1},
                        {20, 2},
                        {45, 5},
                        {50, 10},
                        {99, 10},
                        {100, 10},
                        {300, 50},
                        {768, 100},
                        {1000, 100},
                        // The 0.1 is extended: in doubles 49.999999999999994 × 0.1 would
                        // round up to 5 and give the step 100, 199.99999999999997 × 0.1 to 20.
                        {499.99999999999994, 50},
                        {1999.9999999999998, 100}}) {
    SCOPED_TRACE(c.Span);
    auto& h = Make<THRuler>();
    auto& v = Make<TVRuler>();
    h.SetVisible(false);
    v.SetVisible(false);
    h.SetWidth(width);
    v.SetHeight(width);
    h.SetXMax(c.Span);
    v.SetYMax(c.Span);
    // The setters may have logged drawing of their own. Clearing here leaves the records of the
    // explicit Paint alone, which draws even though the ruler is hidden.
    Log.Clear();
    h.Paint();
    const auto xs = TickXs(Log.Records);
    // Five intervals need six ticks, counting the one at zero.
    ASSERT_GE(xs.size(), 6u);
    EXPECT_LE(xs.size(), 21u);
    // For the span 300 and the step 50 the second tick is at 50 × 1000000 / 300, rounded to
    // 166667. A wrong step would move it by many thousands of pixels.
    EXPECT_EQ(xs[1], std::llround(c.Step * width / c.Span));
    Log.Clear();
    v.Paint();
    const auto lines = Only<TLineRecord>(Log.Records);
    ASSERT_GE(lines.size(), 2u);
    // Vertical values grow upwards from the bottom edge, so the distance is the height less Y.
    EXPECT_EQ(width - lines[1].From.Y, std::llround(c.Step * width / c.Span));
  }
}

TEST_F(ScaleTest, AGivenStepIsUsedAsItIs) {
  auto& h = Make<THRuler>();
  h.SetXDiv(2.5);
  EXPECT_EQ(TickXs(Log.Records)[1], 5);  // 2.5 of 100 on 200 pixels
  Log.Clear();
  h.SetXDiv(-1);  // automatic again
  // The span 100 gives the automatic step 10, and 10 of 100 on 200 pixels is 20.
  EXPECT_EQ(TickXs(Log.Records)[1], 20);
}

// The text of the first label: the first tick's value, written with enough
// decimals to tell neighbouring doubles apart.
std::string FirstLabel(RulerTest& t, THRuler& h, double min, double max, double div, int decimals) {
  // The ruler is hidden while its range is incomplete. In one case the maximum is already -2^60 +
  // 4096 while the minimum still has its default of 0.
  h.SetVisible(false);
  h.SetWidth(1000000);
  // Automatic decimals are stored at every paint and would overwrite the number set on the next
  // line.
  h.SetAutoDecimals(false);
  h.SetDecimals(static_cast<std::uint8_t>(decimals));
  h.SetXDiv(div);
  h.SetXMax(max);
  h.SetXMin(min);
  h.SetVisible(true);
  t.Log.Clear();
  h.Paint();
  const auto texts = Only<TTextRecord>(t.Log.Records);
  // Without any label the result is an empty text, so the caller's comparison decides and front()
  // is never called on an empty list.
  return texts.empty() ? "" : texts.front().Text;
}

TEST_F(ScaleTest, TheFirstTickIsTheSmallestMultipleOfTheStepNotBelowMin) {
  struct Case {
    double Min, Max, Div;
    int Decimals;
    const char* First;
  };
  // From 2^60 upwards neighbouring doubles are 256 apart. Adding a step of 3 there rounds back to
  // the same value, so a search that moves step by step cannot make progress.
  const double two60 = 1152921504606846976.0;
  for (const Case& c : {
           Case{2.5, 10, 1, 0, "3"},
           {-2.5, 10, 1, 0, "-2"},
           {-5, 10, 1, 0, "-5"},
           {0, 10, 1, 0, "0"},
           {-0.0, 10, 1, 0, "0"},
           // 3 × 0.1 is the double just above 0.3.
           {0.3, 1, 0.1, 17, "0.30000000000000004"},
           // -3 × 0.1 is just below -0.3; one step up from there.
           {-0.3, 1, 0.1, 17, "-0.20000000000000004"},
           // Far beyond a 16-bit count of steps.
           {1e6 + 0.5, 1e6 + 10, 1, 0, "1000001"},
           {-1e6 - 0.5, 10, 1, 0, "-1000000"},
           // Beyond 2^53 steps: 3k × ... rounds to 2^60 itself.
           {two60, two60 + 4096, 3, 0, "1152921504606846976"},
           // The negative search stops at -(2^60 + 256); adding 3 to it changes nothing.
           {-two60, -two60 + 4096, 3, 0, "-1152921504606847232"},
           // The quotient min ÷ step overflows: min itself.
           {1e300, 2e300, 1e-300, 0, ""},
       }) {
    SCOPED_TRACE(c.Min);
    auto& h = Make<THRuler>();
    std::string first = FirstLabel(*this, h, c.Min, c.Max, c.Div, c.Decimals);
    // A case with no text of its own expects the minimum as Str2Ext writes it. For 1e300 that is a
    // number of 301 digits, too long to spell out in the table.
    if (*c.First == 0) {
      EXPECT_EQ(first, vcl::Str2Ext(c.Min, 0, 0));
    } else {
      EXPECT_EQ(first, c.First);
    }
  }
}

TEST_F(ScaleTest, ValuesMapToTicksWithTiesToEven) {
  auto& h = Make<THRuler>();
  h.SetVisible(false);
  h.SetWidth(100);
  h.SetXMax(8);
  h.SetXDiv(1);
  Log.Clear();
  h.Paint();
  // One unit is 12.5 pixels, so every odd value lands on a half: 12.5 goes down to 12, 37.5 up to
  // 38, 62.5 down to 62 and 87.5 up to 88.
  EXPECT_EQ(TickXs(Log.Records), (std::vector<std::int64_t>{0, 12, 25, 38, 50, 62, 75, 88, 100}));
  h.SetLefttoRight(false);
  Log.Clear();
  h.Paint();
  // The ticks are still drawn in the order of their values, so zero comes first, now at the right
  // edge. The value 1 falls on 87.5 and goes to 88.
  EXPECT_EQ(TickXs(Log.Records), (std::vector<std::int64_t>{100, 88, 75, 62, 50, 38, 25, 12, 0}));

  auto& v = Make<TVRuler>();
  v.SetYMax(10);
  Log.Clear();
  // Setting the step repaints the visible ruler by itself, so no Paint call is needed. Ten steps
  // of 1 give eleven ticks, from the bottom edge at 200 up to 0.
  v.SetYDiv(1);
  const auto lines = Only<TLineRecord>(Log.Records);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.front().From.Y, 200);
  EXPECT_EQ(lines.back().From.Y, 0);
}

TEST_F(ScaleTest, TheSpanGuardRaisesTheHorizontalMaximum) {
  auto& h = Make<THRuler>();
  // A span of 1 would automatically get one decimal and the label would read 7.0.
  h.SetAutoDecimals(false);
  h.SetXMax(7);
  Log.Clear();
  h.SetXMin(7);
  // A maximum that is not above the minimum becomes the minimum plus 1, so 7 to 7 turns into 7 to
  // 8. The span is then 1, and the step 0.1 on 200 pixels puts the second tick at 20.
  EXPECT_EQ(h.XMax(), 8);
  // Automatic step 0.1 from 7.
  const auto xs = TickXs(Log.Records);
  ASSERT_GE(xs.size(), 2u);
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[1], 20);
  EXPECT_EQ(Only<TTextRecord>(Log.Records).front().Text, "7");

  auto& reversed = Make<THRuler>();
  reversed.SetXMin(10);
  // Limits in the wrong order are not swapped: the minimum stays 10 and the maximum asked for, 5,
  // is replaced by 11.
  reversed.SetXMax(5);
  EXPECT_EQ(reversed.XMax(), 11);
}

TEST_F(ScaleTest, AutomaticLabelFormatFollowsTheRange) {
  struct Case {
    double Min, Max;
    vkrulers::TLabelFormat Format;
  };
  for (const Case& c : {Case{0, 100, vkrulers::lfFixed},
                        {0, 1000000, vkrulers::lfScientific},
                        {-100000, 0, vkrulers::lfScientific},
                        {-10, -1, vkrulers::lfScientific},
                        {0, 0.001, vkrulers::lfFixed},
                        {0, 1.0 / 3, vkrulers::lfScientific}}) {
    SCOPED_TRACE(c.Max);
    auto& h = Make<THRuler>();
    auto& v = Make<TVRuler>();
    h.SetVisible(false);
    v.SetVisible(false);
    h.SetXMin(c.Min);
    h.SetXMax(c.Max);
    v.SetYMin(c.Min);
    v.SetYMax(c.Max);
    h.SetAutoLabelFormat(true);
    v.SetAutoLabelFormat(true);
    // Both rulers start with the opposite of the expected format, so a ruler that never chooses a
    // format fails every case.
    h.SetLabelFormat(c.Format == vkrulers::lfFixed ? vkrulers::lfScientific : vkrulers::lfFixed);
    v.SetLabelFormat(h.LabelFormat());
    // The returned text does not matter here. The call is made because converting a value is what
    // chooses the format and stores it in LabelFormat.
    h.DoubleToString(1);
    v.DoubleToString(1);
    EXPECT_EQ(h.LabelFormat(), c.Format);
    EXPECT_EQ(v.LabelFormat(), c.Format);
  }
}

TEST_F(ScaleTest, LabelTextsInFixedAndScientificForm) {
  struct Case {
    double Value;
    int Decimals;
    vkrulers::TLabelFormat Format;
    const char* Text;
  };
  auto& h = Make<THRuler>();
  auto& v = Make<TVRuler>();
  h.SetVisible(false);
  v.SetVisible(false);
  // Decimals acts on the fixed form only. The scientific texts keep two decimals although the
  // cases set 0, and their exponent has a sign and four digits.
  for (const Case& c : {Case{3.14159, 2, vkrulers::lfFixed, "3.14"},
                        {12.7, 0, vkrulers::lfFixed, "13"},
                        {2, 3, vkrulers::lfFixed, "2.000"},
                        {-0.5, 1, vkrulers::lfFixed, "-0.5"},
                        {1234.5, 0, vkrulers::lfScientific, "1.23E+0003"},
                        {0.000123, 0, vkrulers::lfScientific, "1.23E-0004"},
                        {-50, 0, vkrulers::lfScientific, "-5.00E+0001"},
                        {0, 0, vkrulers::lfScientific, "0.00E+0000"}}) {
    h.SetDecimals(static_cast<std::uint8_t>(c.Decimals));
    v.SetDecimals(static_cast<std::uint8_t>(c.Decimals));
    h.SetLabelFormat(c.Format);
    v.SetLabelFormat(c.Format);
    EXPECT_EQ(h.DoubleToString(c.Value), c.Text);
    EXPECT_EQ(v.DoubleToString(c.Value), c.Text);
  }
}

TEST_F(ScaleTest, ProperDecimalsFromTheSpanAndTheStepProperty) {
  struct Case {
    double Min, Max, Div;
    int Result;
  };
  // A Div of 0 leaves the step automatic, and the span alone decides: 5.5 needs no decimals, 5
  // needs one and 0.5 two. A given step counts as well, and not just by its size: over 0 to 100,
  // 4.25 gives one decimal and 4.75 none. The sign matters too, as -0.1 gives two where 0.1 gives
  // one.
  for (const Case& c : {
           Case{0, 100, 10, 0},
           {0, 1, 0.1, 1},
           {0, 0.02, 0.005, 3},
           {0, 100, 0.25, 1},
           {0, 10, 0.125, 2},
           {0, 3, 0, 1},
           {0, 0.5, 0, 2},
           {0, 5.5, 0, 0},
           {0, 5, 0, 1},
           {0, 100, 4.25, 1},
           {0, 100, 4.75, 0},
           {0, 1, -0.1, 2},
           {5, 2, 0, 1},  // reversed: the span 3
           // A zero span counts as 1; a step whose double does not fit 64 bits adds nothing.
           {7, 7, 0, 1},
           {0, 100, 1e300, 0},
           {0, 1e-300, 0, 301},
       }) {
    SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " / " << c.Div);
    auto& h = Make<THRuler>();
    auto& v = Make<TVRuler>();
    // The reversed case needs its limits kept as given. On a visible ruler the span guard would
    // raise the maximum to the minimum plus 1, and the span would be 1 instead of 3.
    h.SetVisible(false);
    v.SetVisible(false);
    h.SetXDiv(c.Div);
    h.SetXMax(c.Max);
    h.SetXMin(c.Min);
    v.SetYDiv(c.Div);
    v.SetYMax(c.Max);
    v.SetYMin(c.Min);
    // The method returns the full count, such as 301 for the span 1e-300, which is more than the
    // stored property can hold.
    EXPECT_EQ(h.SetProperDecimals(), c.Result);
    EXPECT_EQ(v.SetProperDecimals(), c.Result);
  }
}

TEST_F(ScaleTest, AutomaticDecimalsAreStoredAtEveryPaintAndHeldToAByte) {
  auto& h = Make<THRuler>();
  h.SetXMax(1);
  EXPECT_EQ(h.Decimals(), 1);
  // Storing the computed number must not switch the automatic choice off, or the next change of
  // range would keep old decimals.
  EXPECT_TRUE(h.AutoDecimals());
  h.SetXMax(1e-300);
  // This range calls for 301 decimals. Cut to eight bits that would be 45, so the value has to be
  // limited to 255 before it is stored.
  EXPECT_EQ(h.Decimals(), 255);
}

TEST_F(ScaleTest, ContrastHighlightAndShadowColours) {
  struct Case {
    TColor Color, Proper, Highlight, Shadow;
  };
  using vcl::RGB;
  auto& h = Make<THRuler>();
  auto& v = Make<TVRuler>();
  // A highlight is 1.2 times the channel, held between 100 and 255; a shadow is 0.8 times, at most
  // 160. So 192 gives 230 and 154. Pure black is an exception with the highlight 50, while 1, 0, 0
  // already gets 100 in every channel. The contrast colour changes between 127, 127, 128 and 127,
  // 128, 128; a single strong channel, as in 200, 50, 0, still gets white.
  for (const Case& c : {
           Case{RGB(0, 0, 0), vcl::clWhite, RGB(50, 50, 50), RGB(0, 0, 0)},
           {RGB(255, 255, 255), vcl::clBlack, RGB(255, 255, 255), RGB(160, 160, 160)},
           {RGB(192, 192, 192), vcl::clBlack, RGB(230, 230, 230), RGB(154, 154, 154)},
           {RGB(128, 128, 128), vcl::clBlack, RGB(154, 154, 154), RGB(102, 102, 102)},
           {RGB(127, 127, 128), vcl::clWhite, RGB(152, 152, 154), RGB(102, 102, 102)},
           {RGB(127, 128, 128), vcl::clBlack, RGB(152, 154, 154), RGB(102, 102, 102)},
           {RGB(200, 50, 0), vcl::clWhite, RGB(240, 100, 100), RGB(160, 40, 0)},
           {RGB(1, 0, 0), vcl::clWhite, RGB(100, 100, 100), RGB(1, 0, 0)},
           // System colours are resolved first: clBtnFace is 192, 192, 192.
           {vcl::clBtnFace, vcl::clBlack, RGB(230, 230, 230), RGB(154, 154, 154)},
       }) {
    SCOPED_TRACE(c.Color);
    EXPECT_EQ(h.ProperColor(c.Color), c.Proper);
    EXPECT_EQ(v.ProperColor(c.Color), c.Proper);
    EXPECT_EQ(h.HighLightColor(c.Color), c.Highlight);
    EXPECT_EQ(v.HighLightColor(c.Color), c.Highlight);
    EXPECT_EQ(h.ShadowColor(c.Color), c.Shadow);
    EXPECT_EQ(v.ShadowColor(c.Color), c.Shadow);
  }
}

// Each channel of a shade follows its own value alone: every value of every
// channel, against the rule (a half rounds to even).
TEST_F(ScaleTest, ShadesOfEveryChannelValue) {
  auto& h = Make<THRuler>();
  const auto lighter = [](int v) {
    return static_cast<int>(std::clamp(std::nearbyint(v * 1.2), 100.0, 255.0));
  };
  // There is no lower limit as in the highlight, so 0 stays 0. From 200 upwards the result stays
  // at 160.
  const auto darker = [](int v) {
    return static_cast<int>(std::min(std::nearbyint(v * 0.8), 160.0));
  };
  // Zero is left out because pure black has its own highlight, which does not follow this rule.
  for (int v = 1; v < 256; ++v) {
    SCOPED_TRACE(v);
    for (int channel = 0; channel < 3; ++channel) {
      int c[3] = {0, 0, 0};
      c[channel] = v;
      // The two channels left at 0 still come out as 100 in the highlight, because of its lower
      // limit.
      int light[3] = {lighter(0), lighter(0), lighter(0)};
      light[channel] = lighter(v);
      int dark[3] = {0, 0, 0};
      dark[channel] = darker(v);
      const TColor color = vcl::RGB(c[0], c[1], c[2]);
      EXPECT_EQ(h.HighLightColor(color), vcl::RGB(light[0], light[1], light[2]));
      EXPECT_EQ(h.ShadowColor(color), vcl::RGB(dark[0], dark[1], dark[2]));
    }
  }
}

TEST_F(ScaleTest, AutomaticColoursFollowTheParentAtTheNextPaint) {
  auto& h = Make<THRuler>();
  Form.SetColor(vcl::RGB(127, 127, 128));
  EXPECT_EQ(Paints, 0);  // the new colour only invalidates
  // The colours are worked out during the paint and written back to the properties, so they can be
  // read only after it.
  h.Paint();
  EXPECT_EQ(h.TicColor(), vcl::clWhite);
  EXPECT_EQ(h.Font().Color(), vcl::clWhite);
  EXPECT_EQ(h.BevelColor(), vcl::RGB(127, 127, 128));
  EXPECT_TRUE(h.AutoColor());
  EXPECT_EQ(Only<TLineRecord>(Log.Records).front().Pen, vcl::clWhite);
  EXPECT_EQ(Only<TTextRecord>(Log.Records).front().Color, vcl::clWhite);
  EXPECT_EQ(Only<TFrameRecord>(Log.Records),
            Only<TFrameRecord>(std::vector<TRecord>{
                Frame(0, 0, 200, 33, vcl::RGB(152, 152, 154), vcl::RGB(102, 102, 102))}));
  // With ParentColor off the paint changes no colour.
  h.SetColor(vcl::clBlack);
  h.Paint();
  EXPECT_EQ(h.TicColor(), vcl::clWhite);
  EXPECT_EQ(h.BevelColor(), vcl::RGB(127, 127, 128));
}

TEST_F(ScaleTest, BevelRingsByInnerAndOuterCut) {
  using vcl::bvLowered;
  using vcl::bvNone;
  using vcl::bvRaised;
  using vcl::bvSpace;
  const TColor light = vcl::RGB(230, 230, 230);
  const TColor dark = vcl::RGB(154, 154, 154);
  // The first colour is the lit side and the second the shaded one; a lowered ring is the same
  // frame with the two exchanged.
  const TRecord raised = Frame(0, 0, 200, 33, light, dark, 2);
  const TRecord lowered = Frame(0, 0, 200, 33, dark, light, 2);
  struct Case {
    vcl::TBevelCut Outer, Inner;
    std::vector<TRecord> Rings;
  };
  // Two equal cuts merge into one frame of width 4. Two different cuts give two frames of width 2,
  // the inner one moved in by 2 on each side: 2, 2, 198, 31. A bvSpace on either side suppresses
  // both rings.
  for (const Case& c : std::vector<Case>{
           {bvNone, bvNone, {}},
           {bvRaised, bvNone, {raised}},
           {bvLowered, bvNone, {lowered}},
           {bvNone, bvRaised, {raised}},
           {bvNone, bvLowered, {lowered}},
           {bvRaised, bvRaised, {Frame(0, 0, 200, 33, light, dark, 4)}},
           {bvLowered, bvLowered, {Frame(0, 0, 200, 33, dark, light, 4)}},
           {bvRaised, bvLowered, {raised, Frame(2, 2, 198, 31, dark, light, 2)}},
           {bvLowered, bvRaised, {lowered, Frame(2, 2, 198, 31, light, dark, 2)}},
           {bvSpace, bvRaised, {}},
           {bvRaised, bvSpace, {}},
           {bvSpace, bvNone, {}},
       }) {
    SCOPED_TRACE(testing::Message() << int(c.Outer) << "/" << int(c.Inner));
    auto& h = Make<THRuler>();
    // SetBevel takes the inner cut first, while the cases list the outer one first.
    h.SetBevel(c.Inner, c.Outer, 2);
    EXPECT_EQ(Log.Records, c.Rings);
  }
}

}  // namespace
}  // namespace rulertest
