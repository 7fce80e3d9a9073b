// Devices that draw nothing and count what a paint pass asks of them, for the
// checks that hold a pass to its documented bounds: a surface for controls and
// a printer whose capabilities can be anything a driver might report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "vcl/Control.h"
#include "vcl/Device.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vcl/Surface.h"

namespace vkfuzz {

struct TDeviceCounts {
  std::int64_t Drawings = 0;      // lines, rectangles, texts and frames
  std::int64_t Lines = 0;         // of those, the lines
  std::int64_t Measurements = 0;  // text measurements
  std::int64_t JobEvents = 0;     // print jobs started, finished or abandoned
  std::size_t LongestText = 0;    // bytes of the longest text drawn

  std::int64_t Calls() const { return Drawings + Measurements; }
};

// Counts every operation into `counts`; measures with the synthetic metrics.
class TCountingDevice : public vcl::TDevice {
 public:
  TCountingDevice(std::string_view name, TDeviceCounts& counts, std::function<int()> pixelsPerInch)
      : FName(name), FCounts(counts), FPixelsPerInch(std::move(pixelsPerInch)) {}

  std::string_view Name() const override { return FName; }
  int PixelsPerInch() const override { return FPixelsPerInch(); }
  void Line(vcl::TPoint, vcl::TPoint, vcl::TColor) override {
    ++FCounts.Drawings;
    ++FCounts.Lines;
  }
  void Rectangle(const vcl::TRect&, std::optional<vcl::TColor>,
                 std::optional<vcl::TColor>) override {
    ++FCounts.Drawings;
  }
  void Text(vcl::TPoint, std::string_view text, const vcl::TFontSpec&,
            std::optional<vcl::TColor>) override {
    ++FCounts.Drawings;
    if (text.size() > FCounts.LongestText) FCounts.LongestText = text.size();
  }
  vcl::TTextExtent MeasureText(const vcl::TFontSpec& font, std::string_view text) override {
    ++FCounts.Measurements;
    return vcl::SyntheticTextExtent(font.Size, PixelsPerInch(), text);
  }
  void Frame3D(const vcl::TRect&, vcl::TColor, vcl::TColor, std::int64_t) override {
    ++FCounts.Drawings;
  }

 private:
  std::string_view FName;
  TDeviceCounts& FCounts;
  std::function<int()> FPixelsPerInch;
};

// Hands every control a counting device at the resolution of its paint context's screen.
class TCountingSurface : public vcl::TSurface {
 public:
  explicit TCountingSurface(TDeviceCounts& counts) : FCounts(counts) {}
  std::shared_ptr<vcl::TDevice> DeviceFor(const vcl::TControl& control) override {
    return std::make_shared<TCountingDevice>(
        "control", FCounts, [&control] { return control.PaintContext().Screen().PixelsPerInch(); });
  }

 private:
  TDeviceCounts& FCounts;
};

// A printer with the given capabilities whose canvas and jobs count.
class TCountingPrinter : public vcl::TPrintBackend {
 public:
  TCountingPrinter(TDeviceCounts& counts, vcl::TPrinterCaps caps)
      : FCounts(counts),
        FCaps(caps),
        FDevice(std::make_shared<TCountingDevice>("printer", counts,
                                                  [this] { return FCaps.LogPixelsY; })) {}
  TCountingPrinter(const TCountingPrinter&) = delete;
  TCountingPrinter& operator=(const TCountingPrinter&) = delete;

  vcl::TPrinterCaps Caps() const override { return FCaps; }
  std::shared_ptr<vcl::TDevice> CanvasDevice() override { return FDevice; }
  void StartJob() override { ++FCounts.JobEvents; }
  void FinishJob() override { ++FCounts.JobEvents; }
  void AbandonJob() override { ++FCounts.JobEvents; }

 private:
  TDeviceCounts& FCounts;
  vcl::TPrinterCaps FCaps;
  std::shared_ptr<TCountingDevice> FDevice;
};

}  // namespace vkfuzz
