// A device that records every operation reaching another device and passes
// it on, so that a Cairo pass can be written down exactly as Cairo drew it
// (label places come from Cairo's text metrics, not the synthetic ones).
#pragma once

#include <memory>

#include "vcl/Device.h"
#include "vcl/backends/Recording.h"

namespace vkbench {

class TTeeDevice : public vcl::TDevice {
 public:
  // Records under the name of `inner` into `sink`.
  TTeeDevice(std::shared_ptr<vcl::TDevice> inner, vcl::recording::TRecordSink* sink);

  std::string_view Name() const override { return FInner->Name(); }
  int PixelsPerInch() const override { return FInner->PixelsPerInch(); }
  void Line(vcl::TPoint from, vcl::TPoint to, vcl::TColor pen) override;
  void Rectangle(const vcl::TRect& rect, std::optional<vcl::TColor> pen,
                 std::optional<vcl::TColor> brush) override;
  void Text(vcl::TPoint at, std::string_view text, const vcl::TFontSpec& font,
            std::optional<vcl::TColor> background) override;
  vcl::TTextExtent MeasureText(const vcl::TFontSpec& font, std::string_view text) override;
  void Frame3D(const vcl::TRect& rect, vcl::TColor topLeft, vcl::TColor bottomRight,
               std::int64_t width) override;

 private:
  std::shared_ptr<vcl::TDevice> FInner;
  vcl::recording::TRecordingDevice FRecorder;
};

}  // namespace vkbench
