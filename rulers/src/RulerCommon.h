// What both rulers compute the same way: the device of a pass, the division
// step and the first tick, the label text and the automatic decimals, the
// colours and the bevel, the canvas set-up and the printing frame. Each ruler
// keeps its own paint pass and calls these with its own axis.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vcl/Arithmetic.h"
#include "vcl/Canvas.h"
#include "vcl/GraphicControl.h"
#include "vcl/PaintContext.h"
#include "vcl/Printer.h"
#include "vcl/Properties.h"
#include "vkrulers/FormPrinting.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers::detail {

// Stores `value` in `field` when they differ; true when it stored.
template <class T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// The horizontal ruler's span guard: a maximum that is not above the minimum
// (or unordered with it) becomes the minimum plus one unit.
inline double GuardedMax(double min, double max) {
  return max > min ? max : min + 1.0;
}

// The range setters' rule: an unordered comparison (a NaN) counts as equal,
// and so do 0 and -0.
bool StoreReal(double& field, double value);

// DeviceScale × LOGPIXELSY ÷ LOGPIXELSX, in floating point: device pixels per
// control pixel down the page. Exactly `deviceScale` when the two resolutions
// are equal (or the horizontal one is not positive).
double VerticalDeviceScale(double deviceScale, std::int32_t logPixelsX, std::int32_t logPixelsY);

// A printing pass when `drawCanvas` is the canvas of the context's printer;
// any other pass targets the context's screen and puts both offsets back to 0.
TPrintScale ChooseDevice(const vcl::TPaintContext& context, const vcl::TCanvas* drawCanvas,
                         std::int32_t& offsetX, std::int32_t& offsetY);

// The custom scale of a pass. Drawn is false for a range the scale cannot be
// divided over (an infinite end, a span that is zero, not finite, or negative
// without a given step, a step that underflows to 0); FirstTickValue is then Min.
struct TCustomScale {
  bool Drawn = false;
  double ValueSpan = 0;
  double DivisionStep = 0;
  double FirstTickValue = 0;
};

// Span, step and first tick of the range min to max with the step property
// `div`. `reversedWithStep` lets a negative span with a positive `div` through
// (the vertical ruler's reversed range, which draws no tick).
TCustomScale SettleCustomScale(double min, double max, double div, bool reversedWithStep);

// The 1-2-5 step that leaves 5 to 19 intervals in a positive finite span; 0
// for a span whose tenth underflows to 0.
double AutomaticDivisionStep(double span);

// `step` when a positive finite `span` holds fewer than kMaxCustomTicksPerPass
// ticks of it; otherwise the smallest 1-2-5 multiple of `step` (2, 5, 10, 20,
// ... times) that leaves fewer.
double WidenedStep(double span, double step);

// The smallest multiple k × step (k a whole number, the product a double) that
// is not below `min`; for a negative `min` the multiple just below it plus one
// step. Found from min ÷ step with a few corrections, for any distance from zero.
double FirstTickValue(double min, double step);

// Round((value − min) × length ÷ span), the offset of a tick value along a
// ruler `length` pixels long, formed in doubles; where the double product
// overflows for a finite value, in extended precision. Raises vcl::EInvalidOp
// when the offset does not fit 64 bits.
std::int64_t MapOffset(double value, double min, std::int64_t length, double span);

// The label text of `value` on a ruler with the range min to max; while
// `autoFormat` it chooses `format` afresh.
std::string LabelText(double value, double min, double max, std::uint8_t decimals, bool autoFormat,
                      TLabelFormat& format);

// The automatic number of decimals of the range min to max and the step
// property `div`. A zero or NaN span counts as a span of 1.
int ProperDecimals(double min, double max, double div);

// `decimals` as the 8-bit field holds it (at most 255).
std::uint8_t DecimalsField(int decimals);

TColor ContrastColor(TColor color);
TColor LighterShade(TColor color);
TColor DarkerShade(TColor color);

// Draws the rings of the bevel along the inside of the control's client rectangle.
void DrawBevel(vcl::TGraphicControl& control, TBevelCut inner, TBevelCut outer, std::int64_t width,
               TColor bevelColor);

// The automatic colours of a pass, when `autoColor` and ParentColor are both on.
void ApplyAutoColors(vcl::TControl& control, bool autoColor, TColor& ticColor, TColor& bevelColor);

// Font, brush and pen of a pass, and the background with its border, its x
// coordinates scaled by `deviceScaleX` and its y coordinates by `deviceScaleY`.
void SetUpCanvas(vcl::TCanvas& canvas, const vcl::TControl& control, bool showBorder,
                 TColor ticColor, double deviceScaleX, double deviceScaleY, std::int32_t offsetX,
                 std::int32_t offsetY);

