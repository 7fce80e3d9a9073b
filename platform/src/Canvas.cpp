/*
 * Passes drawing on to the device, with colors resolved to RGB first. Without a device, drawing
 * does nothing and measuring works from the screen's resolution.
 */
#include "vcl/Canvas.h"

#include "vcl/Control.h"
#include "vcl/Screen.h"

namespace vcl {

TCanvas::TCanvas(std::shared_ptr<TDevice> device) : FDevice(std::move(device)) {}

void TCanvas::Rectangle(std::int64_t left, std::int64_t top, std::int64_t right,
                        std::int64_t bottom) {
  if (!FDevice) return;
  std::optional<TColor> pen;
  // A clear pen leaves the optional empty, so the device can tell no pen from a black one; the
  // brush works alike.
  if (FPen.Style() != psClear) pen = ColorToRGB(FPen.Color());
  std::optional<TColor> brush;
  if (FBrush.Style() != bsClear) brush = ColorToRGB(FBrush.Color());
  FDevice->Rectangle(TRect{left, top, right, bottom}, pen, brush);
}

TTextExtent TCanvas::MeasureWithoutDevice(std::string_view text) const {
  return SyntheticTextExtent(FFont.Size(), ScreenPixelsPerInch(), text);
}

void TCanvas::Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight, std::int64_t width) {
  if (FDevice) FDevice->Frame3D(rect, ColorToRGB(topLeft), ColorToRGB(bottomRight), width);
}

int TCanvas::PixelsPerInch() const {
  return FDevice ? FDevice->PixelsPerInch() : ScreenPixelsPerInch();
}

int TCanvas::ScreenPixelsPerInch() const {
  // PaintContext() finds the nearest context set up the parent chain.
  return (FControl ? FControl->PaintContext().Screen() : Screen()).PixelsPerInch();
}

}  // namespace vcl
