// The recording backend: devices that draw nothing and record every operation
// as a value, with the synthetic font metrics, so that a drawing can be
// predicted exactly and compared record for record.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vcl/Export.h"
#include "vcl/Printer.h"
#include "vcl/Surface.h"

namespace vcl::recording {

struct TLineRecord {
  std::string_view Canvas;
  TPoint From, To;
  TColor Pen;
  friend bool operator==(const TLineRecord&, const TLineRecord&) = default;
};
struct TRectRecord {
  std::string_view Canvas;
  TRect Rect;
  std::optional<TColor> Pen, Brush;
  friend bool operator==(const TRectRecord&, const TRectRecord&) = default;
};
struct TTextRecord {
  std::string_view Canvas;
  TPoint At;
  std::string Text;
  std::string Font;
  int Size;
  TColor Color;
  std::optional<TColor> Background;
  friend bool operator==(const TTextRecord&, const TTextRecord&) = default;
};
struct TFrameRecord {
  std::string_view Canvas;
  TRect Rect;
  TColor TopLeft, BottomRight;
  std::int64_t Width;
  friend bool operator==(const TFrameRecord&, const TFrameRecord&) = default;
};
enum class TJobEvent : std::uint8_t { Begin, End, Abort };
struct TJobRecord {
  TJobEvent Event;
  friend bool operator==(const TJobRecord&, const TJobRecord&) = default;
};

using TRecord = std::variant<TLineRecord, TRectRecord, TTextRecord, TFrameRecord, TJobRecord>;

class VCL_API TRecordSink {
 public:
  virtual ~TRecordSink() = default;
  virtual void Record(const TRecord& record) = 0;
};

// A sink that keeps the records in order.
class VCL_API TRecordLog : public TRecordSink {
 public:
  // Never inline: a device's call to its sink would otherwise carry this
  // body as a guess at the sink, and every operation the cost of the guess.
  [[gnu::noinline]] void Record(const TRecord& record) override { Records.push_back(record); }
  void Clear() { Records.clear(); }
  std::vector<TRecord> Records;
};

// Canvas names of the records.
inline constexpr std::string_view kControlCanvas = "control";
inline constexpr std::string_view kPrinterCanvas = "printer";

class VCL_API TRecordingDevice : public TDevice {
 public:
  // `pixelsPerInch` is asked at every text measurement outside a paint pass,
  // and once at the start of each pass.
  TRecordingDevice(std::string_view name, TRecordSink* sink, std::function<int()> pixelsPerInch);
  // A device at a fixed resolution, until SetPixelsPerInch changes it.
  TRecordingDevice(std::string_view name, TRecordSink* sink, int pixelsPerInch);

  std::string_view Name() const override { return FName; }
  int PixelsPerInch() const override {
    return FPassDepth > 0 || !FPixelsPerInch ? FResolution : FPixelsPerInch();
  }
  // For a device at a fixed resolution.
  void SetPixelsPerInch(int pixelsPerInch) { FResolution = pixelsPerInch; }
  void PassBegins() override;
  void PassEnds() override;
  void Line(TPoint from, TPoint to, TColor pen) override;
  void Rectangle(const TRect& rect, std::optional<TColor> pen,
                 std::optional<TColor> brush) override;
  void Text(TPoint at, std::string_view text, const TFontSpec& font,
            std::optional<TColor> background) override;
  TTextExtent MeasureText(const TFontSpec& font, std::string_view text) override;
  void Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight, std::int64_t width) override;

 private:
  void NameRecords();
  TTextExtent MeasureAnyText(const TFontSpec& font, std::string_view text);

  std::string_view FName;
  TRecordSink* FSink;
  std::function<int()> FPixelsPerInch;
  // The fixed resolution, or the one read at the start of the current pass.
  int FResolution = 0;
  int FPassDepth = 0;
  // The metrics of the last font size and resolution measured at.
  std::optional<std::pair<int, int>> FMetricsKey;
  TSyntheticMetrics FMetrics;
  // The records handed to the sink, one of each kind, filled again for
  // every operation: a label's strings go into buffers kept from the one
  // before instead of being built and freed with each record.
  TRecord FLine{std::in_place_type<TLineRecord>};
  TRecord FRect{std::in_place_type<TRectRecord>};
  TRecord FText{std::in_place_type<TTextRecord>};
  TRecord FFrame{std::in_place_type<TFrameRecord>};
  // The font version the text record's font name was last set from (0: none).
  std::uint64_t FTextFontVersion = 0;
};

// Hands every control a recording device named "control" at the resolution of
// the screen of the control's paint context.
class VCL_API TRecordingSurface : public TSurface {
 public:
  explicit TRecordingSurface(TRecordSink* sink) : FSink(sink) {}
  std::shared_ptr<TDevice> DeviceFor(const TControl& control) override;

 private:
  TRecordSink* FSink;
};

// A printer that records its canvas ("printer", at LOGPIXELSY) and its jobs.
class VCL_API TRecordingPrinter : public TPrintBackend {
 public:
  explicit TRecordingPrinter(TRecordSink* sink, TPrinterCaps caps = {});
  // Not copied: the canvas device is this very printer's.
  TRecordingPrinter(const TRecordingPrinter&) = delete;
  TRecordingPrinter& operator=(const TRecordingPrinter&) = delete;

  TPrinterCaps Caps() const override { return FCaps; }
  void SetCaps(const TPrinterCaps& caps);
  std::shared_ptr<TDevice> CanvasDevice() override { return FDevice; }
  void StartJob() override;
  void FinishJob() override;
  void AbandonJob() override;

 private:
  TRecordSink* FSink;
  TPrinterCaps FCaps;
  std::shared_ptr<TRecordingDevice> FDevice;
};

}  // namespace vcl::recording
