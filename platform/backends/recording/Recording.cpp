#include "vcl/backends/Recording.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "vcl/Control.h"
#include "vcl/Screen.h"

namespace vcl::recording {

namespace {

// The longest text the device measures itself before the general count.
constexpr std::size_t kShortText = 16;

// Whether a text of at most kShortText bytes is all ASCII: from two loads
// that overlap, a word or half a word each, so that a label of 13 digits
// costs what a label of two does.
bool ShortAscii(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    return ((head | tail) & 0x8080808080808080u) == 0;
  }
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    return ((head | tail) & 0x80808080u) == 0;
  }
  unsigned bits = 0;
  for (std::size_t i = 0; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  return bits < 0x80;
}

}  // namespace

TRecordingDevice::TRecordingDevice(std::string_view name, TRecordSink* sink,
                                   std::function<int()> pixelsPerInch)
    : FName(name), FSink(sink), FPixelsPerInch(std::move(pixelsPerInch)) {
  if (!FPixelsPerInch) FPixelsPerInch = [] { return Screen().PixelsPerInch(); };
  NameRecords();
}

TRecordingDevice::TRecordingDevice(std::string_view name, TRecordSink* sink, int pixelsPerInch)
    : FName(name), FSink(sink), FResolution(pixelsPerInch) {
  NameRecords();
}

// The kept records carry the canvas's name from the start: an operation
// fills in only what it draws.
void TRecordingDevice::NameRecords() {
  std::get_if<TLineRecord>(&FLine)->Canvas = FName;
  std::get_if<TTextRecord>(&FText)->Canvas = FName;
  std::get_if<TRectRecord>(&FRect)->Canvas = FName;
  std::get_if<TFrameRecord>(&FFrame)->Canvas = FName;
}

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
  line.From = from;
  line.To = to;
  line.Pen = pen;
  FSink->Record(FLine);
}

void TRecordingDevice::Rectangle(const TRect& rect, std::optional<TColor> pen,
                                 std::optional<TColor> brush) {
  if (!FSink) return;
  TRectRecord& record = *std::get_if<TRectRecord>(&FRect);
  record.Rect = rect;
  record.Pen = pen;
  record.Brush = brush;
  FSink->Record(FRect);
}

void TRecordingDevice::Text(TPoint at, std::string_view text, const TFontSpec& font,
                            std::optional<TColor> background) {
  if (!FSink) return;
  TTextRecord& record = *std::get_if<TTextRecord>(&FText);
  record.At = at;
  // Appended to the kept buffer: cheaper than a general assignment.
  record.Text.clear();
  record.Text.append(text);
  // The name is compared only when the font may have changed since the last text.
  if (font.Version == 0 || font.Version != FTextFontVersion) {
    if (record.Font != font.Name) record.Font.assign(font.Name);
    FTextFontVersion = font.Version;
  }
  record.Size = font.Size;
  record.Color = font.Color;
  record.Background = background;
  FSink->Record(FText);
}

// A label is a few ASCII characters as a rule, one character a byte, and is
// measured in a pass with the metrics of the label before: that case takes
// no call; any other goes the whole way.
TTextExtent TRecordingDevice::MeasureText(const TFontSpec& font, std::string_view text) {
  if ((FPassDepth > 0 || !FPixelsPerInch) && FMetricsKey && FMetricsKey->first == font.Size &&
      FMetricsKey->second == FResolution && text.size() <= kShortText) {
    if (ShortAscii(text)) {
      std::int64_t width;
      if (!__builtin_mul_overflow(static_cast<std::int64_t>(text.size()), FMetrics.CharWidth,
                                  &width))
        return TTextExtent{width, FMetrics.Height};
    }
  }
  return MeasureAnyText(font, text);
}

TTextExtent TRecordingDevice::MeasureAnyText(const TFontSpec& font, std::string_view text) {
  const int pixelsPerInch = PixelsPerInch();
  if (!FMetricsKey || FMetricsKey->first != font.Size || FMetricsKey->second != pixelsPerInch) {
    FMetrics = SyntheticMetrics(font.Size, pixelsPerInch);
    FMetricsKey.emplace(font.Size, pixelsPerInch);
  }
  return SyntheticTextExtent(FMetrics, text);
}

void TRecordingDevice::Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight,
                               std::int64_t width) {
  if (!FSink) return;
  TFrameRecord& record = *std::get_if<TFrameRecord>(&FFrame);
  record.Rect = rect;
  record.TopLeft = topLeft;
  record.BottomRight = bottomRight;
  record.Width = width;
  FSink->Record(FFrame);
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
