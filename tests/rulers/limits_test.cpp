// Ranges and sizes at the edges of their types: every pass ends, draws at most
// kMaxTicksPerPass ticks (kMaxCustomTicksPerPass in a custom scale) and still
// draws its frame, or reports a clear error.
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "RulerTestSupport.h"
#include "vcl/Exceptions.h"

namespace rulertest {
namespace {

using vkrulers::kMaxCustomTicksPerPass;
using vkrulers::kMaxTicksPerPass;
using vkrulers::THRuler;
using vkrulers::TVRuler;

using LimitsTest = RulerTest;

constexpr double kInf = std::numeric_limits<double>::infinity();

// One limit applied to both axes. H and V are separate because the range and step setters differ
// in name (SetXMin, SetYMin), while Lines is expected of both rulers.
struct LimitCase {
  const char* Name;
  std::function<void(THRuler&)> H;
  std::function<void(TVRuler&)> V;
  // The number of ticks drawn, or -1 for "some, at most the cap".
  std::int64_t Lines;
};

// Serves actions that use setters common to both classes: a generic lambda f is converted once for
// each ruler type.
template <class F>
LimitCase Both(const char* name, F f, std::int64_t lines) {
  return LimitCase{name, f, f, lines};
}

// Runs one pass with the given setup and checks its time, its number of ticks and its order. The
// ruler is made invisible so that most setters do not paint, and the log is cleared after the
// setup because some, such as the bevel setters, paint anyway. Paint is called directly and draws
// regardless of visibility. The background has to be the first record and the bevel the last,
// which shows that a capped pass still runs to its end.
template <class R>
void ExpectPassEnds(RulerTest& t, const std::function<void(R&)>& setup, std::int64_t lines) {
  auto& r = t.Make<R>();
  r.SetVisible(false);
  setup(r);
  t.Log.Clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(r.Paint());
  // A loop whose value stops advancing would otherwise run for a very long time; the limit is
  // generous so that slow machines pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  const auto drawn = static_cast<std::int64_t>(Only<TLineRecord>(t.Log.Records).size());
  if (lines >= 0) {
    EXPECT_EQ(drawn, lines);
  } else {
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, kMaxTicksPerPass);
  }
  ASSERT_FALSE(t.Log.Records.empty());
  EXPECT_TRUE(std::holds_alternative<TRectRecord>(t.Log.Records.front()));
  EXPECT_TRUE(std::holds_alternative<TFrameRecord>(t.Log.Records.back()));
}

TEST_F(LimitsTest, EveryPassEndsAndKeepsItsFrame) {
  const auto inches = [](auto& r) { r.SetLengthUnits(vkrulers::luActualInches); };
  const auto mm = [](auto& r) { r.SetLengthUnits(vkrulers::luActualMM); };
  const std::vector<LimitCase> cases{
      // A step far below the span is widened, here to 0.5: 0 to 100 in 201 ticks.
      {"tiny step", [](THRuler& r) { r.SetXDiv(1e-9); }, [](TVRuler& r) { r.SetYDiv(1e-9); }, 201},
      // A value whose step is below its precision stops growing.
      {"stalled value",
       [](THRuler& r) {
         // Doubles near 1e17 lie 16 apart, so 1e17 - 64 is exact but adding a step of 1 gives the
         // same value again, and only the cap ends the loop. Setting the maximum first keeps the
         // range from being reversed in between.
         r.SetXMax(1e17);
         r.SetXMin(1e17 - 64);
         r.SetXDiv(1);
       },
       [](TVRuler& r) {
         r.SetYMax(1e17);
         r.SetYMin(1e17 - 64);
         r.SetYDiv(1);
       },
       kMaxCustomTicksPerPass},
      // Degenerate ranges draw no custom scale.
      {"huge min (span 0 after the guard)", [](THRuler& r) { r.SetXMin(1e300); },
       [](TVRuler& r) {
         r.SetYMin(1e300);
         r.SetYMax(1e300);
       },
       0},
      {"infinite min", [](THRuler& r) { r.SetXMin(kInf); }, [](TVRuler& r) { r.SetYMin(-kInf); },
       0},
      {"infinite max", [](THRuler& r) { r.SetXMax(kInf); }, [](TVRuler& r) { r.SetYMax(kInf); }, 0},
      {"overflowing span",
       [](THRuler& r) {
         // The span would be 2e308, above the largest double of about 1.8e308, so it becomes
         // infinite although both ends are finite.
         r.SetXMin(-1e308);
         r.SetXMax(1e308);
       },
       [](TVRuler& r) {
         r.SetYMin(-1e308);
         r.SetYMax(1e308);
       },
       0},
      {"zero span with a step",
       [](THRuler& r) {
         r.SetXMin(1e300);
         r.SetXDiv(1);
       },
       [](TVRuler& r) {
         // Vertically the range is made empty as 0 to 0; horizontally moving the minimum to 1e300
         // is enough, as in the huge min case above.
         r.SetYMax(0);
         r.SetYDiv(1);
       },
       0},
      {"reversed without a step", [](THRuler& r) { r.SetXMin(1e300); },
       [](TVRuler& r) {
         r.SetYMin(10);
         r.SetYMax(5);
       },
       0},
      {"step whose power of ten overflows", [](THRuler& r) { r.SetXMax(1e-320); },
       [](TVRuler& r) { r.SetYMax(1e-320); }, 0},
      // Inch divisions below 1: no ticks; very many: the cap.
      Both(
          "no inch divisions",
          [&](auto& r) {
            inches(r);
            r.SetInchDivisions(0);
          },
          0),
      Both(
          "negative inch divisions",
          [&](auto& r) {
            inches(r);
            r.SetInchDivisions(-1);
          },
          0),
      Both(
          "most inch divisions",
          [&](auto& r) {
            inches(r);
            r.SetInchDivisions(INT_MAX);
          },
          kMaxTicksPerPass),
      Both(
          "least inch divisions",
          [&](auto& r) {
            inches(r);
            r.SetInchDivisions(INT_MIN);
          },
          0),
      // Sizes at the end of their type.
      Both(
          "widest",
          [](auto& r) {
            r.SetWidth(INT_MAX);
            r.SetHeight(INT_MAX);
          },
          -1),
      Both(
          "widest in inches",
          [&](auto& r) {
            inches(r);
            // At 96 pixels per inch this is over 22 million inches, so the eight divisions in each
            // would give some 179 million ticks without the cap.
            r.SetWidth(INT_MAX);
            r.SetHeight(INT_MAX);
          },
          kMaxTicksPerPass),
      Both(
          "widest in millimetres",
          [&](auto& r) {
            mm(r);
            r.SetWidth(INT_MAX);
            r.SetHeight(INT_MAX);
          },
          kMaxTicksPerPass),
      Both(
          "negative size",
          [](auto& r) {
            r.SetWidth(-50);
            r.SetHeight(-50);
          },
          -1),
      Both(
          "most decimals", [](auto& r) { r.SetDecimals(255); }, -1),
      Both(
          "widest bevel",
          [](auto& r) {
            r.SetBevelWidth(INT_MAX);
            r.SetBevelInner(vcl::bvRaised);
          },
          -1),
      Both(
          "narrowest bevel",
          [](auto& r) {
            r.SetBevelWidth(INT_MIN);
            r.SetBevelInner(vcl::bvLowered);
          },
          -1),
  };
  for (const LimitCase& c : cases) {
    {
      // The braces end each trace before the next ruler, so a failure is labelled with one class.
      // A failed ASSERT in the helper leaves just the helper, and the remaining cases still run.
      SCOPED_TRACE(std::string("THRuler: ") + c.Name);
      ExpectPassEnds<THRuler>(*this, c.H, c.Lines);
    }
    {
      SCOPED_TRACE(std::string("TVRuler: ") + c.Name);
      ExpectPassEnds<TVRuler>(*this, c.V, c.Lines);
    }
  }
}

TEST_F(LimitsTest, TheCapStopsAtExactlyItsTickAndBelowItThePassIsWhole) {
  auto& h = Make<THRuler>();
  h.SetVisible(false);
  // 100000 pixels at 96 per inch are about 26458 millimetres, long enough to need more ticks than
  // the cap allows.
  h.SetWidth(100000);
  h.SetLengthUnits(vkrulers::luActualMM);
  h.SetHeight(40);
  Log.Clear();
  h.Paint();
  EXPECT_EQ(Only<TLineRecord>(Log.Records).size(), static_cast<std::size_t>(kMaxTicksPerPass));
  EXPECT_TRUE(std::holds_alternative<TFrameRecord>(Log.Records.back()));
}

TEST_F(LimitsTest, ADenseCustomScaleIsWidenedToReachItsEnd) {
  auto& h = Make<THRuler>();
  h.SetVisible(false);
  h.SetWidth(100000);
  // Draws the range from 0 to max on the invisible ruler and returns its ticks. The setters do not
  // paint, so after the clear the log holds one pass, and the labels of the latest call can still
  // be read from it.
  const auto ticks = [&](double max, double step) {
    h.SetXMax(max);
    h.SetXDiv(step);
    Log.Clear();
    h.Paint();
    EXPECT_TRUE(std::holds_alternative<TFrameRecord>(Log.Records.back()));
    return Only<TLineRecord>(Log.Records);
  };
  // As many ticks as the cap allows: every one, the last at the right end.
  auto lines = ticks(kMaxCustomTicksPerPass - 1, 1);
  // A range of n steps has n + 1 ticks, which is why the maximum is one less than the cap.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMaxCustomTicksPerPass));
  EXPECT_EQ(lines.back().From.X, 100000);
  // One more: every second value, still to the end.
  lines = ticks(kMaxCustomTicksPerPass, 1);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kMaxCustomTicksPerPass / 2 + 1));
  EXPECT_EQ(lines.back().From.X, 100000);
  const auto labels = Only<TTextRecord>(Log.Records);
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels[0].Text, "0");
  // The ticks stand at 0, 2, 4 and so on, and every second one has a label, so the label after 0
  // is 4.
  EXPECT_EQ(labels[1].Text, "4");
  // The factor is the smallest of 2, 5, 10, 20, ... that fits: 1000 steps
  // become 200 of 5, 10000 of 0.1 become 200 of 5.
  EXPECT_EQ(ticks(1000, 1).size(), 201u);
  EXPECT_EQ(ticks(1000, 0.1).size(), 201u);
  // A step of 3 would need 334 ticks. Doubled to 6 it fits 166 whole steps, giving 167 ticks with
  // the last at 996 instead of the end of the range.
  EXPECT_EQ(ticks(1000, 3).size(), 167u);  // every 6
}

