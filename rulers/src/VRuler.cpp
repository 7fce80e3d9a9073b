#include <optional>
#include <string>

#include "RulerCommon.h"
#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"
#include "vcl/Printer.h"
#include "vcl/WinControl.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers {

using vcl::AddChecked;
using vcl::Round;
using vcl::SubChecked;

namespace {

// Writes the label of the tick the pen stands on at x: centred on the tick by
// `centredHeight` when given, which must then lie inside both ends, or with its
// top twice the font's point size above it, which must lie below the top end.
void WriteLabel(vcl::TCanvas& dc, const std::string& text, std::int64_t x,
                std::optional<std::int64_t> centredHeight, double deviceScale, std::int64_t offsetY,
                double bottomEnd) {
  const std::int64_t penY = dc.PenPos().Y;
  if (centredHeight) {
    const std::int64_t h = *centredHeight;
    const std::int64_t y = SubChecked(penY, h / 2);
    if (y > offsetY && detail::Below(AddChecked(y, h), bottomEnd)) dc.TextOut(x, y, text);
  } else {
    const std::int64_t y = SubChecked(penY, Round(dc.Font().Size() * deviceScale * 2.0));
    if (y > offsetY) dc.TextOut(x, y, text);
  }
}

}  // namespace

TVRuler::TVRuler(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  auto* window = dynamic_cast<vcl::TWinControl*>(AOwner);
  if (window) SetParent(window);
  FDrawCanvas = &Canvas();
  FShowBorder = true;
  FInchDivisions = 8;
  if (window) SetColor(window->Color());
  FBevelColor = Color();
  FAutoColor = true;
  // Only the maximum differs from the zeroed fields: this is the one paint of construction.
  SetYMin(0);
  SetYMax(100);
  SetYDiv(0);
  SetHeight(200);
  SetWidth(33);
  SetDecimals(0);
  FAutoDecimals = true;
  Font().SetName("arial");
  Font().SetSize(6);
  Font().SetColor(ProperColor(Color()));
  FBottomToTop = true;
  FDivisionPlacement = dpLeft;
  FLengthUnits = luCustom;
  FTicColor = ProperColor(Color());
  FLabelFormat = lfFixed;
  FAutoLabelFormat = false;
  FBevelInner = vcl::bvNone;
  FBevelOuter = vcl::bvRaised;
  FBevelWidth = 1;
  FDecimals = 0;
}

std::span<const vcl::TPropInfo> TVRuler::Properties() {
  using C = TVRuler;
  static const auto table =
      detail::TAxisProperties<C, &C::YMin, &C::SetYMin, &C::YMax, &C::SetYMax, &C::YDiv,
                              &C::SetYDiv, &C::BottomToTop, &C::SetBottomToTop,
                              &C::DivisionPlacement, &C::SetDivisionPlacement>{
          "YMin", "YMax", "YDiv", "BottomToTop", TVRDivisionPlacementInfo, dpLeft, 200, 33}
          .Table();
  return table;
}

void TVRuler::SetDecimals(std::uint8_t value) {
  if (value == FDecimals) return;
  FAutoDecimals = false;
  FDecimals = value;
  if (Visible()) Paint();
}

void TVRuler::SetYMin(double value) {
  if (detail::StoreReal(FYMin, value) && Visible()) Paint();
}

void TVRuler::SetYMax(double value) {
  if (detail::StoreReal(FYMax, value) && Visible()) Paint();
}

void TVRuler::SetYDiv(double value) {
  if (detail::StoreReal(FYDiv, value) && Visible()) Paint();
}

void TVRuler::SetBottomToTop(bool value) {
  if (detail::Store(FBottomToTop, value) && Visible()) Paint();
}

void TVRuler::SetBorderBoolean(bool value) {
  if (detail::Store(FShowBorder, value) && Visible()) Paint();
}

void TVRuler::SetDivisionPlacement(TVRDivisionPlacement value) {
  if (detail::Store(FDivisionPlacement, value) && Visible()) Paint();
}

void TVRuler::SetLengthUnits(TLengthUnits value) {
  if (detail::Store(FLengthUnits, value) && Visible()) Paint();
}

void TVRuler::SetTicColor(TColor value) {
  if (value == FTicColor) return;
  SetAutoColor(false);
  FTicColor = value;
  if (Visible()) Paint();
}

void TVRuler::SetAutoColor(bool value) {
  if (detail::Store(FAutoColor, value) && Visible()) Paint();
}

