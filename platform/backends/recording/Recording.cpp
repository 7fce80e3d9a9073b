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

// Each record is built in place in the variant the sink receives, its strings
// written once. The fields are filled one by one: clang 14 cannot build an
// aggregate from parentheses, which emplacing with them as arguments needs.
void TRecordingDevice::Line(TPoint from, TPoint to, TColor pen) {
  if (!FSink) return;
  TRecord record(std::in_place_type<TLineRecord>);
  auto& line = std::get<TLineRecord>(record);
  line.Canvas = FName;
  line.From = from;
  line.To = to;
  line.Pen = pen;
  FSink->Record(record);
}

void TRecordingDevice::Rectangle(const TRect& rect, std::optional<TColor> pen,
                                 std::optional<TColor> brush) {
  if (FSink) FSink->Record(TRectRecord{FName, rect, pen, brush});
}

void TRecordingDevice::Text(TPoint at, std::string_view text, const TFontSpec& font,
                            std::optional<TColor> background) {
  if (!FSink) return;
  TRecord record(std::in_place_type<TTextRecord>);
  auto& entry = std::get<TTextRecord>(record);
  entry.Canvas = FName;
  entry.At = at;
  entry.Text.assign(text);
  entry.Font.assign(font.Name);
  entry.Size = font.Size;
  entry.Color = font.Color;
  entry.Background = background;
  FSink->Record(record);
}

TTextExtent TRecordingDevice::MeasureText(const TFontSpec& font, std::string_view text) {
  return SyntheticTextExtent(font.Size, PixelsPerInch(), text);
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
      FDevice(std::make_shared<TRecordingDevice>(kPrinterCanvas, sink,
                                                 [this] { return FCaps.LogPixelsY; })) {}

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
