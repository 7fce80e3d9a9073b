// Printing: offsets, the printer's scale, the job, and recovery from errors.
#include <limits>
#include <string>
#include <vector>

#include "RulerTestSupport.h"
#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vkrulers/FormPrinting.h"
#include "vkrulers/RulerRef.h"

namespace rulertest {
namespace {

using vkrulers::THRuler;
using vkrulers::TVRuler;

using PrintTest = RulerTest;

// The records drawn on one canvas.
std::vector<TRecord> On(std::string_view canvas, const std::vector<TRecord>& records) {
  std::vector<TRecord> out;
  for (const TRecord& r : records) {
    const bool match = std::visit(
        [&](const auto& rec) {
          if constexpr (requires { rec.Canvas; }) return rec.Canvas == canvas;
          return false;
        },
        r);
    if (match) out.push_back(r);
  }
  return out;
}

TEST_F(PrintTest, OffsetsAreConvertedWithTheResolutionOfTheirAxis) {
  struct Case {
    const char* Name;
    vcl::TPrinterCaps Caps;
    double X, Y;
    std::int32_t HX, HY, VX, VY;
  };
  vcl::TPrinterCaps a4;  // 4960 pixels across 210 mm: 599.92 rounds to 600
  vcl::TPrinterCaps coarse = a4;
  coarse.HorzRes = 4800;  // across 203 mm: 600.59 rounds to 601
  coarse.HorzSize = 203;
  for (const Case& c : {Case{"A4", a4, 1.0, 0.5, 600, 300, 600, 300},
                        // 300.5 goes to the even 300; down the page 7016 / 297 mm is 600.
                        Case{"601 across", coarse, 1.0, 0.5, 601, 300, 601, 300},
                        Case{"beyond the page", a4, 25.4, 0, 15240, 0, 15240, 0},
                        Case{"negative", a4, -0.5, -1, -300, -600, -300, -600}}) {
    SCOPED_TRACE(c.Name);
    UsePrinter(c.Caps);
    auto& h = Make<THRuler>();
    auto& v = Make<TVRuler>();
    h.Print(c.X, c.Y, true, true);
    v.Print(c.X, c.Y, true, true);
    EXPECT_EQ(h.PrintOffsetX(), c.HX);
    EXPECT_EQ(h.PrintOffsetY(), c.HY);
    EXPECT_EQ(v.PrintOffsetX(), c.VX);
    EXPECT_EQ(v.PrintOffsetY(), c.VY);
    EXPECT_EQ(h.DrawCanvas(), &h.Canvas());
    // The next screen pass draws at the control's own place again.
    Log.Clear();
    h.Paint();
    EXPECT_EQ(h.PrintOffsetX(), 0);
    EXPECT_EQ(h.PrintOffsetY(), 0);
    EXPECT_EQ(On(kControl, Log.Records), Log.Records);
    EXPECT_EQ(Only<TRectRecord>(Log.Records).front().Rect, (vcl::TRect{0, 0, 200, 33}));
  }
}

TEST_F(PrintTest, APrintingPassScalesEveryCoordinateAndLeavesTheBevelOnTheScreen) {
  // 6000 pixels across 254 mm: 600 per inch; 6000 over a screen of 1500 is a scale of 4.
  vcl::TPrinterCaps caps;
  caps.HorzRes = 6000;
  caps.HorzSize = 254;
  UsePrinter(caps);
  SetScreenWidth(1500);
  auto& h = Make<THRuler>();
  h.Print(0.5, 1.0 / 3, true, true);
  EXPECT_EQ(Paints, 1);
  std::vector<TRecord> expected{Job(TJobEvent::Begin),
                                Rect(300, 200, 1100, 332, vcl::clBlack, kSilver, kPrinter)};
  for (int i = 0; i <= 10; ++i) {
    const std::int64_t x = 300 + 80 * i;
    const std::int64_t multiplier = 1 + (i % 2 == 0) + (i % 10 == 0);
    expected.push_back(Line(x, 204, x, 200 + 24 * multiplier, vcl::clBlack, kPrinter));
    // The font keeps its 6 points: 25 by 62 pixels a character at 600 dots per inch.
    if (i % 2 == 0 && i < 10)
      expected.push_back(Text(x + 12, 235, std::to_string(10 * i), std::nullopt, kPrinter));
  }
  expected.push_back(Frame(0, 0, 200, 33));
  expected.push_back(Job(TJobEvent::End));
  EXPECT_EQ(Log.Records, expected);

  // The vertical ruler's edge labels stand Round(6 × 4 × 2) = 48 pixels above their tick.
  auto& v = Make<TVRuler>();
  v.Print(0, 0, false, false);
  const auto texts = Only<TTextRecord>(Log.Records);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().Text, "20");
  EXPECT_EQ(texts.front().At.Y, 4 * 160 - 48);
  EXPECT_TRUE(Only<TFrameRecord>(On(kPrinter, Log.Records)).empty());
}

// On a printer whose resolutions differ, both rulers scale every x by
// DeviceScale and every y by DeviceScaleY, and convert XOffset with the
// horizontal and YOffset with the vertical offset resolution: a ruler printed
// at the true-size screen width lands an inch down and half an inch across,
// as long and as thick as on a screen of 96 pixels per inch.
TEST_F(PrintTest, NonSquarePrintersPlaceAndSizeBothRulersOnEachAxis) {
  vcl::TPrinterCaps wide;  // 600 across, 300 down: A4
  wide.VertRes = 3508;
  wide.LogPixelsY = 300;
  vcl::TPrinterCaps tall;  // 300 across, 600 down
  tall.HorzRes = 2480;
  tall.LogPixelsX = 300;
  for (const vcl::TPrinterCaps& caps : {wide, tall}) {
    SCOPED_TRACE(std::to_string(caps.LogPixelsX) + " x " + std::to_string(caps.LogPixelsY));
    UsePrinter(caps);
    const int screenWidth = static_cast<int>(vkrulers::TrueSizeScreenWidth(caps, 96));
    SetScreenWidth(screenWidth);
    auto& h = Make<THRuler>();
    auto& v = Make<TVRuler>();
    for (vcl::TGraphicControl* ruler :
         {static_cast<vcl::TGraphicControl*>(&h), static_cast<vcl::TGraphicControl*>(&v)}) {
      SCOPED_TRACE(ruler->ClassName());
      Log.Clear();
      vkrulers::TRulerRef::Of(ruler)->Print(0.5, 1.0, true, true);
      const auto rects = Only<TRectRecord>(On(kPrinter, Log.Records));
      ASSERT_EQ(rects.size(), 1u);
      const vcl::TRect r = rects.front().Rect;
      EXPECT_EQ(r.Left, caps.LogPixelsX / 2);
      EXPECT_EQ(r.Top, caps.LogPixelsY);
      // Inches on paper against inches on the screen, within a printer pixel or two.
      EXPECT_NEAR(static_cast<double>(r.Right - r.Left) / caps.LogPixelsX, ruler->Width() / 96.0,
                  2.0 / caps.LogPixelsX);
      EXPECT_NEAR(static_cast<double>(r.Bottom - r.Top) / caps.LogPixelsY, ruler->Height() / 96.0,
                  2.0 / caps.LogPixelsY);
      // The ticks start one control pixel inside the top edge (THRuler) or the
      // left edge (TVRuler), at the scale of that axis.
      const auto lines = Only<TLineRecord>(Log.Records);
      ASSERT_FALSE(lines.empty());
      const double scaleX = static_cast<double>(caps.HorzRes) / screenWidth;
      const double scaleY = scaleX * caps.LogPixelsY / caps.LogPixelsX;
      if (ruler == &h)
        EXPECT_EQ(lines.front().From.Y, r.Top + vcl::Round(scaleY));
      else
        EXPECT_EQ(lines.front().From.X, r.Left + vcl::Round(scaleX));
    }
  }
}

TEST_F(PrintTest, BottomInchTicksTakeTheirLengthOffBeforeScaling) {
  SetScreenWidth(1920);  // 4800 / 1920 = 2.5
  vcl::TPrinterCaps caps;
  caps.HorzRes = 4800;
  UsePrinter(caps);
  auto& h = Make<THRuler>();
  h.SetVisible(false);
  h.SetLengthUnits(vkrulers::luActualInches);
  h.SetDivisionPlacement(vkrulers::dpBottom);
  Log.Clear();
  h.Print(0, 0, false, false);
  const auto lines = Only<TLineRecord>(Log.Records);
  ASSERT_GE(lines.size(), 2u);
  // 600 / 8 = 75 printer pixels a division; every tick starts at Round(32 × 2.5).
  EXPECT_EQ(lines[0], (TLineRecord{kPrinter, {0, 80}, {0, 42}, vcl::clBlack}));
  EXPECT_EQ(lines[1], (TLineRecord{kPrinter, {75, 80}, {75, 72}, vcl::clBlack}));
}

TEST_F(PrintTest, AVerticalRulerRunsDownThePageAtTheVerticalResolution) {
  // 600 dpi across, 300 down: DeviceScale 4960 / 1920, DeviceScaleY half of it.
  SetScreenWidth(1920);
  vcl::TPrinterCaps caps;
  caps.LogPixelsY = 300;
  caps.VertRes = 3508;
  UsePrinter(caps);
  auto& v = Make<TVRuler>();
  v.SetVisible(false);
  v.SetHeight(700);
  v.SetBottomToTop(false);
  v.SetLengthUnits(vkrulers::luActualInches);
  struct TCase {
    std::int32_t Divisions;
    std::int64_t Ticks;  // within Round(700 × 4960 / 1920 / 2) = 904 pixels
  };
  for (const TCase c : {TCase{8, 25}, TCase{10, 31}, TCase{3, 10}}) {
    SCOPED_TRACE(c.Divisions);
    v.SetInchDivisions(c.Divisions);
    Log.Clear();
    v.Print(0, 1.0, false, false);
    const auto rects = Only<TRectRecord>(On(kPrinter, Log.Records));
    ASSERT_EQ(rects.size(), 1u);
    // An inch down the page is 300 pixels; across, the ruler keeps 600 dpi.
    EXPECT_EQ(rects[0].Rect, (vcl::TRect{0, 300, 85, 300 + 904}));
    const auto lines = Only<TLineRecord>(Log.Records);
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), c.Ticks);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const double spacing = 300.0 / c.Divisions;
      EXPECT_NEAR(static_cast<double>(lines[k].From.Y), 300 + spacing * static_cast<double>(k), 0.5)
          << k;
      EXPECT_EQ(lines[k].From.Y, lines[k].To.Y);
    }
    // Every whole inch is 300 pixels below the last, whatever the divisions.
    for (std::size_t k = 0; k < lines.size(); k += static_cast<std::size_t>(c.Divisions))
      EXPECT_EQ(lines[k].From.Y, 300 + 300 * static_cast<std::int64_t>(k) / c.Divisions);
  }

  // Millimetres: a tick every Round(300 / 5.08) = 59 pixels, 5 mm down the page.
  v.SetLengthUnits(vkrulers::luActualMM);
  Log.Clear();
  v.Print(0, 0, false, false);
  const auto lines = Only<TLineRecord>(Log.Records);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].From.Y - lines[0].From.Y, 59);
}

