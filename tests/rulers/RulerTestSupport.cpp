/*
 * Prints drawing records as text for gtest's failure messages and sets up the fixture that the
 * ruler tests draw in. The form's surface and its printer write into one log, so drawing on either
 * lands in a single sequence. The constructor also hooks the form's paints and the message box,
 * and the destructor gives the message box back. Each change of printer or screen ends in
 * UpdateContext, which hands the form a paint context built from the current pair.
 */
#include "RulerTestSupport.h"

#include <iomanip>
#include <ostream>

namespace vcl::recording {
namespace {

// Gives RRGGBB in hex, so RGB(192, 192, 192) prints as #C0C0C0. The width of 2 lasts for one
// number and is therefore set again for each part; the base returns to decimal for what follows,
// such as a frame's width.
std::ostream& Colour(std::ostream& os, std::optional<TColor> c) {
  if (!c) return os << "null";
  return os << '#' << std::hex << std::uppercase << std::setfill('0') << std::setw(2)
            << GetRValue(*c) << std::setw(2) << GetGValue(*c) << std::setw(2) << GetBValue(*c)
            << std::dec;
}

}  // namespace

void PrintTo(const TLineRecord& r, std::ostream* os) {
  *os << "line " << r.Canvas << " (" << r.From.X << ", " << r.From.Y << ") - (" << r.To.X << ", "
      << r.To.Y << ") ";
  Colour(*os, r.Pen);
}

void PrintTo(const TTextRecord& r, std::ostream* os) {
  *os << "text " << r.Canvas << " (" << r.At.X << ", " << r.At.Y << ") \"" << r.Text << "\" "
      << r.Font << ' ' << r.Size << ' ';
  Colour(*os, r.Color) << " on ";
  Colour(*os, r.Background);
}

void PrintTo(const TRectRecord& r, std::ostream* os) {
  *os << "rect " << r.Canvas << " (" << r.Rect.Left << ", " << r.Rect.Top << ", " << r.Rect.Right
      << ", " << r.Rect.Bottom << ") pen ";
  Colour(*os, r.Pen) << " brush ";
  Colour(*os, r.Brush);
}

void PrintTo(const TFrameRecord& r, std::ostream* os) {
  *os << "frame " << r.Canvas << " (" << r.Rect.Left << ", " << r.Rect.Top << ", " << r.Rect.Right
      << ", " << r.Rect.Bottom << ") ";
  Colour(*os, r.TopLeft) << ' ';
  Colour(*os, r.BottomRight) << " width " << r.Width;
}

void PrintTo(const TJobRecord& r, std::ostream* os) {
  *os << (r.Event == TJobEvent::Begin ? "begindoc"
          : r.Event == TJobEvent::End ? "enddoc"
                                      : "abortdoc");
}

}  // namespace vcl::recording

namespace rulertest {

RulerTest::RulerTest() {
  // Default capabilities; this call also gives the form its first paint context.
  UsePrinter({});
  Form.SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&Log));
  Form.OnControlPaint = [this](vcl::TControl&, vcl::TPaintPhase phase) {
    if (phase == vcl::TPaintPhase::Begin) ++Paints;
  };
  FSavedHandler =
      vcl::SetShowMessageHandler([this](std::string_view text) { Messages.emplace_back(text); });
}

RulerTest::~RulerTest() {
  vcl::SetShowMessageHandler(std::move(FSavedHandler));
}

void RulerTest::UsePrinter(const vcl::TPrinterCaps& caps) {
  // The assignment destroys the previous printer, whose pointer went into the form's context, so
  // the context must be rebuilt straight after.
  FPrinter = std::make_unique<vcl::TPrinter>(
      std::make_unique<vcl::recording::TRecordingPrinter>(&Log, caps));
  UpdateContext();
}

void RulerTest::SetScreenWidth(int width) {
  FScreen.SetWidth(width);
  UpdateContext();
}

void RulerTest::SetScreenPixelsPerInch(int ppi) {
  FScreen.SetPixelsPerInch(ppi);
  UpdateContext();
}

void RulerTest::UpdateContext() {
  Form.SetPaintContext(vcl::TPaintContext(FScreen, FPrinter.get()));
}

}  // namespace rulertest