TEST_F(LimitsTest, DecimalsUpToAByteAreWrittenInFull) {
  auto& h = Make<THRuler>();
  h.SetVisible(false);
  h.SetWidth(100000);
  // This also turns AutoDecimals off; otherwise the paint would work the number of decimals out
  // again from the range and lose the 255.
  h.SetDecimals(255);
  Log.Clear();
  h.Paint();
  const auto texts = Only<TTextRecord>(Log.Records);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().Text, "0." + std::string(255, '0'));
}

// Each SetBevel call draws its rings at once, without background or ticks, so the log holds frames
// alone. Different inner and outer styles give two rings, the inner one inset by the width; equal
// styles merge into a single ring of double width. For INT_MAX that is 4294967294, which needs
// 64-bit arithmetic. With a negative width the inner ring is not inset and keeps the outer
// rectangle.
TEST_F(LimitsTest, BevelRingsAtTheEndsOfTheWidth) {
  auto& h = Make<THRuler>();
  h.SetBevel(vcl::bvLowered, vcl::bvRaised, INT_MAX);
  h.SetBevel(vcl::bvRaised, vcl::bvRaised, INT_MAX);
  h.SetBevel(vcl::bvLowered, vcl::bvRaised, INT_MIN);
  const TColor light = vcl::RGB(230, 230, 230);
  const TColor dark = vcl::RGB(154, 154, 154);
  const std::int64_t w = INT_MAX;
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Frame(0, 0, 200, 33, light, dark, w),
                                               Frame(w, w, 200 - w, 33 - w, dark, light, w),
                                               Frame(0, 0, 200, 33, light, dark, 2 * w),
                                               Frame(0, 0, 200, 33, light, dark, INT_MIN),
                                               Frame(0, 0, 200, 33, dark, light, INT_MIN)}));
  // Merging two equal rings would double LLONG_MAX, which no longer fits 64 bits, so an error is
  // raised instead of a wrapped width.
  EXPECT_THROW(h.SetBevel(vcl::bvRaised, vcl::bvRaised, LLONG_MAX), vcl::EIntOverflow);
}

TEST_F(LimitsTest, AnUnmappableFirstTickIsSwallowedHorizontallyAndRaisedVertically) {
  // A step far above the span puts the first tick beyond the 64-bit positions;
  // an infinite step puts it at infinity.
  for (double step : {1e300, kInf}) {
    SCOPED_TRACE(step);
    auto& h = Make<THRuler>();
    h.SetVisible(false);
    // With a minimum of 0 the first tick would be at 0 and map without trouble. From 0.5 the first
    // multiple of the step is the step itself, far outside the ruler.
    h.SetXMin(0.5);
    h.SetXDiv(step);
    Log.Clear();
    EXPECT_NO_THROW(h.Paint());
    EXPECT_EQ(Log.Records, (std::vector<TRecord>{Rect(0, 0, 200, 33), Frame(0, 0, 200, 33)}));

    auto& v = Make<TVRuler>();
    v.SetVisible(false);
    v.SetYMin(0.5);
    v.SetYDiv(step);
    Log.Clear();
    EXPECT_THROW(v.Paint(), vcl::EInvalidOp);
    // The pass ends there, before the background and the bevel.
    EXPECT_TRUE(Log.Records.empty());
  }
}

}  // namespace
}  // namespace rulertest