void TVRuler::SetBevelInner(TBevelCut value) {
  if (detail::Store(FBevelInner, value)) Paint();
}

void TVRuler::SetBevelOuter(TBevelCut value) {
  if (detail::Store(FBevelOuter, value)) Paint();
}

void TVRuler::SetBevelWidth(std::int32_t value) {
  if (detail::Store(FBevelWidth, value)) Paint();
}

void TVRuler::SetBevelColor(TColor value) {
  if (value == FBevelColor) return;
  FAutoColor = false;
  FBevelColor = value;
  Paint();
}

void TVRuler::SetAutoDecimals(bool value) {
  if (detail::Store(FAutoDecimals, value)) Paint();
}

void TVRuler::SetInchDivisions(std::int32_t value) {
  if (detail::Store(FInchDivisions, value)) Paint();
}

void TVRuler::SetLabelFormat(TLabelFormat value) {
  if (detail::Store(FLabelFormat, value)) Paint();
}

void TVRuler::SetAutoLabelFormat(bool value) {
  if (detail::Store(FAutoLabelFormat, value)) Paint();
}

std::string TVRuler::DoubleToString(double value) {
  return detail::LabelText(value, FYMin, FYMax, FDecimals, FAutoLabelFormat, FLabelFormat);
}

int TVRuler::SetProperDecimals() const {
  return detail::ProperDecimals(FYMin, FYMax, FYDiv);
}

TColor TVRuler::ProperColor(TColor color) const {
  return detail::ContrastColor(color);
}

TColor TVRuler::HighLightColor(TColor color) const {
  return detail::LighterShade(color);
}

TColor TVRuler::ShadowColor(TColor color) const {
  return detail::DarkerShade(color);
}

void TVRuler::SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width) {
  detail::DrawBevel(*this, inner, outer, width, FBevelColor);
}

void TVRuler::Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc) {
  detail::PrintRuler(*this, FDrawCanvas, FPrintOffsetX, FPrintOffsetY, vcl::VERTSIZE, vcl::VERTRES,
                     XOffset, YOffset, DoBeginDoc, DoEndDoc);
}

double TVRuler::MapValue(double value, double span) const {
  // No guard here: a value that cannot be mapped ends the pass with the error.
  const std::int64_t offset = detail::MapOffset(value, FYMin, Height(), span);
  return static_cast<double>(FBottomToTop ? SubChecked(Height(), offset) : offset);
}

void TVRuler::Paint() {
  TPaintPass pass(*this);
  detail::ApplyAutoColors(*this, FAutoColor, FTicColor, FBevelColor);
  if (FAutoDecimals) FDecimals = detail::DecimalsField(SetProperDecimals());
  const detail::TDeviceChoice device =
      detail::ChooseDevice(FDrawCanvas, FPrintOffsetX, FPrintOffsetY);
  const detail::TCustomScale scale = detail::SettleCustomScale(FYMin, FYMax, FYDiv, true);
  double tickPos = 0;
  if (scale.Drawn) tickPos = MapValue(scale.FirstTickValue, scale.ValueSpan);
  detail::SetUpCanvas(*FDrawCanvas, *this, FShowBorder, FTicColor, device.DeviceScale,
                      FPrintOffsetX, FPrintOffsetY);
  if (FLengthUnits == luActualInches || FLengthUnits == luActualMM)
    PaintLengthScale(device, scale.FirstTickValue);
  else if (scale.Drawn)
    PaintCustomScale(device, scale, tickPos);
  SetBevel(FBevelInner, FBevelOuter, FBevelWidth);
}

