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

// Writes the label of the tick the pen stands on at height y: centred on the
// tick, or `gap` pixels right of it. It must end left of `rightEnd`; a centred
// label (and, with `testLeft`, a label beside its tick) must also pass the left
// end, its left edge taken one text width back from the tick or from x.
void WriteLabel(vcl::TCanvas& dc, const std::string& text, std::int64_t y, bool centred,
                std::int64_t gap, bool testLeft, double rightEnd, std::int64_t offsetX) {
  const std::int64_t w = dc.TextWidth(text);
  const std::int64_t penX = dc.PenPos().X;
  const std::int64_t x = centred ? SubChecked(penX, w / 2) : AddChecked(penX, gap);
  if (!detail::Below(AddChecked(x, w), rightEnd)) return;
  if (centred && !(SubChecked(AddChecked(penX, w / 2), w) > offsetX)) return;
  if (!centred && testLeft && !(SubChecked(x, w) > offsetX)) return;
  dc.TextOut(x, y, text);
}

}  // namespace

THRuler::THRuler(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  auto* window = dynamic_cast<vcl::TWinControl*>(AOwner);
  if (window) SetParent(window);
  FDrawCanvas = &Canvas();
  FShowBorder = true;
  FInchDivisions = 8;
  if (window) SetColor(window->Color());
  FBevelColor = Color();
  FAutoColor = true;
  // Only the maximum differs from the zeroed fields: this is the one paint of construction.
  SetXMin(0);
  SetXMax(100);
  SetXDiv(0);
  SetHeight(33);
  SetWidth(200);
  SetDecimals(0);
  FAutoDecimals = true;
  Font().SetName("arial");
  Font().SetSize(6);
  Font().SetColor(ProperColor(Color()));
  FLeftToRight = true;
  FDivisionPlacement = dpTop;
  FLengthUnits = luCustom;
  FTicColor = ProperColor(Color());
  FLabelFormat = lfFixed;
  FAutoLabelFormat = false;
  FBevelInner = vcl::bvNone;
  FBevelOuter = vcl::bvRaised;
  FBevelWidth = 1;
  FDecimals = 0;
}

std::span<const vcl::TPropInfo> THRuler::Properties() {
  using C = THRuler;
  static const auto table =
      detail::TAxisProperties<C, &C::XMin, &C::SetXMin, &C::XMax, &C::SetXMax, &C::XDiv,
                              &C::SetXDiv, &C::LeftToRight, &C::SetLefttoRight,
                              &C::DivisionPlacement, &C::SetDivisionPlacement>{
          "XMin", "XMax", "XDiv", "LeftToRight", THRDivisionPlacementInfo, dpTop, 33, 200}
          .Table();
  return table;
}

void THRuler::SetDecimals(std::uint8_t value) {
  if (value == FDecimals) return;
  FAutoDecimals = false;
  FDecimals = value;
  if (Visible()) Paint();
}

void THRuler::SetXMin(double value) {
  if (detail::StoreReal(FXMin, value) && Visible()) Paint();
}

void THRuler::SetXMax(double value) {
  if (detail::StoreReal(FXMax, value) && Visible()) Paint();
}

void THRuler::SetXDiv(double value) {
  if (detail::StoreReal(FXDiv, value) && Visible()) Paint();
}

void THRuler::SetLefttoRight(bool value) {
  if (detail::Store(FLeftToRight, value) && Visible()) Paint();
}

void THRuler::SetBorderBoolean(bool value) {
  if (detail::Store(FShowBorder, value) && Visible()) Paint();
}

void THRuler::SetDivisionPlacement(THRDivisionPlacement value) {
  if (detail::Store(FDivisionPlacement, value) && Visible()) Paint();
}

void THRuler::SetLengthUnits(TLengthUnits value) {
  if (detail::Store(FLengthUnits, value) && Visible()) Paint();
}

void THRuler::SetTicColor(TColor value) {
  if (value == FTicColor) return;
  SetAutoColor(false);
  FTicColor = value;
  if (Visible()) Paint();
}

void THRuler::SetAutoColor(bool value) {
  if (detail::Store(FAutoColor, value) && Visible()) Paint();
}

void THRuler::SetBevelInner(TBevelCut value) {
  if (detail::Store(FBevelInner, value)) Paint();
}

void THRuler::SetBevelOuter(TBevelCut value) {
  if (detail::Store(FBevelOuter, value)) Paint();
}

void THRuler::SetBevelWidth(std::int32_t value) {
  if (detail::Store(FBevelWidth, value)) Paint();
}