TEST_F(PrintTest, MiddleLabelsWhilePrintingAreMeasuredOnTheScreenCanvas) {
  vcl::TPrinterCaps caps;
  caps.HorzRes = 1920;  // a scale of 1, at 600 dots per inch
  UsePrinter(caps);
  auto& v = Make<TVRuler>();
  v.SetVisible(false);
  v.SetLengthUnits(vkrulers::luActualInches);
  v.SetDivisionPlacement(vkrulers::dpVMiddle);
  v.SetHeight(1000);
  v.Paint();  // the screen canvas takes arial 6: 10 pixels high at 96 dots per inch
  Log.Clear();
  v.Print(0, 0, false, false);
  const auto texts = Only<TTextRecord>(Log.Records);
  ASSERT_FALSE(texts.empty());
  // "1" at y 1000 - 600: centred by 10 div 2, written 25 pixels wide in the printer's font.
  EXPECT_EQ(texts.front(),
            (TTextRecord{kPrinter, {4, 395}, "1", "arial", 6, vcl::clBlack, std::nullopt}));
}

TEST_F(PrintTest, AFailingBeginDocLeavesTheRulerOnItsOwnCanvas) {
  auto& h = Make<THRuler>();
  Printer().BeginDoc();  // the job of the caller
  Log.Clear();
  EXPECT_THROW(h.Print(1, 1, true, true), vcl::EPrinter);
  EXPECT_EQ(h.DrawCanvas(), &h.Canvas());
  EXPECT_TRUE(Printer().Printing());  // not this call's job to abandon
  EXPECT_TRUE(Log.Records.empty());
  h.Paint();
  EXPECT_EQ(On(kControl, Log.Records), Log.Records);
  EXPECT_EQ(h.PrintOffsetX(), 0);
}

