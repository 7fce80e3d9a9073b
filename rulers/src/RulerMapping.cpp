#include "vkrulers/RulerMapping.h"

#include <cmath>

#include "RulerCommon.h"

namespace vkrulers {
namespace {

constexpr double kMillimetresPerInch = 25.4;
// Millimetres between two ticks of the millimetre scale.
constexpr double kMillimetresPerTick = 5;

// The length of one ruler unit in pixels, or none: inches at the screen's
// resolution, millimetres at the spacing the millimetre scale draws its
// ticks with (a whole number of pixels per 5 mm).
std::optional<double> LengthUnitPixels(TLengthUnits units, int ppi) {
  if (ppi <= 0) return std::nullopt;
  if (units == luActualInches) return static_cast<double>(ppi);
  const double spacing = detail::LengthTickSpacing(luActualMM, ppi, 1);
  if (spacing > 0) return spacing / kMillimetresPerTick;
  return ppi / kMillimetresPerInch;
}

// One axis of a ruler: its length in pixels, whether it runs from its far
// end, its scale and its range.
struct TAxis {
  int PixelsPerInch;
  double Length;
  bool Reversed;
  TLengthUnits Units;
  double Min;
  double Max;
};

TAxis AxisOf(const THRuler& r) {
  // The span guard of the paint pass: a range that is not ordered is one unit long.
  const double max = detail::GuardedMax(r.XMin(), r.XMax());
  return {r.PaintContext().Screen().PixelsPerInch(),
          static_cast<double>(r.Width()),
          !r.LeftToRight(),
          r.LengthUnits(),
          r.XMin(),
          max};
}

TAxis AxisOf(const TVRuler& r) {
  return {r.PaintContext().Screen().PixelsPerInch(),
          static_cast<double>(r.Height()),
          r.BottomToTop(),
          r.LengthUnits(),
          r.YMin(),
          r.YMax()};
}

// Pixels per unit along the axis, counted from its start.
std::optional<double> Scale(const TAxis& axis) {
  if (axis.Units != luCustom) return LengthUnitPixels(axis.Units, axis.PixelsPerInch);
  const double span = axis.Max - axis.Min;
  if (!std::isfinite(axis.Min) || !std::isfinite(span) || !(span > 0) || !(axis.Length > 0))
    return std::nullopt;
  const double scale = axis.Length / span;
  if (!std::isfinite(scale) || !(scale > 0)) return std::nullopt;
  return scale;
}

std::optional<double> ToPixel(const TAxis& axis, double position) {
  const std::optional<double> scale = Scale(axis);
  if (!scale || !std::isfinite(position)) return std::nullopt;
  const double origin = axis.Units == luCustom ? axis.Min : 0.0;
  const double offset = (position - origin) * *scale;
  if (!std::isfinite(offset)) return std::nullopt;
  return axis.Reversed ? axis.Length - offset : offset;
}

std::optional<double> ToPosition(const TAxis& axis, double pixel) {
  const std::optional<double> scale = Scale(axis);
  if (!scale || !std::isfinite(pixel)) return std::nullopt;
  const double offset = axis.Reversed ? axis.Length - pixel : pixel;
  const double origin = axis.Units == luCustom ? axis.Min : 0.0;
  const double position = origin + offset / *scale;
  if (!std::isfinite(position)) return std::nullopt;
  return position;
}

}  // namespace

std::optional<double> PixelOfPosition(const THRuler& ruler, double position) {
  return ToPixel(AxisOf(ruler), position);
}
std::optional<double> PixelOfPosition(const TVRuler& ruler, double position) {
  return ToPixel(AxisOf(ruler), position);
}
std::optional<double> PositionOfPixel(const THRuler& ruler, double pixel) {
  return ToPosition(AxisOf(ruler), pixel);
}
std::optional<double> PositionOfPixel(const TVRuler& ruler, double pixel) {
  return ToPosition(AxisOf(ruler), pixel);
}

std::optional<double> LengthScaleError(TLengthUnits units, int pixelsPerInch) {
  if (units != luActualMM) return 0.0;
  const double spacing = detail::LengthTickSpacing(luActualMM, pixelsPerInch, 1);
  if (!(spacing > 0) || pixelsPerInch <= 0) return std::nullopt;
  const double truePixelsPerTick = pixelsPerInch * kMillimetresPerTick / kMillimetresPerInch;
  return spacing / truePixelsPerTick - 1.0;
}

}  // namespace vkrulers
