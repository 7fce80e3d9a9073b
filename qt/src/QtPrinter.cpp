/*
 * Lets the rulers print through a QPrinter: a backend reports the page's size and resolution,
 * opens and closes the print run, and hands out one canvas device that turns lines, rectangles,
 * text and bevel frames into QPainter calls. The two share the device's Painter pointer, set by
 * StartJob and cleared by FinishJob or AbandonJob. Outside a run the drawing calls do nothing,
 * while text can still be measured, since that needs only the printer. Coordinates come in as
 * 64-bit dots and are clamped before Qt gets them as int.
 */
#include "QtPrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "vcl/Exceptions.h"

namespace vkrulers::qt::detail {

namespace {

// Coordinates as QPainter takes them: far beyond any page they stay beyond it.
int Coordinate(std::int64_t v) {
  // The limit of 16,777,216 leaves room in an int for the difference of two clamped values, at
  // most 33,554,432, which Fill takes as a width or height.
  constexpr std::int64_t kFar = std::int64_t{1} << 24;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

QColor ToColor(vcl::TColor rgb) {
  return QColor(vcl::GetRValue(rgb), vcl::GetGValue(rgb), vcl::GetBValue(rgb));
}

QFont ToFont(const vcl::TFontSpec& font) {
  QFont f(QString::fromUtf8(font.Name.data(), static_cast<qsizetype>(font.Name.size())));
  f.setPointSize(std::clamp(font.Size, 1, 4096));
  return f;
}

}  // namespace

// Draws each operation with the painter of the print run, in printer dots.
class TPainterDevice : public vcl::TDevice {
 public:
  explicit TPainterDevice(QPrinter& printer) : FPrinter(printer) {}
  // Owned by the backend though held as a plain pointer: StartJob releases it into here, and
  // FinishJob or AbandonJob takes it back and deletes it.
  QPainter* Painter = nullptr;  // while a job runs
  int Dpi = 600;

  std::string_view Name() const override { return "printer"; }
  int PixelsPerInch() const override { return Dpi; }

  void Line(vcl::TPoint from, vcl::TPoint to, vcl::TColor pen) override {
    // From X 10 to 14 this fills 10 to 13; drawn backwards, from 14 to 10, it fills 11 to 14, so
    // the end is left out either way. A line whose ends coincide gets draw false in the first
    // branch and leaves no dot.
    if (!Painter) return;
    // The rulers draw straight lines: filled as the rows or columns of
    // pixels they cover, the end pixel left out.
    if (from.Y == to.Y)
      Fill(std::min(from.X, to.X + 1), from.Y, std::max(from.X + 1, to.X), from.Y + 1, pen,
           from.X != to.X);
    else if (from.X == to.X)
      Fill(from.X, std::min(from.Y, to.Y + 1), from.X + 1, std::max(from.Y + 1, to.Y), pen, true);
    else {
      Painter->setPen(QPen(ToColor(pen), 0));
      Painter->drawLine(Coordinate(from.X), Coordinate(from.Y), Coordinate(to.X), Coordinate(to.Y));
    }
  }

  void Rectangle(const vcl::TRect& r, std::optional<vcl::TColor> pen,
                 std::optional<vcl::TColor> brush) override {
    if (!Painter || r.Right <= r.Left || r.Bottom <= r.Top) return;
    if (brush) Fill(r.Left, r.Top, r.Right, r.Bottom, *brush, true);
    if (pen) {
      Fill(r.Left, r.Top, r.Right, r.Top + 1, *pen, true);
      Fill(r.Left, r.Bottom - 1, r.Right, r.Bottom, *pen, true);
      Fill(r.Left, r.Top, r.Left + 1, r.Bottom, *pen, true);
      Fill(r.Right - 1, r.Top, r.Right, r.Bottom, *pen, true);
    }
  }

  void Text(vcl::TPoint at, std::string_view text, const vcl::TFontSpec& font,
            std::optional<vcl::TColor> background) override {
    if (!Painter) return;
    const QFont f = ToFont(font);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(f, &FPrinter);
    if (background)
      Fill(at.X, at.Y, at.X + metrics.horizontalAdvance(s), at.Y + metrics.height(), *background,
           true);
    Painter->setFont(f);
    Painter->setPen(ToColor(font.Color));
    // drawText places the baseline, so the ascent is added to the top: a top of 100 with an ascent
    // of 40 gives 140.
    Painter->drawText(QPoint(Coordinate(at.X), Coordinate(at.Y + metrics.ascent())), s);
  }

