// What a paint pass works out from the range alone, kept by the ruler between
// passes: the custom scale, the automatic decimals and the label texts. Each
// is worked out again only when an input of it changes, so that a repaint of
// an unchanged ruler spends its time on drawing.
#pragma once

#include <bit>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "RulerCommon.h"

namespace vkrulers::detail {

// Equal as bits: -0 is not 0, and a NaN is itself.
inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

class TScaleMemo {
 public:
  // SettleCustomScale(min, max, div, reversedWithStep); the result stays
  // valid until the next call.
  const TCustomScale& Scale(double min, double max, double div, bool reversedWithStep);
  // ProperDecimals(min, max, div).
  int ProperDecimals(double min, double max, double div);

  // What the ticks of a custom scale are placed from: the range and step,
  // the direction, the placement and the border, the ruler's size on the
  // device and its offsets, and the first tick's position.
  struct TTickInputs {
    double Min = 0, Max = 0, Div = 0;
    double FirstTickPos = 0;
    double AlongScale = 0, AcrossScale = 0;
    std::int64_t Length = 0, Breadth = 0;
    std::int64_t OffsetAlong = 0, OffsetAcross = 0;
    std::uint8_t Placement = 0;
    bool ShowBorder = false;
    bool Forward = false;
  };
  // One tick as a pass drew it: a line at `Along` from `From` to `To` across
  // the ruler, for the tick value `Value`.
  struct TTick {
    std::int64_t Along = 0, From = 0, To = 0;
    double Value = 0;
  };
  // The ticks kept for `inputs`, or null; null too while a pass is planning
  // or drawing them (a pass inside a pass works them out itself).
  const std::vector<TTick>* FindTicks(const TTickInputs& inputs) const;
  // Starts keeping the ticks of a pass: false (keep none) while another pass
  // uses them.
  bool StartTicks();
  void AddTick(const TTick& tick) { FTicks.push_back(tick); }
  // The pass placed every tick from `inputs`: they are kept for the next one.
  void KeepTicks(const TTickInputs& inputs);
  // A pass that started or found the ticks is done with them (also when it fails).
  void ReleaseTicks() { FTicksBusy = false; }
  // Marks the kept ticks as in use by a pass that found them.
  void UseTicks() { FTicksBusy = true; }

  // What a label text is worked out from, besides its value.
  struct TLabelInputs {
    double Min = 0;
    double Max = 0;
    std::uint8_t Decimals = 0;
    bool AutoFormat = false;
    TLabelFormat Format = lfFixed;
  };
  // The text kept for tick `tickIndex` when it was worked out from `value`
  // and `inputs`, or null.
  const std::string* FindLabel(const TLabelInputs& inputs, std::int32_t tickIndex,
                               double value) const {
    if (tickIndex < 0 || static_cast<std::size_t>(tickIndex) >= FLabels.size()) return nullptr;
    const TLabel& label = FLabels[static_cast<std::size_t>(tickIndex)];
    if (!label.Known || !SameBits(label.Value, value) || !Same(inputs, FLabelInputs))
      return nullptr;
    return &label.Text;
  }
  // The text of the whole number `n` (IntToStr), as a length scale labels its
  // ticks: kept for every number up to the largest asked, so that a pass
  // writes its labels without forming them again. The text stays valid as
  // long as the memo.
  const std::string& NumberText(std::int32_t n);

  // Keeps `text` as the label of tick `tickIndex`, worked out from `value`
  // and `inputs` (forgetting the labels of other inputs); the kept text stays
  // valid until the next call.
  const std::string& KeepLabel(const TLabelInputs& inputs, std::int32_t tickIndex, double value,
                               std::string text);

 private:
  static bool Same(const TLabelInputs& a, const TLabelInputs& b) {
    return SameBits(a.Min, b.Min) && SameBits(a.Max, b.Max) && a.Decimals == b.Decimals &&
           a.AutoFormat == b.AutoFormat && a.Format == b.Format;
  }

  struct TRange {
    double Min = 0, Max = 0, Div = 0;
    bool Known = false;
    bool Matches(double min, double max, double div) const {
      return Known && SameBits(Min, min) && SameBits(Max, max) && SameBits(Div, div);
    }
  };
  TRange FScaleRange;
  bool FReversedWithStep = false;
  TCustomScale FScale;
  TRange FDecimalsRange;
  int FDecimals = 0;

  TTickInputs FTickInputs;
  std::vector<TTick> FTicks;
  bool FTicksKnown = false;
  bool FTicksBusy = false;

  struct TLabel {
    bool Known = false;
    double Value = 0;
    std::string Text;
  };
  TLabelInputs FLabelInputs;
  std::vector<TLabel> FLabels;  // by tick index
  // By number from 0; a deque, so that adding a number moves none before it.
  std::deque<std::string> FNumberTexts;
  std::string FOtherNumberText;  // of a number below 0, the last asked
};

}  // namespace vkrulers::detail
