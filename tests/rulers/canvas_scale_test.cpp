// The canvas scale: document units, the value ↔ pixel mapping, the ticks
// and labels chosen from the pixel length, the highlighted span and guides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "vcl/Exceptions.h"
#include "vkrulers/CanvasGuides.h"
#include "vkrulers/CanvasScale.h"
#include "vkrulers/DocumentUnits.h"

namespace {

using vkrulers::TCanvasLayout;
using vkrulers::TCanvasView;

// A proportional font of fixed metrics: digits 6 px, a point 3, a minus 4.
double FakeWidth(std::string_view text) {
  // Any other character counts 6, the e and + of an exponent included: "-12.5" is 4 + 6 + 6 + 3 +
  // 6 = 25 and "1.000e+15" is 51.
  double w = 0;
  for (char c : text) w += c == '.' ? 3 : c == '-' ? 4 : 6;
  return w;
}

TCanvasLayout LayOut(const TCanvasView& view) {
  return vkrulers::LayOutCanvasScale(view, FakeWidth);
}

// A refused range is reported as a failure, and the caller goes on with a default view instead of
// reading an empty optional.
TCanvasView RangeView(double lower, double upper, double length) {
  const auto view = TCanvasView::OfRange(lower, upper, length);
  EXPECT_TRUE(view) << lower << " … " << upper << " over " << length;
  return view.value_or(TCanvasView{});
}

// Everything a layout promises, whatever its view.
void ExpectSoundLayout(const TCanvasView& view, const TCanvasLayout& layout,
                       const std::string& what) {
  // The default spacing; the layouts checked here are laid out without a spacing of their own.
  const vkrulers::TCanvasSpacing spacing;
  for (std::size_t i = 0; i < layout.Ticks.size(); ++i) {
    const auto& t = layout.Ticks[i];
    // The 1e-6 allows for rounding in positions at the very ends of the ruler.
    EXPECT_GE(t.Pixel, -1e-6) << what;
    EXPECT_LE(t.Pixel, view.Length + 1e-6) << what;
    if (i > 0) {
      // The difference is signed, so this also demands that the ticks come in ascending order.
      EXPECT_GE(t.Pixel - layout.Ticks[i - 1].Pixel, spacing.MinTickSpacing - 1e-6)
          << what << " ticks " << i - 1 << " and " << i;
    }
  }
  for (std::size_t i = 0; i < layout.Labels.size(); ++i) {
    const auto& l = layout.Labels[i];
    // A label may begin before the ruler as long as part of it shows: Start -5 with width 12
    // passes, Start -12 does not.
    EXPECT_GT(l.Start + l.Width, 0) << what;
    EXPECT_LE(l.Pixel, view.Length) << what;
    // A label's value must be a whole multiple of the step: 15000 with a step of 5000 gives k = 3.
    // The tolerance grows with k, since the rounding error of the quotient does too; at k = 1e6 it
    // is 1e-3.
    const double k = l.Value / layout.LabelStep;
    EXPECT_LE(std::fabs(k - std::round(k)), 1e-9 * std::max(1.0, std::fabs(k)))
        << what << ": label " << l.Text;
    if (i > 0) {
      const auto& before = layout.Labels[i - 1];
      // Measured to the next label's own mark, not to the start of its text, so a text may not run
      // over that mark either.
      EXPECT_LE(before.Start + before.Width + spacing.LabelPadding, l.Pixel)
          << what << ": labels " << before.Text << " and " << l.Text << " overlap";
    }
  }
  // 0 in sight carries its label.
  if (view.Lower() <= 0 && view.Upper() >= 0 && !layout.Labels.empty()) {
    // The text is compared as well, so "-0" or "0.0" would fail. Layouts without labels are let
    // off by the condition above.
    bool zero = false;
    for (const auto& l : layout.Labels) zero = zero || (l.Value == 0 && l.Text == "0");
    EXPECT_TRUE(zero) << what;
  }
}

TEST(DocumentUnitsTest, PixelsPerUnitAndConversion) {
  struct Case {
    vkrulers::TDocumentUnit Unit;
    double Expected;  // at 300 pixels per inch
    std::string_view Symbol;
  };
  const Case cases[] = {
      {vkrulers::duPixels, 1, "px"},
      {vkrulers::duPoints, 300.0 / 72, "pt"},
      {vkrulers::duPicas, 50, "pc"},
      {vkrulers::duInches, 300, "in"},
      {vkrulers::duMillimetres, 300 / 25.4, "mm"},
      {vkrulers::duCentimetres, 300 / 2.54, "cm"},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(*vkrulers::DocumentPixelsPerUnit(c.Unit, 300), c.Expected) << c.Symbol;
    EXPECT_EQ(vkrulers::DocumentUnitSymbol(c.Unit), c.Symbol);
  }
  // The resolution cancels out between two physical units: 72 points at 96 pixels per inch are 96
  // pixels, which is 1 inch. The next check uses an odd 7 pixels per inch for the same reason.
  EXPECT_DOUBLE_EQ(*vkrulers::ConvertDocumentUnits(72, vkrulers::duPoints, vkrulers::duInches, 96),
                   1);
  EXPECT_DOUBLE_EQ(
      *vkrulers::ConvertDocumentUnits(1, vkrulers::duInches, vkrulers::duMillimetres, 7), 25.4);
  for (double bad : {0.0, -96.0, double(NAN), double(INFINITY)})
    EXPECT_FALSE(vkrulers::DocumentPixelsPerUnit(vkrulers::duInches, bad)) << bad;
  // A number cast to the enumeration that names no unit must give an empty result, not a scale.
  EXPECT_FALSE(vkrulers::DocumentPixelsPerUnit(static_cast<vkrulers::TDocumentUnit>(9), 96));
  EXPECT_FALSE(vkrulers::ConvertDocumentUnits(NAN, vkrulers::duPixels, vkrulers::duPixels, 96));
  // The input is finite but the result is not: 1e308 inches would be 7.2e309 points, beyond the
  // largest double.
  EXPECT_FALSE(vkrulers::ConvertDocumentUnits(1e308, vkrulers::duInches, vkrulers::duPoints, 96));
}

TEST(CanvasViewTest, RangeAndScroll) {
  // 400 pixels over 200 units make 2 pixels per unit, so the value 0 lies 50 units, or 100 pixels,
  // from the start.
  const TCanvasView v = RangeView(-50, 150, 400);
  EXPECT_DOUBLE_EQ(v.PixelsPerUnit, 2);
  EXPECT_DOUBLE_EQ(v.PixelOf(-50), 0);
  EXPECT_DOUBLE_EQ(v.PixelOf(150), 400);
  EXPECT_DOUBLE_EQ(v.ValueAt(100), 0);
  EXPECT_DOUBLE_EQ(v.Lower(), -50);
  EXPECT_DOUBLE_EQ(v.Upper(), 150);
  struct Bad {
    double Lower, Upper, Length;
  };
  // Empty and reversed ranges, lengths that are not positive, and ends that are not finite. In the
  // last case both ends are finite, but their difference of 2e308 overflows.
  for (const Bad& b : {Bad{1, 1, 100}, Bad{2, 1, 100}, Bad{0, 1, 0}, Bad{0, 1, -5},
                       Bad{NAN, 1, 100}, Bad{0, INFINITY, 100}, Bad{-1e308, 1e308, 100}})
    EXPECT_FALSE(TCanvasView::OfRange(b.Lower, b.Upper, b.Length))
        << b.Lower << " … " << b.Upper << " over " << b.Length;

  // The document's 0 at content pixel 40, scrolled by 100, the ruler 20 px right of the viewport.
  const TCanvasView s = TCanvasView::OfScroll(40, 100, 20, 3, 500);
  // 40 - 100 - 20 = -80: the document's 0 lies 80 pixels before the ruler's start.
  EXPECT_DOUBLE_EQ(s.Origin, -80);
  const TCanvasView t = TCanvasView::OfScroll(40, 107, 20, 3, 500);
  // Compared exactly: scrolling by 7 pixels must move the origin by 7 with no rounding.
  EXPECT_EQ(s.Origin - t.Origin, 7);
  EXPECT_FALSE((TCanvasView{0, 0, 100}.Valid()));
  EXPECT_FALSE((TCanvasView{0, NAN, 100}.Valid()));
}

TEST(CanvasViewTest, HighlightSpanClipsInAnyOrder) {
  const TCanvasView v = RangeView(0, 100, 200);
  // At 2 pixels per unit, 10 … 30 covers pixels 20 … 60, and the swapped ends below give the same
  // ordered pair.
  EXPECT_EQ(vkrulers::HighlightSpan(v, 10, 30), (std::pair{20.0, 60.0}));
  EXPECT_EQ(vkrulers::HighlightSpan(v, 30, 10), (std::pair{20.0, 60.0}));
  EXPECT_EQ(vkrulers::HighlightSpan(v, -10, 1000), (std::pair{0.0, 200.0}));
  // A span wholly past the end, an empty one and one with a NaN end give no span at all, rather
  // than one of zero width.
  EXPECT_FALSE(vkrulers::HighlightSpan(v, 120, 130));
  EXPECT_FALSE(vkrulers::HighlightSpan(v, 20, 20));
  EXPECT_FALSE(vkrulers::HighlightSpan(v, NAN, 20));
}

TEST(CanvasLabelTextTest, Texts) {
  struct Case {
    double Value;
    int Decimals;
    std::string_view Text;
  };
  // Zero loses both its sign and its decimals, and so does -1e-20, which rounds to zero at 2
  // decimals. From 1e15 on, the cases expect scientific form with three decimals, whatever number
  // of decimals is asked for.
  for (const Case& c :
       {Case{0.5, 1, "0.5"}, Case{-0.0, 0, "0"}, Case{-3, 0, "-3"}, Case{-1e-20, 2, "0"},
        Case{0, 3, "0"}, Case{12500, 0, "12500"}, Case{0.25, 2, "0.25"}, Case{1e15, 0, "1.000e+15"},
        Case{-2.5e20, 0, "-2.500e+20"}})
    EXPECT_EQ(vkrulers::CanvasLabelText(c.Value, c.Decimals), c.Text) << c.Value;
}

// The cases a canvas application ran into, each with what must show.
TEST(CanvasScaleTest, ChoosesTicksAndLabelsFromThePixelLength) {
  // A 227-pixel ruler over 10000 … 29000: five-digit labels that must not run together.
  const TCanvasView narrow = RangeView(10000, 29000, 227);
  const TCanvasLayout a = LayOut(narrow);
  ExpectSoundLayout(narrow, a, "227 px over 10000 … 29000");
  EXPECT_GE(a.Labels.size(), 2u);
  // A five-digit label is 30 pixels wide here. Labels 2000 apart would have 23.9 pixels each (2000
  // * 227 / 19000), while 5000 gives them 59.7.
  EXPECT_EQ(a.LabelStep, 5000);

  // An 867-pixel millimetre ruler at 400 % of a 96-pixel-per-inch document.
  const double ppu = 4 * *vkrulers::DocumentPixelsPerUnit(vkrulers::duMillimetres, 96);
  const TCanvasView mm{0, ppu, 867};
  const TCanvasLayout b = LayOut(mm);
  ExpectSoundLayout(mm, b, "mm at 400 %");
  EXPECT_GE(b.SubSteps.size(), 1u);
  // The scale is about 15.1 pixels per millimetre, so the ruler shows some 57 mm. One tick per
  // millimetre would give about 58, so passing 100 takes ticks at fractions of a millimetre.
  EXPECT_GT(b.Ticks.size(), 100u);
  EXPECT_EQ(b.LabelStep, 2);

  // The labels stay on their values as the range scrolls: 340 and 360 carry the same label.
  const TCanvasLayout c = LayOut(RangeView(325, 541.75, 867));
  // Both ranges span 216.75 units over 867 pixels, which is 4 pixels per unit, so the second is
  // the first scrolled by 20 units.
  const TCanvasLayout d = LayOut(RangeView(345, 561.75, 867));
  ASSERT_EQ(c.LabelStep, d.LabelStep);
  std::map<double, std::string> before;
  for (const auto& l : c.Labels) before[l.Value] = l.Text;
  int shared = 0;
  for (const auto& l : d.Labels) {
    // The first range ends at 541.75; labels in its last 20 units or beyond are not compared, as
    // its end may cut them off.
    if (l.Value > 541.75 - 20) continue;
    ASSERT_TRUE(before.count(l.Value)) << l.Text << " is not a label of 325 … 541.75";
    ++shared;
  }
  // Keeps the loop from passing without having compared anything.
  EXPECT_GT(shared, 3);

  // 0 in a range that is mostly negative.
  const TCanvasView z = RangeView(-987.3, 12.1, 640);
  // 0 lies at about pixel 632 of 640, so its 6-pixel label has under 8 pixels of room and must
  // still appear.
  ExpectSoundLayout(z, LayOut(z), "-987.3 … 12.1");
}

TEST(CanvasScaleTest, NoLabelsOverlapOverRandomRangesAndLengths) {
  // The fixed seed makes a failing range come up again on the next run.
  std::mt19937_64 random(24);
  std::uniform_real_distribution<double> exponent(-6, 9), unit(-1, 1), length(20, 4000);
  int labelled = 0;
  for (int n = 0; n < 1000; ++n) {
    const double scale = std::pow(10, exponent(random));
    const double lower = unit(random) * scale;
    // Drawn independently of the lower bound, from about 1e-10 to 2e6, so that narrow ranges far
    // from 0 occur too.
    const double span = std::pow(10, exponent(random) - 3) * (1 + unit(random) * 0.9);
    const double len = std::round(length(random));
    const auto view = TCanvasView::OfRange(lower, lower + span, len);
    // A span too small for its lower bound can vanish in the addition, leaving an empty range that
    // OfRange refuses.
    if (!view) continue;
    const TCanvasLayout layout = LayOut(*view);
    ExpectSoundLayout(
        *view, layout,
        std::to_string(lower) + " + " + std::to_string(span) + " over " + std::to_string(len));
    // One bad layout is enough; going on would bury its message under those of later rounds.
    if (HasFailure()) return;
    if (layout.Labels.size() >= 2) ++labelled;
  }
  // Overlap can be judged from two labels up, so most rounds must have produced that many.
  EXPECT_GT(labelled, 800);
}

// Scrolled by k pixels, the scale in the overlap is the same, shifted by k.
TEST(CanvasScaleTest, ScrollShiftsTheSamePicture) {
  const double ppu = 1.5 * *vkrulers::DocumentPixelsPerUnit(vkrulers::duMillimetres, 300);
  for (double k : {1.0, 7.0, 33.0, 250.0}) {
    const TCanvasView a = TCanvasView::OfScroll(0, 1000, 0, ppu, 1920);
    const TCanvasView b = TCanvasView::OfScroll(0, 1000 + k, 0, ppu, 1920);
    const TCanvasLayout la = LayOut(a), lb = LayOut(b);
    // With different steps the comparisons below would mean nothing, so the test stops here.
    ASSERT_EQ(la.LabelStep, lb.LabelStep);
    std::map<double, int> ticksB;
    // Keyed by the exact double: the lookup below succeeds if scrolling by whole pixels leaves no
    // rounding difference in a tick's position.
    for (const auto& t : lb.Ticks) ticksB[t.Pixel] = t.Level;
    int compared = 0;
    for (const auto& t : la.Ticks) {
      // Ticks before pixel k have scrolled out of the second view.
      if (t.Pixel < k) continue;
      const auto it = ticksB.find(t.Pixel - k);
      ASSERT_NE(it, ticksB.end()) << "tick at " << t.Pixel << " scrolled by " << k;
      EXPECT_EQ(it->second, t.Level);
      ++compared;
    }
    EXPECT_GT(compared, 50);
    std::map<double, std::string> labelsB;
    for (const auto& l : lb.Labels) labelsB[l.Start] = l.Text;
    for (const auto& l : la.Labels) {
      // A label that starts before k is at least partly scrolled off, and the second view need not
      // show it.
      if (l.Start < k) continue;
      const auto it = labelsB.find(l.Start - k);
      ASSERT_NE(it, labelsB.end()) << l.Text << " scrolled by " << k;
      EXPECT_EQ(it->second, l.Text);
    }
  }
}

TEST(CanvasScaleTest, DegenerateViewsDrawNothingOrStaySound) {
  // In turn a scale of zero, a NaN origin, a length of zero and an infinite scale.
  for (const TCanvasView& v : {TCanvasView{0, 0, 100}, TCanvasView{NAN, 1, 100},
                               TCanvasView{0, 1, 0}, TCanvasView{0, INFINITY, 100}}) {
    const TCanvasLayout l = LayOut(v);
    EXPECT_TRUE(l.Ticks.empty());
    EXPECT_TRUE(l.Labels.empty());
  }
  // Values too large for the pixels to tell apart: no ticks rather than ticks on one value.
  EXPECT_TRUE(LayOut(TCanvasView{-1e300, 1, 500}).Ticks.empty());
  // A measure that fails to give a width labels nothing.
  const auto l =
      vkrulers::LayOutCanvasScale(RangeView(0, 100, 500), [](std::string_view) { return NAN; });
  EXPECT_TRUE(l.Labels.empty());
  // The ticks must not depend on the labels having been measured.
  EXPECT_FALSE(l.Ticks.empty());
  // Labels wider than the ruler: one at most, cut off by the ruler's end, and the ticks.
  const auto wide =
      vkrulers::LayOutCanvasScale(RangeView(0, 100, 50), [](std::string_view) { return 80.0; });
  EXPECT_LE(wide.Labels.size(), 1u);
  EXPECT_FALSE(wide.Ticks.empty());
  // Even here a label has to lie on a multiple of the step and show some part of itself.
  ExpectSoundLayout(RangeView(0, 100, 50), wide, "labels wider than the ruler");
}

TEST(CanvasScaleTest, FinerTicksStayClearOfTheLabels) {
  // A 24-pixel ruler whose labels end 11 pixels from the far edge.
  EXPECT_EQ(vkrulers::CanvasTickLength(0, 24, 11), 24);
  // Level 0 takes the full 24 pixels. Each finer level must be strictly shorter than the one
  // before, longer than 0 and at most 24 - 11 - 1 = 12, which leaves a pixel clear of the labels.
  double previous = 24;
  for (int level = 1; level < vkrulers::kCanvasTickLevels; ++level) {
    const double l = vkrulers::CanvasTickLength(level, 24, 11);
    EXPECT_LE(l, 24 - 11 - 1) << level;
    EXPECT_LT(l, previous) << level;
    EXPECT_GT(l, 0) << level;
    previous = l;
  }
}

TEST(CanvasGuidesTest, DragOutMoveAndBack) {
  vkrulers::TCanvasGuides guides;
  // The drag works on the guides given to it, so its effects are read from them below.
  vkrulers::TGuideDrag drag(guides);
  using C = vkrulers::TGuideChange;
  drag.BeginNew();
  // The flag says whether the pointer is over the ruler; a new guide comes into being at the first
  // motion off it.
  EXPECT_EQ(drag.Motion(12, true).Kind, C::None);  // still on the ruler
  const C added = drag.Motion(15, false);
  EXPECT_EQ(added.Kind, C::Added);
  EXPECT_EQ(added.Position, 15);
  EXPECT_EQ(drag.Motion(18, false).Kind, C::Moved);
  // A NaN position is ignored without ending the drag: the End that follows still moves the guide
  // to 20.
  EXPECT_EQ(drag.Motion(NAN, false).Kind, C::None);
  EXPECT_EQ(drag.End(20, false).Kind, C::Moved);
  ASSERT_EQ(guides.Count(), 1u);
  EXPECT_EQ(guides.Positions()[0], 20);

  guides.Add(70);
  const TCanvasView view = RangeView(0, 100, 200);
  // At 2 pixels per unit the guides at 20 and 70 lie on pixels 40 and 140. Pixels 41 and 139 are 1
  // away from them, within the reach of 3, while pixel 100 is 40 from both.
  EXPECT_EQ(guides.Near(view, 41, 3), 0u);
  EXPECT_EQ(guides.Near(view, 139, 3), 1u);
  EXPECT_FALSE(guides.Near(view, 100, 3));

  // Dragged back onto the ruler, the first guide goes; a press that never leaves the ruler adds
  // none.
  drag.BeginExisting(0);
  // Over the ruler an existing guide still moves; it is removed when the drag ends there, not
  // before.
  EXPECT_EQ(drag.Motion(5, true).Kind, C::Moved);
  const C removed = drag.End(5, true);
  EXPECT_EQ(removed.Kind, C::Removed);
  EXPECT_EQ(removed.Index, 0u);
  ASSERT_EQ(guides.Count(), 1u);
  EXPECT_EQ(guides.Positions()[0], 70);
  drag.BeginNew();
  EXPECT_EQ(drag.End(3, true).Kind, C::None);
  EXPECT_EQ(guides.Count(), 1u);
}

TEST(CanvasGuidesTest, BadInputChangesNothing) {
  vkrulers::TCanvasGuides guides;
  guides.Add(1);
  EXPECT_THROW(guides.Add(NAN), vcl::Exception);
  EXPECT_THROW(guides.Move(0, INFINITY), vcl::Exception);
  // There is one guide, so 0 is the one valid index; 3 here and 1 in the calls below are out of
  // range.
  EXPECT_THROW(guides.Move(3, 1), vcl::Exception);
  EXPECT_THROW(guides.Remove(1), vcl::Exception);
  vkrulers::TGuideDrag drag(guides);
  EXPECT_THROW(drag.BeginExisting(1), vcl::Exception);
  // A refused begin must leave no drag running, or later motions would act on a guide that does
  // not exist.
  EXPECT_FALSE(drag.Active());
  ASSERT_EQ(guides.Count(), 1u);
  EXPECT_EQ(guides.Positions()[0], 1);
}

}  // namespace
