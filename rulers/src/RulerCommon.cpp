#include "RulerCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "vcl/Bevel.h"
#include "vcl/Control.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"
#include "vcl/Printer.h"

namespace vkrulers::detail {
namespace {

// Whole numbers up to 2^53 are spaced 1 apart as doubles; above it every double is whole.
constexpr double kTwo53 = 9007199254740992.0;

// The whole double next below or above a whole double k ≥ 0.
double WholeBelow(double k) {
  return k <= kTwo53 ? k - 1.0 : std::nextafter(k, 0.0);
}
double WholeAbove(double k) {
  return k < kTwo53 ? k + 1.0 : std::nextafter(k, std::numeric_limits<double>::infinity());
}

// The corrections of the first-tick estimate take two or three steps; the bound
// only makes sure that no input can keep them going.
constexpr int kMaxCorrections = 64;

// The smallest whole k ≥ 0 with `reached`(k × step), `reached` being monotone in k.
template <class Pred>
double SmallestMultiple(double estimate, double step, Pred reached) {
  double k = std::floor(estimate);
  if (!(k > 0)) k = 0.0;  // also turns -0 into +0
  for (int i = 0; i < kMaxCorrections && k > 0 && reached(WholeBelow(k) * step); ++i)
    k = WholeBelow(k);
  for (int i = 0; i < kMaxCorrections && !reached(k * step); ++i) k = WholeAbove(k);
  return k;
}

bool IsRing(TBevelCut cut) {
  return cut == vcl::bvRaised || cut == vcl::bvLowered;
}

std::int32_t PrintOffset(std::int64_t ppi, double inches, const char* axis) {
  const double pixels = static_cast<double>(ppi) * inches;
  if (vcl::FitsInt64(pixels)) {
    const std::int64_t offset = vcl::Round(pixels);
    if (offset >= std::numeric_limits<std::int32_t>::min() &&
        offset <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(offset);
  }
  throw vcl::EIntOverflow(std::string("Print: the ") + axis + " offset of " +
                          vcl::FloatToStr(inches) + " inches at " + vcl::IntToStr(ppi) +
                          " pixels per inch lies outside the printer's coordinates");
}

// 10^e for e >= 0 by squaring, exact while the power fits the mantissa;
// powl would cost more than the rest of a pass.
long double PowerOfTen(int e) {
  long double result = 1, base = 10;
  for (unsigned n = static_cast<unsigned>(e); n != 0; n >>= 1, base *= base) {
    if (n & 1) result *= base;
  }
  return result;
}

}  // namespace

bool StoreReal(double& field, double value) {
  if (!(value < field || value > field)) return false;
  field = value;
  return true;
}

TPrintScale ChooseDevice(const vcl::TPaintContext& context, const vcl::TCanvas* drawCanvas,
                         std::int32_t& offsetX, std::int32_t& offsetY) {
  vcl::TPrinter& printer = context.Printer();
  if (drawCanvas == &printer.Canvas()) {
    const int screenWidth = context.Screen().Width();
    // Before the printer is asked: a missing printer is the later error.
    CheckPrintingScreen(screenWidth);
    return PrintScale(printer.Backend().Caps(), screenWidth);
  }
  offsetX = 0;
  offsetY = 0;
  TPrintScale screen;
  screen.PixelsPerInch = context.Screen().PixelsPerInch();
  screen.PixelsPerInchY = screen.PixelsPerInch;
  return screen;
}

double VerticalDeviceScale(double deviceScale, std::int32_t logPixelsX, std::int32_t logPixelsY) {
  if (logPixelsX == logPixelsY || logPixelsX <= 0) return deviceScale;
  return deviceScale * logPixelsY / logPixelsX;
}

double AutomaticDivisionStep(double span) {
  double s = span / 10.0;
  // A tenth of a span below about 2.5e-323 underflows to 0, which no power of
  // ten raises to 1: there is no step, rather than a loop without end.
  if (!(s > 0)) return 0;
  int n = 0;
  const bool below = s < 1;
  const bool above = s >= 10;
  // For s ≥ 0, Trunc(s) ≤ 0 is s < 1 and Trunc(s) < 10 is s < 10; comparing the
  // reals spares a conversion that would not fit for a large s.
  if (below) {
    do {
      ++n;
      s = s * 10.0;
    } while (s < 1);
  } else if (above) {
    do {
      ++n;
      s = static_cast<double>(static_cast<long double>(s) * 0.1L);
    } while (s >= 10);
  }
  const std::int64_t d = vcl::Trunc(s);
  const double m = d == 1 ? 1 : d == 2 ? 2 : d < 5 ? 5 : 10;
  if (below) return m / RaiseToPower(10.0, n);
  if (above) return m * RaiseToPower(10.0, n);
  return m;
}

double WidenedStep(double span, double step) {
  // In extended precision the count of steps is finite for any finite span
  // and positive step, down to the smallest double.
  const long double intervals = static_cast<long double>(span) / step;
  // Below this many intervals the scale has at most the cap of ticks.
  constexpr auto kMostIntervals = static_cast<long double>(kMaxCustomTicksPerPass);
  if (intervals < kMostIntervals) return step;
  const long double exponent = std::floor(std::log10(intervals / kMostIntervals));
  if (std::isfinite(exponent)) {
    // The logarithm may be a hair off: the candidates start a power lower.
    const int first = std::max(0, static_cast<int>(exponent) - 1);
    long double power = PowerOfTen(first);
    for (int e = first; e <= first + 2; ++e, power *= 10) {
      for (const long double m : {1.0L, 2.0L, 5.0L}) {
        const long double factor = m * power;
        if (factor > 1 && intervals / factor < kMostIntervals) {
          const auto widened = static_cast<double>(step * factor);
          if (std::isfinite(widened) && widened > 0) return widened;
        }
      }
    }
  }
  // Only where long double is no wider than double: the span's own step.
  return AutomaticDivisionStep(span);
}

double FirstTickValue(double min, double step) {
  if (min >= 0) {
    const double estimate = min / step;
    // A step below min's precision by this much: every multiple near min rounds to min.
    if (!std::isfinite(estimate)) return min;
    const double k = SmallestMultiple(estimate, step, [min](double v) { return v >= min; });
    return k * step;
  }
  const double estimate = -min / step;
  if (!std::isfinite(estimate)) return min;
  // The first k with -k × step < min, then that value plus one step, as the
  // search forms it (not (k - 1) × step).
  const double k = SmallestMultiple(estimate, step, [min](double v) { return -v < min; });
  const double v = -(k * step);
  // A step so large that k steps below zero overflow: the multiple not below
  // min is then k - 1 steps, which is finite, rather than -inf plus a step.
  if (std::isinf(v)) return -(WholeBelow(k) * step);
  return v + step;
}

std::int64_t MapOffset(double value, double min, std::int64_t length, double span) {
  const double product = (value - min) * static_cast<double>(length);
  if (std::isfinite(product) || !std::isfinite(value)) return vcl::Round(product / span);
  // Values beyond about 1e306 overflow the double product although the
  // position is small; extended precision holds the product.
  return vcl::Round((static_cast<long double>(value) - min) * length / span);
}

TCustomScale SettleCustomScale(double min, double max, double div, bool reversedWithStep) {
  TCustomScale scale;
  scale.ValueSpan = max - min;
  scale.FirstTickValue = min;
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(scale.ValueSpan)) return scale;
  const bool reversed = reversedWithStep && div > 0 && scale.ValueSpan < 0;
  if (!(scale.ValueSpan > 0) && !reversed) return scale;
  scale.DivisionStep = div > 0 ? div : AutomaticDivisionStep(scale.ValueSpan);
  // The automatic step of a span far below 1e-300 divides by a power of ten
  // that overflows, giving 0.
  if (!(scale.DivisionStep > 0)) return scale;
  if (!reversed) scale.DivisionStep = WidenedStep(scale.ValueSpan, scale.DivisionStep);
  scale.FirstTickValue = FirstTickValue(min, scale.DivisionStep);
  scale.Drawn = true;
  return scale;
}

std::string LabelText(double value, double min, double max, std::uint8_t decimals, bool autoFormat,
                      TLabelFormat& format) {
  if (autoFormat) {
    const std::size_t length = std::max(vcl::FloatToStr(max).size(), vcl::FloatToStr(min).size());
    if (length > 6 || max < 0.00001)
      format = lfScientific;
    else
      format = lfFixed;
  }
  if (format == lfScientific) return vcl::FloatToStrF(value, vcl::ffExponent, 3, 5);
  return vcl::Str2Ext(value, 0, decimals);
}

int ProperDecimals(double min, double max, double div) {
  double span = std::fabs(max - min);
  if (span == 0 || std::isnan(span)) span = 1;
  // A positive span passes 5 within about 330 multiplications, the smallest
  // double included.
  int n = 0;
  while (!(span > 5)) {
    ++n;
    span = span * 10;
  }
  const double twice = 2 * div;
  std::int64_t d = 0;
  if (vcl::FitsInt64(twice)) {
    d = static_cast<std::int64_t>(vcl::FloatToStr(twice).size()) -
        static_cast<std::int64_t>(vcl::IntToStr(vcl::Round(twice)).size());
  }
  return d <= n + 1 ? n : static_cast<int>(d - 1);
}

std::uint8_t DecimalsField(int decimals) {
  return static_cast<std::uint8_t>(std::clamp(decimals, 0, 255));
}

TColor ContrastColor(TColor color) {
  const TColor c = vcl::ColorToRGB(color);
  const int sum = vcl::GetRValue(c) + vcl::GetGValue(c) + vcl::GetBValue(c);
  return sum < 382.5 ? vcl::RGB(255, 255, 255) : vcl::clBlack;
}

namespace {

// A shade changes each channel on its own: the channel values of both shades
// are worked out once, from the same rule, and looked up by every bevel.
struct TShadeTables {
  std::array<std::uint8_t, 256> Lighter{}, Darker{};
};
const TShadeTables& ShadeTables() {
  static const TShadeTables tables = [] {
    TShadeTables t;
    for (int v = 0; v < 256; ++v) {
      t.Lighter[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
          std::max<std::int64_t>(std::min<std::int64_t>(vcl::Round(v * 1.2), 255), 100));
      t.Darker[static_cast<std::size_t>(v)] =
          static_cast<std::uint8_t>(std::min<std::int64_t>(vcl::Round(v * 0.8), 160));
    }
    return t;
  }();
  return tables;
}

TColor Shade(TColor c, const std::array<std::uint8_t, 256>& channel) {
  return vcl::RGB(channel[vcl::GetRValue(c)], channel[vcl::GetGValue(c)],
                  channel[vcl::GetBValue(c)]);
}

}  // namespace

TColor LighterShade(TColor color) {
  const TColor c = vcl::ColorToRGB(color);
  if (c == 0) return vcl::RGB(50, 50, 50);
  return Shade(c, ShadeTables().Lighter);
}

TColor DarkerShade(TColor color) {
  return Shade(vcl::ColorToRGB(color), ShadeTables().Darker);
}

void DrawBevel(vcl::TGraphicControl& control, TBevelCut inner, TBevelCut outer, std::int64_t width,
               TColor bevelColor) {
  if (inner == vcl::bvSpace || outer == vcl::bvSpace) return;
  vcl::TRect rect = control.ClientRect();
  const TColor light = LighterShade(bevelColor);
  const TColor dark = DarkerShade(bevelColor);
  const auto ring = [&](TBevelCut cut, std::int64_t w) {
    if (cut == vcl::bvRaised)
      vcl::Frame3D(control.Canvas(), rect, light, dark, w);
    else
      vcl::Frame3D(control.Canvas(), rect, dark, light, w);
  };
  if (IsRing(outer) && outer == inner) {
    ring(outer, vcl::MulChecked(2, width));
    return;
  }
  if (IsRing(outer)) ring(outer, width);
  if (IsRing(inner)) ring(inner, width);
}

void ApplyAutoColors(vcl::TControl& control, bool autoColor, TColor& ticColor, TColor& bevelColor) {
  if (!autoColor || !control.ParentColor()) return;
  const TColor contrast = ContrastColor(control.Color());
  control.Font().SetColor(contrast);
  ticColor = contrast;
  bevelColor = control.Color();
}

std::int64_t Place(double deviceScale, double c, std::int64_t offset) {
  return vcl::AddChecked(vcl::Round(deviceScale * c), offset);
}

void SetUpCanvas(vcl::TCanvas& canvas, const vcl::TControl& control, bool showBorder,
                 TColor ticColor, double deviceScaleX, double deviceScaleY, std::int32_t offsetX,
                 std::int32_t offsetY) {
  canvas.SetFont(control.Font());
  canvas.Font().SetSize(control.Font().Size());
  canvas.Brush().SetColor(control.Color());
  canvas.Pen().SetColor(showBorder ? vcl::clBlack : control.Color());
  const vcl::TRect r = control.ClientRect();
  const auto at = [](double scale, std::int64_t c, std::int32_t offset) {
    return Place(scale, static_cast<double>(c), offset);
  };
  canvas.Rectangle(at(deviceScaleX, r.Left, offsetX), at(deviceScaleY, r.Top, offsetY),
                   at(deviceScaleX, r.Right, offsetX), at(deviceScaleY, r.Bottom, offsetY));
  canvas.Pen().SetColor(ticColor);
  canvas.Pen().SetStyle(vcl::psSolid);
}

double LengthTickSpacing(TLengthUnits units, std::int32_t pixelsPerInch,
                         std::int32_t inchDivisions) {
  double spacing = 0;
  if (units == luActualInches) {
    if (inchDivisions < 1) return 0;
    spacing = static_cast<double>(pixelsPerInch) / inchDivisions;
  } else {
    spacing = static_cast<double>(vcl::Round(pixelsPerInch / 5.08));
  }
  return spacing > 0 ? spacing : 0;
}

std::int64_t OffsetPixelsPerInch(int sizeMM, int res) {
  if (sizeMM <= 0)
    throw vcl::EPrinter("Print: the printer reports a printable size of " + vcl::IntToStr(sizeMM) +
                        " mm, so inches cannot be converted to pixels");
  const double inches = sizeMM / 25.4;
  return vcl::Round(res / inches);
}

std::array<std::int32_t, 2> PrintOffsets(std::int64_t ppiX, std::int64_t ppiY, double xOffset,
                                         double yOffset) {
  // Both offsets are worked out before either is stored.
  return {PrintOffset(ppiX, xOffset, "horizontal"), PrintOffset(ppiY, yOffset, "vertical")};
}

std::array<std::int32_t, 2> PrintOffsetsOn(const vcl::TPrinterCaps& caps, double xOffset,
                                           double yOffset) {
  const std::int64_t ppiX = OffsetPixelsPerInch(caps.Get(vcl::HORZSIZE), caps.Get(vcl::HORZRES));
  const std::int64_t ppiY = OffsetPixelsPerInch(caps.Get(vcl::VERTSIZE), caps.Get(vcl::VERTRES));
  return PrintOffsets(ppiX, ppiY, xOffset, yOffset);
}

void CheckPrintingScreen(int screenWidth) {
  if (screenWidth <= 0)
    throw vcl::Exception("Cannot print: the screen is " + vcl::IntToStr(screenWidth) +
                         " pixels wide, so the printing scale is undefined");
}

double PrintingDeviceScale(int pageWidth, int screenWidth) {
  CheckPrintingScreen(screenWidth);
  return static_cast<double>(pageWidth) / screenWidth;
}

void AbandonJob(vcl::TPrinter& printer) noexcept {
  try {
    printer.Abort();
  } catch (...) {
    // The error that stopped the print is the one the caller needs.
  }
}

void PrintRuler(vcl::TGraphicControl& ruler, vcl::TCanvas*& drawCanvas, std::int32_t& offsetX,
                std::int32_t& offsetY, double xOffset, double yOffset, bool doBeginDoc,
                bool doEndDoc) {
  vcl::TPrinter& printer = ruler.PaintContext().Printer();
  const auto [x, y] = PrintOffsetsOn(printer.Backend().Caps(), xOffset, yOffset);
  offsetX = x;
  offsetY = y;
  drawCanvas = &printer.Canvas();
  bool opened = false;
  try {
    if (doBeginDoc) {
      printer.BeginDoc();
      opened = true;
    }
    ruler.Paint();
    if (doEndDoc) printer.EndDoc();
  } catch (...) {
    // A later screen paint must not land on the printer, nor a half-printed job stay open.
    drawCanvas = &ruler.Canvas();
    if (opened) AbandonJob(printer);
    throw;
  }
  drawCanvas = &ruler.Canvas();
}

vcl::TPropInfo InheritedProperty(std::string_view name,
                                 std::optional<std::int64_t> declaredDefault) {
  vcl::TPropInfo prop = vcl::ControlProperty(name);
  if (declaredDefault) prop.Default = vcl::TPropValue(*declaredDefault);
  return prop;
}

}  // namespace vkrulers::detail