void TVRuler::PaintCustomScale(const detail::TDeviceChoice& device,
                               const detail::TCustomScale& scale, double tickPos) {
  vcl::TCanvas& dc = *FDrawCanvas;
  const double ds = device.DeviceScale;
  const std::int64_t offsetX = FPrintOffsetX;
  const std::int64_t offsetY = FPrintOffsetY;
  const std::int64_t w5 = Width() / 5;
  const std::int64_t right = Round(static_cast<double>(ClientRect().Right) * ds);
  const std::int64_t middle = Round(Width() * ds) / 2;
  const double bottomEnd = Height() * ds + static_cast<double>(offsetY);
  double tickValue = scale.FirstTickValue;
  for (std::int32_t tickIndex = 0; tickValue <= FYMax; ++tickIndex) {
    if (tickIndex == kMaxCustomTicksPerPass) break;
    const bool even = tickIndex % 2 == 0;
    const std::int64_t multiplier = 2 + even + (tickIndex % 10 == 0);
    const std::int64_t y = detail::Place(ds, tickPos, offsetY);
    const double length = static_cast<double>(multiplier * w5);
    switch (FDivisionPlacement) {
      case dpLeft:
        dc.MoveTo(SubChecked(AddChecked(Round(ds), offsetX), FShowBorder ? 0 : 1), y);
        dc.LineTo(detail::Place(ds, length, offsetX), y);
        break;
      case dpRight: {
        const std::int64_t x0 = AddChecked(right, offsetX);
        dc.MoveTo(x0, y);
        dc.LineTo(SubChecked(x0, Round(length * ds)), y);
        break;
      }
      case dpVMiddle: {
        const std::int64_t l = Round(length * ds);
        detail::MiddleTick(dc, false, y, AddChecked(offsetX, middle - l / 2), l, even);
        break;
      }
    }
    dc.Brush().SetStyle(vcl::bsClear);
    if (even && tickIndex > 0) {
      const std::string text = DoubleToString(tickValue);
      const std::int64_t lx = SubChecked(AddChecked(middle, offsetX), dc.TextWidth(text) / 2);
      std::optional<std::int64_t> centredHeight;
      if (FDivisionPlacement == dpVMiddle) centredHeight = dc.TextHeight(text);
      WriteLabel(dc, text, lx, centredHeight, ds, offsetY, bottomEnd);
    }
    dc.Brush().SetStyle(vcl::bsSolid);
    tickValue += scale.DivisionStep;
    tickPos = MapValue(tickValue, scale.ValueSpan);
  }
}

void TVRuler::PaintLengthScale(const detail::TDeviceChoice& device, double firstTickValue) {
  const bool inches = FLengthUnits == luActualInches;
  const double spacing =
      detail::LengthTickSpacing(FLengthUnits, device.PixelsPerInch, FInchDivisions);
  if (spacing == 0) return;
  vcl::TCanvas& dc = *FDrawCanvas;
  const double ds = device.DeviceScale;
  const std::int64_t offsetX = FPrintOffsetX;
  const std::int64_t offsetY = FPrintOffsetY;
  const double length = Height() * ds;
  const double bottomEnd = length + static_cast<double>(offsetY);
  const std::int64_t u = Round(Width() * ds / (inches ? 10 : 4));
  const std::int64_t rt = Round(static_cast<double>(ClientRect().Right) * ds);
  const std::int64_t middle = Round(Width() * ds) / 2;
  double tickPos = FBottomToTop ? length : 0.0;
  for (std::int32_t tickIndex = 0; FBottomToTop ? tickPos > 0 : length > tickPos; ++tickIndex) {
    if (tickIndex == kMaxTicksPerPass) break;
    const std::int64_t weight =
        inches ? detail::InchTickWeight(tickIndex) : detail::MillimetreTickWeight(tickIndex);
    // Where a label may stand: whole inches or whole centimetres, the first tick included.
    const bool whole = inches ? tickIndex % FInchDivisions == 0 : tickIndex % 2 == 0;
    const std::int64_t y = AddChecked(Round(tickPos), offsetY);
    const std::int64_t l = vcl::MulChecked(u, weight);
    switch (FDivisionPlacement) {
      case dpLeft:
        dc.MoveTo(offsetX, y);
        dc.LineTo(AddChecked(offsetX, l), y);
        break;
      case dpRight:
        dc.MoveTo(AddChecked(offsetX, rt), y);
        dc.LineTo(SubChecked(AddChecked(offsetX, rt), l), y);
        break;
      case dpVMiddle: {
        detail::MiddleTick(dc, false, y, AddChecked(offsetX, middle - l / 2), l, whole);
        break;
      }
    }
    dc.Brush().SetStyle(vcl::bsClear);
    if (whole && tickIndex > 0) {
      const std::string text = vcl::IntToStr(inches ? tickIndex / FInchDivisions : tickIndex / 2);
      const std::int64_t xl = AddChecked(SubChecked(rt, dc.TextWidth(text)) / 2, offsetX);
      std::optional<std::int64_t> centredHeight;
      // Measured on the control's own canvas, also while printing.
      if (FDivisionPlacement == dpVMiddle)
        centredHeight = Canvas().TextHeight(DoubleToString(firstTickValue));
      WriteLabel(dc, text, xl, centredHeight, ds, offsetY, bottomEnd);
    }
    dc.Brush().SetStyle(vcl::bsSolid);
    tickPos = FBottomToTop ? tickPos - spacing : tickPos + spacing;
  }
}

}  // namespace vkrulers
