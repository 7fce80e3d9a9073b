/*
 * Sends each drawing call to the recorder first and then, with the same arguments, to the wrapped
 * device, which alone answers text measurements.
 */
#include "TeeDevice.h"

namespace vkbench {

// `inner` must not be null. FInner has to stay declared before FRecorder, which reads the name
// through it once `inner` is moved from.
TTeeDevice::TTeeDevice(std::shared_ptr<vcl::TDevice> inner, vcl::recording::TRecordSink* sink)
    : FInner(std::move(inner)), FRecorder(FInner->Name(), sink, nullptr) {}

void TTeeDevice::Line(vcl::TPoint from, vcl::TPoint to, vcl::TColor pen) {
  FRecorder.Line(from, to, pen);
  FInner->Line(from, to, pen);
}

void TTeeDevice::Rectangle(const vcl::TRect& rect, std::optional<vcl::TColor> pen,
                           std::optional<vcl::TColor> brush) {
  FRecorder.Rectangle(rect, pen, brush);
  FInner->Rectangle(rect, pen, brush);
}

void TTeeDevice::Text(vcl::TPoint at, std::string_view text, const vcl::TFontSpec& font,
                      std::optional<vcl::TColor> background) {
  FRecorder.Text(at, text, font, background);
  FInner->Text(at, text, font, background);
}

vcl::TTextExtent TTeeDevice::MeasureText(const vcl::TFontSpec& font, std::string_view text) {
  return FInner->MeasureText(font, text);
}

// Passed on whole, so lines the inner device may split the frame into are not recorded again.
void TTeeDevice::Frame3D(const vcl::TRect& rect, vcl::TColor topLeft, vcl::TColor bottomRight,
                         std::int64_t width) {
  FRecorder.Frame3D(rect, topLeft, bottomRight, width);
  FInner->Frame3D(rect, topLeft, bottomRight, width);
}

}  // namespace vkbench
