/*
 * Keeps results of a paint pass beside the inputs they came from, and reuses them while those
 * inputs match. For ticks, a pass calls FindTicks first; on null it calls StartTicks, adds its
 * ticks and calls KeepTicks. ReleaseTicks ends the use either way.
 */
#include "ScaleMemo.h"

#include <utility>

#include "vcl/NumberText.h"

namespace vkrulers::detail {

const TCustomScale& TScaleMemo::Scale(double min, double max, double div, bool reversedWithStep) {
  if (!FScaleRange.Matches(min, max, div) || FReversedWithStep != reversedWithStep) {
    // The key is recorded after the result, so an exception from SettleCustomScale leaves the old
    // scale with its old key.
    FScale = SettleCustomScale(min, max, div, reversedWithStep);
    FScaleRange = {min, max, div, true};
    FReversedWithStep = reversedWithStep;
  }
  return FScale;
}

int TScaleMemo::ProperDecimals(double min, double max, double div) {
  if (!FDecimalsRange.Matches(min, max, div)) {
    FDecimals = detail::ProperDecimals(min, max, div);
    FDecimalsRange = {min, max, div, true};
  }
  return FDecimals;
}

namespace {

bool SameTickInputs(const TScaleMemo::TTickInputs& a, const TScaleMemo::TTickInputs& b) {
  return SameBits(a.Min, b.Min) && SameBits(a.Max, b.Max) && SameBits(a.Div, b.Div) &&
         SameBits(a.FirstTickPos, b.FirstTickPos) && SameBits(a.AlongScale, b.AlongScale) &&
         SameBits(a.AcrossScale, b.AcrossScale) && a.Length == b.Length && a.Breadth == b.Breadth &&
         a.OffsetAlong == b.OffsetAlong && a.OffsetAcross == b.OffsetAcross &&
         a.Placement == b.Placement && a.ShowBorder == b.ShowBorder && a.Forward == b.Forward;
}

}  // namespace

const std::vector<TScaleMemo::TTick>* TScaleMemo::FindTicks(const TTickInputs& inputs) const {
  if (!FTicksKnown || FTicksBusy || !SameTickInputs(inputs, FTickInputs)) return nullptr;
  return &FTicks;
}

bool TScaleMemo::StartTicks() {
  if (FTicksBusy) return false;
  FTicksBusy = true;
  // Unknown until KeepTicks runs, so a pass that stops halfway leaves no partial list for
  // FindTicks to return.
  FTicksKnown = false;
  FTicks.clear();
  return true;
}

void TScaleMemo::KeepTicks(const TTickInputs& inputs) {
  FTickInputs = inputs;
  FTicksKnown = true;
}

const std::string& TScaleMemo::KeepLabel(const TLabelInputs& inputs, std::int32_t tickIndex,
                                         double value, std::string text) {
  if (!Same(inputs, FLabelInputs)) {
    // All labels share one set of inputs, so a change makes every entry unknown.
    for (TLabel& label : FLabels) label.Known = false;
    FLabelInputs = inputs;
  }
  // The index must not be negative, as the cast would make it huge. Index 5 on three entries grows
  // the list to six, with 3 and 4 unknown.
  const auto index = static_cast<std::size_t>(tickIndex);
  if (index >= FLabels.size()) FLabels.resize(index + 1);
  TLabel& label = FLabels[index];
  label = {true, value, std::move(text)};
  return label.Text;
}

const std::string& TScaleMemo::NumberText(std::int32_t n) {
  if (n < 0) return FOtherNumberText = vcl::IntToStr(n);
  const auto index = static_cast<std::size_t>(n);
  // Fills the gap in order: asking an empty deque for 3 adds 0, 1, 2 and 3.
  while (FNumberTexts.size() <= index)
    FNumberTexts.push_back(vcl::IntToStr(static_cast<std::int64_t>(FNumberTexts.size())));
  return FNumberTexts[index];
}

}  // namespace vkrulers::detail
