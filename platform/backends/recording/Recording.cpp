#include "vcl/backends/Recording.h"

#include <string>
#include <utility>
#include <variant>

#include "vcl/Control.h"
#include "vcl/Screen.h"

namespace vcl::recording {

TRecordingDevice::TRecordingDevice(std::string_view name, TRecordSink* sink,
                                   std::function<int()> pixelsPerInch)
    : FName(name), FSink(sink), FPixelsPerInch(std::move(pixelsPerInch)) {
  if (!FPixelsPerInch) FPixelsPerInch = [] { return Screen().PixelsPerInch(); };
}

TRecordingDevice::TRecordingDevice(std::string_view name, TRecordSink* sink, int pixelsPerInch)
    : FName(name), FSink(sink), FResolution(pixelsPerInch) {}

// The resolution is read once a pass: a label measured in the pass takes it
// as a plain value rather than asking the control's paint context again.
void TRecordingDevice::PassBegins() {
  if (!FPixelsPerInch) return;
  FResolution = FPixelsPerInch();
  ++FPassDepth;
}

void TRecordingDevice::PassEnds() {
  if (FPassDepth > 0) --FPassDepth;
}

void TRecordingDevice::Line(TPoint from, TPoint to, TColor pen) {
  if (!FSink) return;
  TLineRecord& line = *std::get_if<TLineRecord>(&FLine);
  line = TLineRecord{FName, from, to, pen};
  FSink->Record(FLine);
}

void TRecordingDevice::Rectangle(const TRect& rect, std::optional<TColor> pen,
                                 std::optional<TColor> brush) {
  if (FSink) FSink->Record(TRectRecord{FName, rect, pen, brush});
}

void TRecordingDevice::Text(TPoint at, std::string_view text, const TFontSpec& font,
                            std::optional<TColor> background) {
  if (!FSink) return;
  TTextRecord& record = *std::get_if<TTextRecord>(&FText);
  record.Canvas = FName;
  record.At = at;
  // Appended to the kept buffer: cheaper than a general assignment.
  record.Text.clear();
  record.Text.append(text);
  if (record.Font != font.Name) record.Font.assign(font.Name);
  record.Size = font.Size;
  record.Color = font.Color;
  record.Background = background;
  FSink->Record(FText);
}

TTextExtent TRecordingDevice::MeasureText(const TFontSpec& font, std::string_view text) {
  const int pixelsPerInch = PixelsPerInch();
  if (!FMetricsKey || FMetricsKey->first != font.Size || FMetricsKey->second != pixelsPerInch) {
    FMetrics = SyntheticMetrics(font.Size, pixelsPerInch);
    FMetricsKey.emplace(font.Size, pixelsPerInch);
  }
  return SyntheticTextExtent(FMetrics, text);
}

void TRecordingDevice::Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight,
                               std::int64_t width) {
  if (FSink) FSink->Record(TFrameRecord{FName, rect, topLeft, bottomRight, width});
}

std::shared_ptr<TDevice> TRecordingSurface::DeviceFor(const TControl& control) {
  // The control outlives its canvas's device.
  return std::make_shared<TRecordingDevice>(kControlCanvas, FSink, [&control] {
    return control.PaintContext().Screen().PixelsPerInch();
  });
}

TRecordingPrinter::TRecordingPrinter(TRecordSink* sink, TPrinterCaps caps)
    : FSink(sink),
      FCaps(caps),
      // The device asks this printer for its resolution; the printer's canvas,
      // the device's one user, is gone before the backend.
      FDevice(std::make_shared<TRecordingDevice>(kPrinterCanvas, sink, caps.LogPixelsY)) {}

void TRecordingPrinter::SetCaps(const TPrinterCaps& caps) {
  FCaps = caps;
  FDevice->SetPixelsPerInch(FCaps.LogPixelsY);
}

// GCC 12 at -O3 warns that a member of another alternative of the record
// variant may be used uninitialized when a job record is built in place: a
// false positive of its analysis through std::variant.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void TRecordingPrinter::StartJob() {
  if (FSink) FSink->Record(TJobRecord{TJobEvent::Begin});
}

void TRecordingPrinter::FinishJob() {
  if (FSink) FSink->Record(TJobRecord{TJobEvent::End});
}

void TRecordingPrinter::AbandonJob() {
  if (FSink) FSink->Record(TJobRecord{TJobEvent::Abort});
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace vcl::recording