// Round(deviceScale × c) plus `offset`: a control coordinate on the device.
std::int64_t Place(double deviceScale, double c, std::int64_t offset);

// a < b, with the integer a compared as a real without rounding it.
// An integer within 2^53 of zero is a double exactly, and so compares as
// one; a larger one is compared in extended precision.
inline bool Below(std::int64_t a, double b) {
  constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;
  if (a >= -kExactInDouble && a <= kExactInDouble) return static_cast<double>(a) < b;
  return static_cast<long double>(a) < static_cast<long double>(b);
}

// A middle tick from `start` to `start` + `length` along the line across the
// ruler at `across` (a vertical line on the horizontal ruler, a horizontal one
// on the vertical ruler). A `clear` tick, where a label may stand, draws
// nothing but still moves the pen; the pen is solid again afterwards.
inline void MiddleTick(vcl::TCanvas& canvas, bool horizontalRuler, std::int64_t across,
                       std::int64_t start, std::int64_t length, bool clear) {
  const std::int64_t end = vcl::AddChecked(start, length);
  if (clear) canvas.Pen().SetStyle(vcl::psClear);
  if (horizontalRuler) {
    canvas.MoveTo(across, start);
    canvas.LineTo(across, end);
  } else {
    canvas.MoveTo(start, across);
    canvas.LineTo(end, across);
  }
  canvas.Pen().SetStyle(vcl::psSolid);
}

// Tick lengths of the inch and millimetre scales, in tick units. An inch
// tick is one unit, and one more for each of 2, 4, 8 and 16 that divides its
// index: one more for each trailing zero bit, up to four.
inline int InchTickWeight(std::int32_t tickIndex) {
  return 1 + std::countr_zero(static_cast<std::uint32_t>(tickIndex) | 16u);
}
inline int MillimetreTickWeight(std::int32_t tickIndex) {
  return 1 + (tickIndex % 2 == 0);
}

// The number the label of the inch or millimetre tick `tickIndex` shows:
// whole inches or whole centimetres.
inline std::int32_t LengthLabelNumber(bool inches, std::int32_t tickIndex,
                                      std::int32_t inchDivisions) {
  return inches ? tickIndex / inchDivisions : tickIndex / 2;
}

// The spacing of the inch or millimetre ticks in device pixels, or 0 when the
// scale draws no tick (fewer than one division per inch, a spacing that would
// not move the loop towards its end).
double LengthTickSpacing(TLengthUnits units, std::int32_t pixelsPerInch,
                         std::int32_t inchDivisions);

// The printer's pixels per inch along one axis, Round(res ÷ (sizeMM ÷ 25.4)),
// with which Print turns its offsets into device pixels. Raises vcl::EPrinter
// for a size that is not positive.
std::int64_t OffsetPixelsPerInch(int sizeMM, int res);

// The offsets of a printing pass: `xOffset` inches at `ppiX` pixels per inch
// and `yOffset` inches at `ppiY`. Raises vcl::EIntOverflow, naming the axis,
// for an offset beyond the printer's 32-bit coordinates.
std::array<std::int32_t, 2> PrintOffsets(std::int64_t ppiX, std::int64_t ppiY, double xOffset,
                                         double yOffset);

// Raises vcl::Exception for a screen that is not positively wide: a printing
// pass divides by its width.
void CheckPrintingScreen(int screenWidth);

// Device pixels per control pixel in a printing pass: the page's width over
// the screen's, the screen checked first.
double PrintingDeviceScale(int pageWidth, int screenWidth);

// Abandons the printer's open job, swallowing a failure of the backend's own:
// the error that stopped the print is the one the caller needs.
void AbandonJob(vcl::TPrinter& printer) noexcept;

// PrintOffsetX and PrintOffsetY of `xOffset` and `yOffset` inches on a printer
// with `caps`: across at its horizontal offset resolution (HORZSIZE and
// HORZRES), down at its vertical one (VERTSIZE and VERTRES), for both rulers.
// Raises as OffsetPixelsPerInch and PrintOffsets do.
std::array<std::int32_t, 2> PrintOffsetsOn(const vcl::TPrinterCaps& caps, double xOffset,
                                           double yOffset);