void THRuler::SetBevelColor(TColor value) {
  if (value == FBevelColor) return;
  FAutoColor = false;
  FBevelColor = value;
  Paint();
}

void THRuler::SetAutoDecimals(bool value) {
  if (detail::Store(FAutoDecimals, value)) Paint();
}

void THRuler::SetInchDivisions(std::int32_t value) {
  if (detail::Store(FInchDivisions, value)) Paint();
}

void THRuler::SetLabelFormat(TLabelFormat value) {
  if (detail::Store(FLabelFormat, value)) Paint();
}

void THRuler::SetAutoLabelFormat(bool value) {
  if (detail::Store(FAutoLabelFormat, value)) Paint();
}

std::string THRuler::DoubleToString(double value) {
  return detail::LabelText(value, FXMin, FXMax, FDecimals, FAutoLabelFormat, FLabelFormat);
}

int THRuler::SetProperDecimals() const {
  return detail::ProperDecimals(FXMin, FXMax, FXDiv);
}

TColor THRuler::ProperColor(TColor color) const {
  return detail::ContrastColor(color);
}

TColor THRuler::HighLightColor(TColor color) const {
  return detail::LighterShade(color);
}

TColor THRuler::ShadowColor(TColor color) const {
  return detail::DarkerShade(color);
}

void THRuler::SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width) {
  detail::DrawBevel(*this, inner, outer, width, FBevelColor);
}

void THRuler::Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc) {
  detail::PrintRuler(*this, FDrawCanvas, FPrintOffsetX, FPrintOffsetY, vcl::HORZSIZE, vcl::HORZRES,
                     XOffset, YOffset, DoBeginDoc, DoEndDoc);
}

double THRuler::MapValue(double value, double span) const {
  const std::int64_t offset = detail::MapOffset(value, FXMin, Width(), span);
  return static_cast<double>(FLeftToRight ? offset : SubChecked(Width(), offset));
}

double THRuler::MapGuarded(double value, double span, double previous) const {
  try {
    return MapValue(value, span);
  } catch (const vcl::Exception&) {
    // The horizontal ruler draws such a tick where the last one stood.
    return previous;
  }
}

void THRuler::Paint() {
  TPaintPass pass(*this);
  detail::ApplyAutoColors(*this, FAutoColor, FTicColor, FBevelColor);
  if (FAutoDecimals) FDecimals = detail::DecimalsField(SetProperDecimals());
  const detail::TDeviceChoice device =
      detail::ChooseDevice(FDrawCanvas, FPrintOffsetX, FPrintOffsetY);
  if (!(FXMax > FXMin)) FXMax = FXMin + 1.0;
  const detail::TCustomScale scale = detail::SettleCustomScale(FXMin, FXMax, FXDiv, false);
  // A first tick that cannot be mapped stands where XMin lies.
  double tickPos = FLeftToRight ? 0.0 : static_cast<double>(Width());
  if (scale.Drawn) tickPos = MapGuarded(scale.FirstTickValue, scale.ValueSpan, tickPos);
  detail::SetUpCanvas(*FDrawCanvas, *this, FShowBorder, FTicColor, device.DeviceScale,
                      FPrintOffsetX, FPrintOffsetY);
  if (FLengthUnits == luActualInches || FLengthUnits == luActualMM)
    PaintLengthScale(device);
  else if (scale.Drawn)
    PaintCustomScale(device, scale, tickPos);
  SetBevel(FBevelInner, FBevelOuter, FBevelWidth);
}

