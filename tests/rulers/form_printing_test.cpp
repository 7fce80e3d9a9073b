/*
 * Prints the rulers of a form through a recording printer and checks what reaches it: job records
 * (Begin, End, Abort) and rectangles in printer pixels. A ruler's place goes from screen pixels to
 * inches on the page to printer pixels, so at 96 screen and 600 printer pixels per inch a Left of
 * 96 becomes 1.0 and then 600. The tests share the fixture's Form, Log and printer; where records
 * are counted, the Log is cleared first, because setting up rulers leaves records of its own.
 * Placements worked out in advance are compared with what printing then draws.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include "RulerTestSupport.h"
#include "vcl/Exceptions.h"
#include "vkrulers/FormPrinting.h"

namespace rulertest {
namespace {

using vkrulers::THRuler;
using vkrulers::TVRuler;

using FormPrinting = RulerTest;

TEST_F(FormPrinting, VisibleRulersPrintAtTheirPlaceInOneJob) {
  auto& h = Make<THRuler>();
  h.SetLeft(96);
  h.SetTop(48);
  auto& hidden = Make<TVRuler>();
  // Hidden before the call, so it must be missing from the result; the other two keep the order in
  // which they were made.
  hidden.SetVisible(false);
  auto& v = Make<TVRuler>();
  v.SetLeft(192);
  Log.Clear();

  const auto rulers = vkrulers::PrintableRulers(Form);
  ASSERT_EQ(rulers.size(), 2u);
  EXPECT_EQ(rulers[0].Ruler, vkrulers::TRulerRef(h));
  EXPECT_DOUBLE_EQ(rulers[0].XOffset, 1.0);
  EXPECT_DOUBLE_EQ(rulers[0].YOffset, 0.5);
  EXPECT_EQ(rulers[1].Ruler, vkrulers::TRulerRef(v));
  EXPECT_DOUBLE_EQ(rulers[1].XOffset, 2.0);

  vkrulers::TFormPrintOptions options;
  options.ScreenWidth = 1920;
  const vkrulers::TFormPrint printed = vkrulers::PrintForm(Form, options);
  EXPECT_EQ(printed.Rulers.size(), 2u);
  EXPECT_TRUE(printed.OffPage.empty());
  EXPECT_EQ(printed.ScreenWidth, 1920);
  EXPECT_EQ(Form.PaintContext().Screen().Width(), 1920) << "the form's own context is back";
  // Two records for two rulers, one Begin and one End: the rulers share a job instead of opening
  // one apiece.
  const auto jobs = Only<TJobRecord>(Log.Records);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs.front().Event, TJobEvent::Begin);
  EXPECT_EQ(jobs.back().Event, TJobEvent::End);
  // Each background lands on paper at its offset in printer pixels.
  const auto rects = Only<TRectRecord>(Log.Records);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].Canvas, kPrinter);
  EXPECT_EQ(rects[0].Rect.Left, 600);
  EXPECT_EQ(rects[0].Rect.Top, 300);
  EXPECT_EQ(rects[1].Rect.Left, 1200);
  // The pass drew on the printer's canvas; afterwards the ruler must point at its own again, or
  // its next screen paint would miss the screen.
  EXPECT_EQ(h.DrawCanvas(), &h.Canvas());
}

// A vertical ruler whose first tick cannot be mapped: its pass fails.
TVRuler& FailingRuler(TVRuler& v) {
  // A range setter runs a paint pass on a visible ruler, and that pass would already throw here.
  // Hidden, the ruler takes both values quietly; made visible again, it is among the rulers
  // PrintForm prints.
  v.SetVisible(false);
  v.SetYMin(0.5);
  v.SetYDiv(1e300);
  v.SetVisible(true);
  return v;
}

TEST_F(FormPrinting, AFailingRulerAbandonsTheJob) {
  auto& v = FailingRuler(Make<TVRuler>());
  Log.Clear();
  EXPECT_THROW(vkrulers::PrintForm(Form), vcl::EInvalidOp);
  const auto jobs = Only<TJobRecord>(Log.Records);
  ASSERT_EQ(jobs.size(), 2u);
  // Abort stands where End would: the job was already open when the pass threw, so it has to be
  // given up, not finished as a partial page.
  EXPECT_EQ(jobs.back().Event, TJobEvent::Abort);
  EXPECT_FALSE(Printer().Printing());
  EXPECT_EQ(v.DrawCanvas(), &v.Canvas());
}

// A printer whose abandoning of a job fails as well.
class TAbortFails : public vcl::recording::TRecordingPrinter {
 public:
  using TRecordingPrinter::TRecordingPrinter;
  // Raised while the ruler's EInvalidOp is being handled. The different type shows which of the
  // two errors PrintForm lets through.
  void AbandonJob() override { throw std::runtime_error("the backend cannot abandon the job"); }
};

TEST_F(FormPrinting, TheErrorThatStoppedThePrintReachesTheCaller) {
  vcl::TPrinter printer(std::make_unique<TAbortFails>(&Log));
  FailingRuler(Make<TVRuler>());
  vkrulers::TFormPrintOptions options;
  // A plain pointer, so the printer has to outlive the PrintForm call.
  options.Printer = &printer;
  EXPECT_THROW(vkrulers::PrintForm(Form, options), vcl::EInvalidOp);
  EXPECT_FALSE(printer.Printing());
}

// What stops a print before its job opens: nothing to print, no printer, a
// ruler beyond every page, a ruler off the page when that is refused, a
// screen that cannot be mapped. Rulers off the page are otherwise printed
// and reported.
TEST_F(FormPrinting, PrintFormRefusesBeforeTheJobWhatCannotBePrinted) {
  // Expects an exception whose text contains the given words and a Log without job records. Form
  // is read at the time of the call, so changes made to the ruler between calls decide which
  // refusal comes up.
  const auto refused = [&](const vkrulers::TFormPrintOptions& options, const char* words) {
    Log.Clear();
    try {
      vkrulers::PrintForm(Form, options);
      ADD_FAILURE() << "printed; expected: " << words;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Only<TJobRecord>(Log.Records).empty()) << words;
  };
  // Has to come first, while the form still has no ruler.
  refused({}, "no visible ruler");
  auto& h = Make<THRuler>();
  h.SetName("Wide");
  vcl::TForm elsewhere;  // on the application's printer, which prints nothing
  new THRuler(&elsewhere);
  EXPECT_THROW(vkrulers::PrintForm(elsewhere), vcl::EPrinter);
  vkrulers::TFormPrintOptions refuse;
  refuse.RefuseOffPage = true;
  // 100000 / 96 is about 1042 inches, or 625000 printer pixels: off the page, yet still a valid
  // coordinate, so only RefuseOffPage turns it into an error.
  h.SetLeft(100000);
  refused(refuse, "Wide (THRuler) does not land whole on the page");
  vkrulers::TFormPrintOptions narrow;
  narrow.ScreenWidth = 0;
  refused(narrow, "0 pixels wide");
  // About 22.4 million inches, or 13.4 billion printer pixels, which no 32-bit coordinate holds.
  // This is refused even with default options.
  h.SetLeft(std::numeric_limits<std::int32_t>::max());
  refused({}, "beyond every page");

  // The left edge lands at 700 / 96 * 600 = 4375 of 4960 pixels, still on the paper; it is the far
  // end that runs over.
  h.SetLeft(700);  // 7.3 inches: past the right edge of A4
  Log.Clear();
  const vkrulers::TFormPrint printed = vkrulers::PrintForm(Form);
  ASSERT_EQ(printed.OffPage.size(), 1u);
  EXPECT_EQ(printed.OffPage.front().Ruler, vkrulers::TRulerRef(h));
  EXPECT_EQ(Only<TJobRecord>(Log.Records).size(), 2u);
  // The form's origin moved on the page moves every ruler.
  vkrulers::TFormPrintOptions moved;
  // 700 / 96 - 7 leaves about 0.29 inches from the left edge, so the whole ruler fits again.
  moved.XOffset = -7;
  moved.YOffset = 1;
  const vkrulers::TFormPrint back = vkrulers::PlanFormPrint(Form, moved);
  EXPECT_TRUE(back.OffPage.empty());
  EXPECT_EQ(back.Placements.front().OffsetY, 600);
}

TEST_F(FormPrinting, APlacementIsWhereAndHowLargePrintPutsTheRuler) {
  struct Case {
    const char* Name;
    vcl::TPrinterCaps Caps;
    double X, Y;
  };
  vcl::TPrinterCaps a4;  // 4960 by 7016 pixels on 210 by 297 mm
  vcl::TPrinterCaps uneven = a4;
  uneven.HorzRes = 4800;  // 601 pixels per inch across, 600 down
  uneven.HorzSize = 203;
  // Not the 601 that follows from 4800 / 203 * 25.4 = 600.6. Offsets use the figure from the paper
  // size, Scale.PixelsPerInch this one, so mixing them up shows in this case.
  uneven.LogPixelsX = 590;
  for (const Case& c : {Case{"A4", a4, 1.0, 0.5}, Case{"uneven", uneven, 1.0, 0.5},
                        Case{"negative", a4, -0.5, -1}}) {
    SCOPED_TRACE(c.Name);
    UsePrinter(c.Caps);
    auto& h = Make<THRuler>();
    auto& v = Make<TVRuler>();
    v.SetLengthUnits(vkrulers::luActualInches);
    for (const vkrulers::TRulerRef ruler : {vkrulers::TRulerRef(h), vkrulers::TRulerRef(v)}) {
      // Worked out before Print runs and from the same inputs, so the records that follow test it
      // as a prediction.
      const vkrulers::TPrintPlacement placement =
          vkrulers::PrintPlacement(ruler, c.X, c.Y, c.Caps, Form.PaintContext().Screen().Width());
      Log.Clear();
      ruler.Print(c.X, c.Y, true, true);
      ruler.Visit([&](const auto& r) {
        EXPECT_EQ(placement.OffsetX, r.PrintOffsetX());
        EXPECT_EQ(placement.OffsetY, r.PrintOffsetY());
      });
      // The background rectangle spans the placement, its far corner rounded.
      const auto rects = Only<TRectRecord>(Log.Records);
      ASSERT_FALSE(rects.empty());
      EXPECT_EQ(rects.front().Rect.Left, placement.OffsetX);
      EXPECT_EQ(rects.front().Rect.Top, placement.OffsetY);
      EXPECT_NEAR(static_cast<double>(rects.front().Rect.Right), placement.Right, 0.5);
      EXPECT_NEAR(static_cast<double>(rects.front().Rect.Bottom), placement.Bottom, 0.5);
      EXPECT_DOUBLE_EQ(placement.Scale.DeviceScale,
                       static_cast<double>(c.Caps.HorzRes) / Form.PaintContext().Screen().Width());
      EXPECT_EQ(placement.Scale.PixelsPerInch, c.Caps.LogPixelsX);
    }
  }
}

TEST_F(FormPrinting, APlacementFailsWherePrintWould) {
  auto& h = Make<THRuler>();
  vcl::TPrinterCaps noSize;
  noSize.HorzSize = 0;
  // Without a paper width there is no pixels-per-inch figure to convert the offset with.
  EXPECT_THROW(vkrulers::PrintPlacement(h, 0, 0, noSize, 1920), vcl::EPrinter);
  // 1e10 inches at about 600 pixels each exceeds a 32-bit integer; NaN has no integer value and
  // ends in the same error.
  EXPECT_THROW(vkrulers::PrintPlacement(h, 1e10, 0, {}, 1920), vcl::EIntOverflow);
  EXPECT_THROW(vkrulers::PrintPlacement(h, std::numeric_limits<double>::quiet_NaN(), 0, {}, 1920),
               vcl::EIntOverflow);
  // The screen width divides the printer's width to give the device scale, so zero is refused.
  EXPECT_THROW(vkrulers::PrintPlacement(h, 0, 0, {}, 0), vcl::Exception);
  // Both rulers convert an offset on each axis: a missing width stops either.
  auto& v = Make<TVRuler>();
  EXPECT_THROW(vkrulers::PrintPlacement(v, 0, 0, noSize, 1920), vcl::EPrinter);
}

TEST_F(FormPrinting, AtTheTrueSizeScreenWidthAnInchOfScreenPrintsAnInchLong) {
  auto& h = Make<THRuler>();
  h.SetWidth(96);
  vcl::TPrinterCaps uneven;
  uneven.HorzRes = 4800;
  uneven.LogPixelsX = 508;
  for (const vcl::TPrinterCaps& caps : {vcl::TPrinterCaps{}, uneven}) {
    // For the second printer 96 * 4800 / 508 is 907.1. Rounded to 907, it makes 96 screen pixels
    // 96 * 4800 / 907 = 508.05 printer pixels long, well within the tolerance of 1.
    const std::int64_t width = vkrulers::TrueSizeScreenWidth(caps, 96);
    const vkrulers::TPrintPlacement placement =
        vkrulers::PrintPlacement(h, 0, 0, caps, static_cast<int>(width));
    // Within the rounding of the width to whole screen pixels.
    EXPECT_NEAR(placement.Right, caps.LogPixelsX, 1.0) << width;
  }
  vcl::TPrinterCaps noResolution;
  noResolution.LogPixelsX = 0;
  EXPECT_THROW(vkrulers::TrueSizeScreenWidth(noResolution, 96), vcl::EPrinter);
  EXPECT_THROW(vkrulers::TrueSizeScreenWidth({}, 0), vcl::Exception);
  vcl::TPrinterCaps tiny;
  tiny.HorzRes = 1;
  // So narrow a printer would round to a width of 0, which PrintPlacement rejects; the result
  // stays at 1 or more.
  EXPECT_EQ(vkrulers::TrueSizeScreenWidth(tiny, 1), 1);
}

TEST_F(FormPrinting, ARulerRefIsEitherClassAndNothingElse) {
  auto& h = Make<THRuler>();
  auto& v = Make<TVRuler>();
  // A graphic control that is no ruler: Of must look at the actual class and give an empty result
  // here.
  vcl::TGraphicControl plain(&Form);
  EXPECT_EQ(vkrulers::TRulerRef::Of(&h)->Axis(), vkrulers::TRulerAxis::Horizontal);
  EXPECT_EQ(&vkrulers::TRulerRef::Of(&v)->Control(), &v);
  EXPECT_EQ(vkrulers::TRulerRef::Of(&v)->Axis(), vkrulers::TRulerAxis::Vertical);
  EXPECT_FALSE(vkrulers::TRulerRef::Of(&plain));
  EXPECT_FALSE(vkrulers::TRulerRef::Of(&Form));
  EXPECT_FALSE(vkrulers::TRulerRef::Of(nullptr));
}

TEST_F(FormPrinting, AnUnknownScreenResolutionCannotPlaceRulers) {
  // The form needs a ruler, since its pixel position is what cannot be turned into inches.
  Make<THRuler>();
  SetScreenPixelsPerInch(0);
  EXPECT_THROW(vkrulers::PrintableRulers(Form), vcl::Exception);
}

}  // namespace
}  // namespace rulertest
