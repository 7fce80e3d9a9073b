// A canvas: pen, brush, font and pen position over a drawing device.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "vcl/Brush.h"
#include "vcl/Device.h"
#include "vcl/Export.h"
#include "vcl/Font.h"
#include "vcl/Geometry.h"
#include "vcl/Pen.h"

namespace vcl {

class TControl;

class VCL_API TCanvas {
 public:
  // A canvas with the font of a new control, a solid black pen, a solid white
  // brush and its pen at (0, 0). Without a device it draws nothing and measures
  // text with the synthetic metrics at the screen's resolution: the screen of
  // its control's paint context, or the application's.
  explicit TCanvas(std::shared_ptr<TDevice> device = nullptr);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font) { FFont.Assign(font); }
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }

  // Inline, like the text calls below: a pass moves, draws and measures once
  // for every tick and label, and the call itself cost as much as its work.
  void MoveTo(std::int64_t x, std::int64_t y) { FPenPos = TPoint{x, y}; }
  void LineTo(std::int64_t x, std::int64_t y) {
    const TPoint to{x, y};
    if (FDevice && FPen.Style() == psSolid) FDevice->Line(FPenPos, to, ColorToRGB(FPen.Color()));
    FPenPos = to;
  }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { FPenPos = p; }
  void Rectangle(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void TextOut(std::int64_t x, std::int64_t y, std::string_view text) {
    if (!FDevice) return;
    std::optional<TColor> background;
    if (FBrush.Style() == bsSolid) background = ColorToRGB(FBrush.Color());
    FDevice->Text(TPoint{x, y}, text, FontSpec(), background);
  }
  std::int64_t TextWidth(std::string_view text) { return TextExtent(text).Width; }
  std::int64_t TextHeight(std::string_view text) { return TextExtent(text).Height; }
  TTextExtent TextExtent(std::string_view text) {
    if (FDevice) return FDevice->MeasureText(FontSpec(), text);
    return MeasureWithoutDevice(text);
  }
  // The bevel primitive; see Frame3D in vcl/Bevel.h.
  void Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight, std::int64_t width);

  TDevice* Device() const { return FDevice.get(); }
  const std::shared_ptr<TDevice>& SharedDevice() const { return FDevice; }
  void SetDevice(std::shared_ptr<TDevice> device) { FDevice = std::move(device); }
  int PixelsPerInch() const;
  // The control whose canvas this is (it outlives the canvas), or none.
  void SetControl(const TControl* control) { FControl = control; }

 private:
  int ScreenPixelsPerInch() const;
  // The spec of the font as it is, made again only when the font's version
  // is not the one it was made from.
  const TFontSpec& FontSpec() const {
    if (FFontSpec.Version != FFont.Version())
      FFontSpec = TFontSpec{FFont.Name(), FFont.Size(), ColorToRGB(FFont.Color()), FFont.Version()};
    return FFontSpec;
  }
  // A canvas without a device measures with the synthetic metrics.
  TTextExtent MeasureWithoutDevice(std::string_view text) const;

  std::shared_ptr<TDevice> FDevice;
  const TControl* FControl = nullptr;
  TFont FFont;
  mutable TFontSpec FFontSpec;  // of no version at first: made at the first text
  TPen FPen;
  TBrush FBrush;
  TPoint FPenPos;
};

}  // namespace vcl
