#include "vcl/Canvas.h"

#include "vcl/Control.h"
#include "vcl/Screen.h"

namespace vcl {

TCanvas::TCanvas(std::shared_ptr<TDevice> device) : FDevice(std::move(device)) {}

void TCanvas::MoveTo(std::int64_t x, std::int64_t y) {
  FPenPos = TPoint{x, y};
}

void TCanvas::LineTo(std::int64_t x, std::int64_t y) {
  const TPoint to{x, y};
  if (FDevice && FPen.Style() == psSolid) FDevice->Line(FPenPos, to, ColorToRGB(FPen.Color()));
  FPenPos = to;
}

void TCanvas::Rectangle(std::int64_t left, std::int64_t top, std::int64_t right,
                        std::int64_t bottom) {
  if (!FDevice) return;
  std::optional<TColor> pen;
  if (FPen.Style() != psClear) pen = ColorToRGB(FPen.Color());
  std::optional<TColor> brush;
  if (FBrush.Style() != bsClear) brush = ColorToRGB(FBrush.Color());
  FDevice->Rectangle(TRect{left, top, right, bottom}, pen, brush);
}

void TCanvas::TextOut(std::int64_t x, std::int64_t y, std::string_view text) {
  if (!FDevice) return;
  std::optional<TColor> background;
  if (FBrush.Style() == bsSolid) background = ColorToRGB(FBrush.Color());
  FDevice->Text(TPoint{x, y}, text, FontSpec(), background);
}

std::int64_t TCanvas::TextWidth(std::string_view text) {
  return TextExtent(text).Width;
}

std::int64_t TCanvas::TextHeight(std::string_view text) {
  return TextExtent(text).Height;
}

TTextExtent TCanvas::TextExtent(std::string_view text) {
  if (FDevice) return FDevice->MeasureText(FontSpec(), text);
  return SyntheticTextExtent(FFont.Size(), ScreenPixelsPerInch(), text);
}

void TCanvas::Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight, std::int64_t width) {
  if (FDevice) FDevice->Frame3D(rect, ColorToRGB(topLeft), ColorToRGB(bottomRight), width);
}

int TCanvas::PixelsPerInch() const {
  return FDevice ? FDevice->PixelsPerInch() : ScreenPixelsPerInch();
}

int TCanvas::ScreenPixelsPerInch() const {
  return (FControl ? FControl->PaintContext().Screen() : Screen()).PixelsPerInch();
}

TFontSpec TCanvas::FontSpec() const {
  return TFontSpec{FFont.Name(), FFont.Size(), ColorToRGB(FFont.Color())};
}

}  // namespace vcl