// Print: converts the offsets with the printer's offset resolutions, paints
// `ruler` once on the printer's canvas and opens and closes the job on request.
// Whatever fails, `drawCanvas` is the control's canvas again and a job this
// call opened is abandoned.
void PrintRuler(vcl::TGraphicControl& ruler, vcl::TCanvas*& drawCanvas, std::int32_t& offsetX,
                std::int32_t& offsetY, double xOffset, double yOffset, bool doBeginDoc,
                bool doEndDoc);

// A copy of the base control's entry for `name`, with the ruler's declared
// default in place of the base's when one is given.
vcl::TPropInfo InheritedProperty(std::string_view name,
                                 std::optional<std::int64_t> declaredDefault = {});

// The names and accessors that tell one ruler's axis from the other's.
template <class C, auto Min, auto SetMin, auto Max, auto SetMax, auto Div, auto SetDiv,
          auto Direction, auto SetDirection, auto Placement, auto SetPlacement>
struct TAxisProperties {
  std::string_view MinName, MaxName, DivName, DirectionName;
  const vcl::TEnumInfo& PlacementInfo;
  std::int64_t PlacementDefault;
  std::int64_t HeightDefault, WidthDefault;

  // The 26 published properties of a ruler, in streaming order.
  std::array<vcl::TPropInfo, 26> Table() const {
    namespace p = vcl::props;
    using vcl::TPropKind;
    constexpr std::int64_t kInt32Min = INT32_MIN;
    constexpr std::int64_t kInt32Max = INT32_MAX;
    return {
        InheritedProperty("Align"),
        InheritedProperty("Color"),
        p::InGroup("Scale", p::Integer<C, &C::Decimals, &C::SetDecimals>("Decimals", 0, 255, 0)),
        InheritedProperty("Height", HeightDefault),
        p::InGroup("Scale", p::Make<C, Min, SetMin>(MinName, TPropKind::Real)),
        p::InGroup("Scale", p::Make<C, Max, SetMax>(MaxName, TPropKind::Real)),
        p::InGroup("Scale", p::Make<C, Div, SetDiv>(DivName, TPropKind::Real)),
        p::InGroup("Scale",
                   p::Make<C, Direction, SetDirection>(DirectionName, TPropKind::Boolean, true)),
        p::InGroup("Border", p::Make<C, &C::ShowBorder, &C::SetBorderBoolean>(
                                 "ShowBorder", TPropKind::Boolean, true)),
        p::InGroup("Scale", p::Enumeration<C, Placement, SetPlacement>(
                                "DivisionPlacement", PlacementInfo, PlacementDefault)),
        p::InGroup("Scale", p::Enumeration<C, &C::LengthUnits, &C::SetLengthUnits>(
                                "LengthUnits", TLengthUnitsInfo, luCustom)),
        InheritedProperty("Width", WidthDefault),
        InheritedProperty("Visible"),
        InheritedProperty("Font"),
        InheritedProperty("ParentFont"),
        InheritedProperty("ParentColor"),
        p::InGroup("Colours", p::Make<C, &C::TicColor, &C::SetTicColor>(
                                  "TicColor", TPropKind::Color, std::int64_t{vcl::clBlack})),
        p::InGroup("Colours", p::Make<C, &C::AutoColor, &C::SetAutoColor>(
                                  "AutoColor", TPropKind::Boolean, true)),
        p::InGroup("Border", p::Enumeration<C, &C::BevelInner, &C::SetBevelInner>("BevelInner",
                                                                                  TBevelCutInfo)),
        p::InGroup("Border", p::Enumeration<C, &C::BevelOuter, &C::SetBevelOuter>("BevelOuter",
                                                                                  TBevelCutInfo)),
        p::InGroup("Border", p::Integer<C, &C::BevelWidth, &C::SetBevelWidth>(
                                 "BevelWidth", kInt32Min, kInt32Max)),
        p::InGroup("Border",
                   p::Make<C, &C::BevelColor, &C::SetBevelColor>("BevelColor", TPropKind::Color)),
        p::InGroup("Scale", p::Make<C, &C::AutoDecimals, &C::SetAutoDecimals>("AutoDecimals",
                                                                              TPropKind::Boolean)),
        p::InGroup("Scale", p::Integer<C, &C::InchDivisions, &C::SetInchDivisions>(
                                "InchDivisions", kInt32Min, kInt32Max)),
        p::InGroup("Scale", p::Enumeration<C, &C::LabelFormat, &C::SetLabelFormat>(
                                "LabelFormat", TLabelFormatInfo)),
        p::InGroup("Scale", p::Make<C, &C::AutoLabelFormat, &C::SetAutoLabelFormat>(
                                "AutoLabelFormat", TPropKind::Boolean)),
    };
  }
};

}  // namespace vkrulers::detail
