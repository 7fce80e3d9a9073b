#include "vkrulers/CanvasScale.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace vkrulers {
namespace {

// A step of the scale: Mantissa × 10^Exponent, the mantissa 1, 2 or 5.
struct TStep {
  int Mantissa = 1;
  int Exponent = 0;

  double Value() const {
    return Exponent >= 0 ? Mantissa * Power(Exponent) : Mantissa / Power(-Exponent);
  }
  // The next larger step: 1 → 2 → 5 → 10.
  TStep Next() const {
    if (Mantissa == 1) return {2, Exponent};
    if (Mantissa == 2) return {5, Exponent};
    return {1, Exponent + 1};
  }
  // The finer step that divides this one: 10 → 5, 5 → 1, 2 → 1.
  TStep Finer() const {
    if (Mantissa == 1) return {5, Exponent - 1};
    return {1, Exponent};
  }
  // The decimals a label of this step needs.
  int Decimals() const { return Exponent < 0 ? -Exponent : 0; }
  // A value of index × step, rounded once: through an exact power of ten.
  double Times(double index) const {
    return Exponent >= 0 ? index * Mantissa * Power(Exponent) : index * Mantissa / Power(-Exponent);
  }
  static double Power(int n) { return std::pow(10.0, n); }
};

// The smallest step of at least `x` (a finite value above 0).
TStep StepOfAtLeast(double x) {
  auto e = static_cast<int>(std::floor(std::log10(x)));
  TStep s{1, e};
  // log10 may be a hair off at exact powers of ten: start one below and climb.
  s.Exponent -= 1;
  while (s.Value() < x) s = s.Next();
  return s;
}

// How many steps of `fine` make one of `coarse` (coarse a multiple of fine).
std::int64_t Ratio(TStep coarse, TStep fine) {
  std::int64_t r = coarse.Mantissa;
  for (int e = fine.Exponent; e < coarse.Exponent; ++e) r *= 10;
  return r / fine.Mantissa;
}

// Indices of a step beyond this are too large for a double to count one by one.
constexpr double kMaxIndex = 0x1p52;
// The error a tick's pixel may have.
constexpr double kPixelPrecision = 1.0 / 256;
// The most ticks one layout holds (a ruler of some hundred thousand pixels).
constexpr double kMaxTicks = 100000;
// Steps a layout tries before it gives up labelling.
constexpr int kMaxLabelSteps = 64;

// The text widths a label step's labels need at most: the labels of both
// ends of the range, and the same with every digit an 8, the widest digit
// of most fonts, so that the step does not change as the values scroll by.
double WidestLabel(const TCanvasView& view, TStep step, const TLabelWidth& width) {
  const double s = step.Value();
  double widest = 0;
  for (double end : {std::floor(view.Lower() / s), std::ceil(view.Upper() / s)}) {
    std::string text = CanvasLabelText(step.Times(end), step.Decimals());
    widest = std::max(widest, width(text));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c >= '0' && c <= '7'; }, '8');
    widest = std::max(widest, width(text));
  }
  return widest;
}

bool Finite(double v) {
  return std::isfinite(v);
}

// The labels of `step` in sight, or none when two of them would touch.
std::optional<std::vector<TCanvasLabel>> PlaceLabels(const TCanvasView& view, TStep step,
                                                     double reach, const TLabelWidth& width,
                                                     const TCanvasSpacing& spacing) {
  const double s = step.Value();
  // A label whose text reaches into sight may stand up to `reach` pixels before the start.
  const double first = std::ceil(view.ValueAt(-reach) / s);
  const double last = std::floor(view.Upper() / s);
  std::vector<TCanvasLabel> labels;
  for (double i = first; i <= last; ++i) {
    const double value = step.Times(i);
    TCanvasLabel label;
    label.Pixel = view.PixelOf(value);
    label.Start = label.Pixel + spacing.LabelGap;
    label.Value = value;
    label.Text = CanvasLabelText(value, step.Decimals());
    label.Width = width(label.Text);
    if (!(label.Width >= 0) || !Finite(label.Width)) return std::nullopt;
    if (label.Start + label.Width <= 0) continue;
    if (!labels.empty()) {
      const TCanvasLabel& before = labels.back();
      if (before.Start + before.Width + spacing.LabelPadding > label.Pixel) return std::nullopt;
    }
    labels.push_back(std::move(label));
  }
  return labels;
}

}  // namespace

std::optional<TCanvasView> TCanvasView::OfRange(double lower, double upper, double length) {
  if (!Finite(lower) || !Finite(upper) || !Finite(length) || !(lower < upper) || !(length > 0))
    return std::nullopt;
  const double ppu = length / (upper - lower);
  TCanvasView view{-lower * ppu, ppu, length};
  if (!view.Valid()) return std::nullopt;
  return view;
}

TCanvasView TCanvasView::OfScroll(double contentOrigin, double scrollValue, double rulerOffset,
                                  double pixelsPerUnit, double length) {
  return {contentOrigin - scrollValue - rulerOffset, pixelsPerUnit, length};
}

bool TCanvasView::Valid() const {
  return Finite(Origin) && Finite(PixelsPerUnit) && Finite(Length) && PixelsPerUnit > 0 &&
         Length > 0 && Finite(Lower()) && Finite(Upper());
}