void THRuler::PaintCustomScale(const detail::TDeviceChoice& device,
                               const detail::TCustomScale& scale, double tickPos) {
  vcl::TCanvas& dc = *FDrawCanvas;
  const double ds = device.DeviceScale;
  const std::int64_t offsetX = FPrintOffsetX;
  const std::int64_t offsetY = FPrintOffsetY;
  const std::int64_t h = Height();
  const std::int64_t bottom = Round(static_cast<double>(ClientRect().Bottom) * ds);
  const double rightEnd = Width() * ds + static_cast<double>(offsetX);
  // The font stays the same through the loop, and so does the labels' row:
  // it is measured at the first label.
  std::optional<std::int64_t> labelY;
  double tickValue = scale.FirstTickValue;
  for (std::int32_t tickIndex = 0; tickValue <= FXMax; ++tickIndex) {
    if (tickIndex == kMaxCustomTicksPerPass) break;
    const bool even = tickIndex % 2 == 0;
    const std::int64_t multiplier = 1 + even + (tickIndex % 10 == 0);
    const std::int64_t x = detail::Place(ds, tickPos, offsetX);
    const double length = static_cast<double>(multiplier * (h / 5));
    switch (FDivisionPlacement) {
      case dpTop:
        dc.MoveTo(x, SubChecked(AddChecked(Round(ds), offsetY), FShowBorder ? 0 : 1));
        dc.LineTo(x, detail::Place(ds, length, offsetY));
        break;
      case dpBottom: {
        const std::int64_t y0 = AddChecked(bottom, offsetY);
        dc.MoveTo(x, y0);
        dc.LineTo(x, SubChecked(y0, Round(length * ds)));
        break;
      }
      case dpHMiddle: {
        // Formed in reals, without the integer division of the edge placements.
        const std::int64_t l = Round(h * ds / 5.0 * multiplier);
        detail::MiddleTick(dc, true, x, AddChecked(offsetY, Round(h * ds) / 2 - l / 2), l, even);
        break;
      }
    }
    dc.Brush().SetStyle(vcl::bsClear);
    if (even) {
      if (!labelY) labelY = AddChecked(SubChecked(bottom, dc.TextHeight("2")) / 2, offsetY);
      WriteLabel(dc, DoubleToString(tickValue), *labelY, FDivisionPlacement == dpHMiddle,
                 Round(3.0 * ds), false, rightEnd, offsetX);
    }
    dc.Brush().SetStyle(vcl::bsSolid);
    tickValue += scale.DivisionStep;
    tickPos = MapGuarded(tickValue, scale.ValueSpan, tickPos);
  }
}

void THRuler::PaintLengthScale(const detail::TDeviceChoice& device) {
  const bool inches = FLengthUnits == luActualInches;
  const double spacing =
      detail::LengthTickSpacing(FLengthUnits, device.PixelsPerInch, FInchDivisions);
  if (spacing == 0) return;
  vcl::TCanvas& dc = *FDrawCanvas;
  const double ds = device.DeviceScale;
  const std::int64_t offsetX = FPrintOffsetX;
  const std::int64_t offsetY = FPrintOffsetY;
  const double length = Width() * ds;
  const double rightEnd = length + static_cast<double>(offsetX);
  const double units = inches ? 10 : 4;
  const std::int64_t u = Round(Height() * ds / units);
  const std::int64_t ub = Round(Height() / units);
  const std::int64_t b = ClientRect().Bottom - 1;
  const std::int64_t g = Round(3 * ds);
  const std::int64_t labelY = AddChecked(
      SubChecked(Round(static_cast<double>(ClientRect().Bottom) * ds), dc.TextHeight("2")) / 2,
      offsetY);
  double tickPos = FLeftToRight ? 0.0 : length;
  for (std::int32_t tickIndex = 0; FLeftToRight ? length > tickPos : tickPos > 0; ++tickIndex) {
    if (tickIndex == kMaxTicksPerPass) break;
    const std::int64_t weight =
        inches ? detail::InchTickWeight(tickIndex) : detail::MillimetreTickWeight(tickIndex);
    // Where a label may stand: whole inches, the first tick included, or whole centimetres.
    const bool whole = inches ? tickIndex % FInchDivisions == 0 : tickIndex % 2 == 0;
    const std::int64_t x = AddChecked(Round(tickPos), offsetX);
    switch (FDivisionPlacement) {
      case dpTop:
        dc.MoveTo(x, offsetY);
        dc.LineTo(x, AddChecked(offsetY, vcl::MulChecked(u, weight)));
        break;
      case dpBottom:
        dc.MoveTo(x, detail::Place(ds, static_cast<double>(b), offsetY));
        dc.LineTo(x,
                  detail::Place(ds, static_cast<double>(SubChecked(b, vcl::MulChecked(ub, weight))),
                                offsetY));
        break;
      case dpHMiddle: {
        const std::int64_t l = vcl::MulChecked(u, weight);
        detail::MiddleTick(dc, true, x, AddChecked(offsetY, Round(Height() * ds) / 2 - l / 2), l,
                           whole);
        break;
      }
    }
    const bool labelled = inches ? whole : whole && tickIndex > 0;
    if (labelled) {
      const std::string text = vcl::IntToStr(inches ? tickIndex / FInchDivisions : tickIndex / 2);
      WriteLabel(dc, text, labelY, FDivisionPlacement == dpHMiddle, g, inches, rightEnd, offsetX);
    }
    tickPos = FLeftToRight ? tickPos + spacing : tickPos - spacing;
  }
}

}  // namespace vkrulers