  // Uses the same font conversion and printer metrics as Text, so the measured extent equals the
  // background box drawn there.
  vcl::TTextExtent MeasureText(const vcl::TFontSpec& font, std::string_view text) override {
    const QFontMetrics metrics(ToFont(font), &FPrinter);
    return {metrics.horizontalAdvance(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
            metrics.height()};
  }

  void Frame3D(const vcl::TRect& rect, vcl::TColor topLeft, vcl::TColor bottomRight,
               std::int64_t width) override {
    if (!Painter || width <= 0) return;
    // Ring k: its top row and left column in topLeft, its right column and
    // bottom row in bottomRight. Rings that miss the page are not drawn, so
    // a huge frame costs no more than the page.
    const QRect page = FPrinter.pageLayout().paintRectPixels(FPrinter.resolution());
    const std::int64_t w = page.width(), h = page.height();
    // Outer rings around the whole page show nothing of theirs.
    const std::int64_t first = std::max<std::int64_t>(
        0, std::min({-rect.Left, -rect.Top, rect.Right - w, rect.Bottom - h}));
    // With a rect reaching 50 dots beyond the page on all four sides, first is 50: there l is 0
    // and r is w - 1, the first ring that can be seen.
    for (std::int64_t k = first; k < width; ++k) {
      const std::int64_t l = rect.Left + k, t = rect.Top + k, r = rect.Right - k - 1,
                         b = rect.Bottom - k - 1;
      if (r < l || b < t) break;
      // A ring beside the page: so are the rings inside it.
      if (l >= w || t >= h || r < 0 || b < 0) break;
      Fill(l, t, r, t + 1, topLeft, true);
      Fill(l, t, l + 1, b, topLeft, true);
      Fill(r, t, r + 1, b + 1, bottomRight, true);
      Fill(l, b, r + 1, b + 1, bottomRight, true);
    }
  }

 private:
  void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
            vcl::TColor color, bool draw) {
    if (!draw || right <= left || bottom <= top) return;
    const int l = Coordinate(left), t = Coordinate(top);
    Painter->fillRect(QRect(l, t, Coordinate(right) - l, Coordinate(bottom) - t), ToColor(color));
  }

  QPrinter& FPrinter;
};

TQtPrintBackend::TQtPrintBackend(QPrinter& printer)
    : FPrinter(printer), FDevice(std::make_shared<TPainterDevice>(printer)) {
  // Copied once, whereas Caps asks the printer at each call: set the resolution before making the
  // backend.
  FDevice->Dpi = printer.resolution();
}

TQtPrintBackend::~TQtPrintBackend() {
  // The device is shared and may outlive the backend, so an open run is aborted and its painter
  // cleared here.
  if (FDevice->Painter) AbandonJob();
}

vcl::TPrinterCaps TQtPrintBackend::Caps() const {
  const int dpi = FPrinter.resolution();
  const QPageLayout layout = FPrinter.pageLayout();
  const QRect pixels = layout.paintRectPixels(dpi);
  const QRectF millimetres = layout.paintRect(QPageLayout::Millimeter);
  vcl::TPrinterCaps caps;
  caps.HorzRes = pixels.width();
  caps.VertRes = pixels.height();
  caps.HorzSize = static_cast<int>(std::lround(millimetres.width()));
  caps.VertSize = static_cast<int>(std::lround(millimetres.height()));
  caps.LogPixelsX = dpi;
  caps.LogPixelsY = dpi;
  return caps;
}

std::shared_ptr<vcl::TDevice> TQtPrintBackend::CanvasDevice() {
  return FDevice;
}

void TQtPrintBackend::StartJob() {
  auto painter = std::make_unique<QPainter>();
  // Until begin succeeds the painter belongs to the local pointer, so a failure deletes it and
  // leaves the device idle.
  if (!painter->begin(&FPrinter)) {
    const QString where =
        FPrinter.outputFileName().isEmpty() ? FPrinter.printerName() : FPrinter.outputFileName();
    throw vcl::EPrinter("the printer cannot start a print run on \"" + where.toStdString() + "\"");
  }
  FDevice->Painter = painter.release();
}

void TQtPrintBackend::FinishJob() {
  std::unique_ptr<QPainter> painter(FDevice->Painter);
  // Cleared before end, so that a failing end raises with the device already idle and the
  // destructor has nothing left to abort.
  FDevice->Painter = nullptr;
  if (painter && !painter->end()) throw vcl::EPrinter("the printer could not finish the print run");
}

void TQtPrintBackend::AbandonJob() {
  std::unique_ptr<QPainter> painter(FDevice->Painter);
  FDevice->Painter = nullptr;
  // Aborted before the painter ends, as end would otherwise complete the run.
  FPrinter.abort();
  if (painter) painter->end();
}

}  // namespace vkrulers::qt::detail