std::optional<std::pair<double, double>> HighlightSpan(const TCanvasView& view, double from,
                                                       double to) {
  if (!view.Valid() || !Finite(from) || !Finite(to)) return std::nullopt;
  double a = view.PixelOf(std::min(from, to));
  double b = view.PixelOf(std::max(from, to));
  a = std::max(a, 0.0);
  b = std::min(b, view.Length);
  if (!(a < b)) return std::nullopt;
  return std::pair{a, b};
}

std::string CanvasLabelText(double value, int decimals) {
  if (!Finite(value)) return {};
  if (value == 0) value = 0;  // no "-0"
  std::array<char, 64> buffer{};
  std::to_chars_result r;
  if (std::fabs(value) >= 1e15) {
    r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                      std::chars_format::scientific, 3);
  } else {
    const int d = std::clamp(decimals, 0, 17);
    r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                      d);
  }
  std::string text(buffer.data(), r.ptr);
  // 0, or a value that rounds to it, is written as a plain 0.
  if (text.find_first_not_of("-0.") == std::string::npos) return "0";
  return text;
}

double CanvasTickLength(int level, double breadth, double labelEnd) {
  if (level <= 0) return breadth;
  const double room = std::max(breadth - labelEnd - 1, 0.0);
  constexpr std::array<double, 3> kOfBreadth{0.5, 0.3, 0.2};
  constexpr std::array<double, 3> kOfRoom{1.0, 0.6, 0.4};
  const auto i = static_cast<std::size_t>(std::min(level, 3) - 1);
  return std::round(std::min(breadth * kOfBreadth[i], room * kOfRoom[i]));
}

TCanvasLayout LayOutCanvasScale(const TCanvasView& view, const TLabelWidth& width,
                                const TCanvasSpacing& spacing) {
  TCanvasLayout layout;
  if (!view.Valid() || !width) return layout;
  // Where a value's pixel is off by more than a fraction of a pixel, the
  // ticks would stand unevenly: the values are too large for their pixels.
  const double farthest = std::max(std::fabs(view.Origin), std::fabs(view.Origin - view.Length));
  if ((farthest + view.Length) * std::numeric_limits<double>::epsilon() > kPixelPrecision)
    return layout;
  const double minSpacing = std::max(spacing.MinTickSpacing, 1.0);
  const double finest = minSpacing / view.PixelsPerUnit;
  if (!Finite(finest) || !(finest > 0)) return layout;
  const TStep first = StepOfAtLeast(finest);

  // The label step: the smallest that holds its widest label between two labelled ticks.
  std::optional<TStep> labelStep;
  std::vector<TCanvasLabel> labels;
  TStep candidate = first;
  for (int n = 0; n < kMaxLabelSteps; ++n, candidate = candidate.Next()) {
    const double pixels = candidate.Value() * view.PixelsPerUnit;
    if (!Finite(pixels)) break;
    const double widest = WidestLabel(view, candidate, width);
    if (pixels < widest + spacing.LabelGap + spacing.LabelPadding) continue;
    if (std::max(std::fabs(view.Lower()), std::fabs(view.Upper())) / candidate.Value() > kMaxIndex)
      continue;
    std::optional<std::vector<TCanvasLabel>> placed =
        PlaceLabels(view, candidate, widest + spacing.LabelGap, width, spacing);
    if (!placed) continue;
    labelStep = candidate;
    labels = std::move(*placed);
    break;
  }

  // The tick steps, coarsest first: the label step (or the finest that fits
  // when no label does) and finer ones while they stay far enough apart.
  std::vector<TStep> steps;
  if (labelStep) {
    steps.push_back(*labelStep);
    for (TStep s = labelStep->Finer(); steps.size() < kCanvasTickLevels; s = s.Finer()) {
      if (s.Value() * view.PixelsPerUnit < minSpacing) break;
      steps.push_back(s);
    }
  } else {
    steps.push_back(first);
  }
  const TStep fine = steps.back();
  const double f = fine.Value();
  const double lowIndex = std::ceil(view.Lower() / f);
  const double highIndex = std::floor(view.Upper() / f);
  if (!(std::fabs(lowIndex) <= kMaxIndex && std::fabs(highIndex) <= kMaxIndex)) return layout;
  if (highIndex - lowIndex > kMaxTicks) return layout;

  layout.LabelStep = labelStep ? labelStep->Value() : 0;
  layout.Decimals = labelStep ? labelStep->Decimals() : 0;
  for (std::size_t i = 1; i < steps.size(); ++i) layout.SubSteps.push_back(steps[i].Value());
  std::array<std::int64_t, kCanvasTickLevels> ratios{};
  for (std::size_t i = 0; i < steps.size(); ++i) ratios[i] = Ratio(steps[i], fine);
  for (double i = lowIndex; i <= highIndex; ++i) {
    const auto index = static_cast<std::int64_t>(i);
    int level = static_cast<int>(steps.size()) - 1;
    for (std::size_t l = 0; l < steps.size(); ++l) {
      if (index % ratios[l] == 0) {
        level = static_cast<int>(l);
        break;
      }
    }
    // Without labels the coarsest ticks are not labelled ones.
    if (!labelStep) level = 1;
    const double value = fine.Times(i);
    layout.Ticks.push_back({view.PixelOf(value), value, level});
  }
  layout.Labels = std::move(labels);
  return layout;
}

}  // namespace vkrulers