TEST_F(PrintTest, AFailingPaintAbandonsTheJobThisCallOpened) {
  auto& v = Make<TVRuler>();
  v.SetVisible(false);
  v.SetYMin(0.5);
  v.SetYDiv(1e300);  // the first tick, 1e300, cannot be mapped
  Log.Clear();
  EXPECT_THROW(v.Print(0, 0, true, true), vcl::EInvalidOp);
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Job(TJobEvent::Begin), Job(TJobEvent::Abort)}));
  EXPECT_EQ(v.DrawCanvas(), &v.Canvas());
  EXPECT_FALSE(Printer().Printing());
  // A job the caller opened stays open.
  Printer().BeginDoc();
  EXPECT_THROW(v.Print(0, 0, false, true), vcl::EInvalidOp);
  EXPECT_TRUE(Printer().Printing());
}

TEST_F(PrintTest, UnusablePrinterValuesRaiseBeforeAnythingChanges) {
  auto& h = Make<THRuler>();
  vcl::TPrinterCaps noSize;
  noSize.HorzSize = 0;
  UsePrinter(noSize);
  EXPECT_THROW(h.Print(1, 1, true, true), vcl::EPrinter);
  UsePrinter({});
  EXPECT_THROW(h.Print(1e10, 0, true, true), vcl::EIntOverflow);
  EXPECT_THROW(h.Print(std::numeric_limits<double>::quiet_NaN(), 0, true, true), vcl::EIntOverflow);
  EXPECT_EQ(h.PrintOffsetX(), 0);
  SetScreenWidth(0);
  EXPECT_THROW(h.Print(0, 0, true, true), vcl::Exception);
  EXPECT_FALSE(Printer().Printing());
  EXPECT_EQ(h.DrawCanvas(), &h.Canvas());
  EXPECT_EQ(Only<TJobRecord>(Log.Records),
            (std::vector<TJobRecord>{{TJobEvent::Begin}, {TJobEvent::Abort}}));
}

}  // namespace
}  // namespace rulertest
