#include "ScaleMemo.h"

#include <utility>

namespace vkrulers::detail {

const TCustomScale& TScaleMemo::Scale(double min, double max, double div, bool reversedWithStep) {
  if (!FScaleRange.Matches(min, max, div) || FReversedWithStep != reversedWithStep) {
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

const std::string* TScaleMemo::FindLabel(const TLabelInputs& inputs, std::int32_t tickIndex,
                                         double value) const {
  if (tickIndex < 0 || static_cast<std::size_t>(tickIndex) >= FLabels.size()) return nullptr;
  const TLabel& label = FLabels[static_cast<std::size_t>(tickIndex)];
  if (!label.Known || !Same(label.Value, value) || !Same(inputs, FLabelInputs)) return nullptr;
  return &label.Text;
}

const std::string& TScaleMemo::KeepLabel(const TLabelInputs& inputs, std::int32_t tickIndex,
                                         double value, std::string text) {
  if (!Same(inputs, FLabelInputs)) {
    for (TLabel& label : FLabels) label.Known = false;
    FLabelInputs = inputs;
  }
  const auto index = static_cast<std::size_t>(tickIndex);
  if (index >= FLabels.size()) FLabels.resize(index + 1);
  TLabel& label = FLabels[index];
  label = {true, value, std::move(text)};
  return label.Text;
}

}  // namespace vkrulers::detail
