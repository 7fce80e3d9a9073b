// The code THRuler and TVRuler share, written once over the axis: construction,
// the setters, printing, the frame of the paint pass and the loops of both
// scales. TRulerCore::Axis<R> names what tells one ruler from the other; the
// steps that differ in more than a value (the labels, the far-edge ticks of the
// inch and millimetre scales) are each ruler's own, in HRuler.cpp and VRuler.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "RulerCommon.h"
#include "ScaleMemo.h"
#include "vcl/Arithmetic.h"
#include "vcl/Canvas.h"
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/WinControl.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers::detail {

// The drawing of one pass along a ruler's axis: `along` runs with the scale
// (x on the horizontal ruler, y on the vertical one), `across` over the ruler.
template <bool Horizontal>
struct TAxisPen {
  vcl::TCanvas& Canvas;
  // Device pixels per control pixel across the ruler (y on the horizontal
  // ruler, x on the vertical one), and along it.
  double AcrossScale;
  double AlongScale;
  std::int64_t OffsetAlong;
  std::int64_t OffsetAcross;
  // The ruler's length and breadth in control pixels.
  std::int64_t Length;
  std::int64_t Breadth;
  // Where the ruler ends along its axis on the device.
  double End;

  void MoveTo(std::int64_t along, std::int64_t across) {
    if constexpr (Horizontal)
      Canvas.MoveTo(along, across);
    else
      Canvas.MoveTo(across, along);
  }
  void LineTo(std::int64_t along, std::int64_t across) {
    if constexpr (Horizontal)
      Canvas.LineTo(along, across);
    else
      Canvas.LineTo(across, along);
  }
  // Where a middle tick `length` long starts, centred across the ruler.
  std::int64_t MiddleTickStart(std::int64_t length) const {
    const std::int64_t centre = vcl::Round(static_cast<double>(Breadth) * AcrossScale) / 2;
    return vcl::AddChecked(OffsetAcross, centre - length / 2);
  }
  // A middle tick `length` long at `along`, centred across the ruler.
  void MiddleTick(std::int64_t along, std::int64_t length, bool clear) {
    detail::MiddleTick(Canvas, Horizontal, along, MiddleTickStart(length), length, clear);
  }
};

struct TRulerCore {
  template <class R>
  struct Axis;

  // ---- construction and properties ----

  template <class R>
  static void Construct(R& r, vcl::TComponent* owner) {
    using A = Axis<R>;
    auto* window = dynamic_cast<vcl::TWinControl*>(owner);
    if (window) r.SetParent(window);
    r.FScaleMemo = std::make_unique<TScaleMemo>();
    r.FDrawCanvas = &r.Canvas();
    r.FShowBorder = true;
    r.FInchDivisions = 8;
    if (window) r.SetColor(window->Color());
    r.FBevelColor = r.Color();
    r.FAutoColor = true;
    // Only the maximum differs from the zeroed fields: this is the one paint of construction.
    (r.*A::SetMin)(0);
    (r.*A::SetMax)(100);
    (r.*A::SetDiv)(0);
    r.SetHeight(A::InitialHeight);
    r.SetWidth(A::InitialWidth);
    r.SetDecimals(0);
    r.FAutoDecimals = true;
    r.Font().SetName("arial");
    r.Font().SetSize(6);
    r.Font().SetColor(r.ProperColor(r.Color()));
    r.*A::Direction = true;
    r.FDivisionPlacement = A::FirstPlacement;
    r.FLengthUnits = luCustom;
    r.FTicColor = r.ProperColor(r.Color());
    r.FLabelFormat = lfFixed;
    r.FAutoLabelFormat = false;
    r.FBevelInner = vcl::bvNone;
    r.FBevelOuter = vcl::bvRaised;
    r.FBevelWidth = 1;
    r.FDecimals = 0;
  }

  template <class R>
  static std::span<const vcl::TPropInfo> Properties() {
    using A = Axis<R>;
    static const auto table =
        TAxisProperties<R, A::MinGetter, A::SetMin, A::MaxGetter, A::SetMax, A::DivGetter,
                        A::SetDiv, A::DirectionGetter, A::SetDirection, &R::DivisionPlacement,
                        &R::SetDivisionPlacement>{
            A::MinName,       A::MaxName,        A::DivName,       A::DirectionName,
            A::PlacementInfo, A::FirstPlacement, A::InitialHeight, A::InitialWidth}
            .Table();
    return table;
  }

  // When a setter that stored a new value paints.
  enum class TRepaint : std::uint8_t { IfVisible, Always };

  // A setter's repaint: the pass now, or, inside an update scope, the
  // automatic values it would settle now and the pass at the scope's end, so
  // that later setters compare with the values a pass would have left.
  template <class R>
  static void Repaint(R& r, TRepaint when) {
    if (when != TRepaint::Always && !r.Visible()) return;
    if (!r.Updating()) {
      r.Paint();
      return;
    }
    if (r.Loading()) {
      // AutoDecimals is read after the range: the decimals wait for the pass
      // at the scope's end, or a ruler stored with its automatic decimals off
      // would come back with those of its range in place of its own.
      SettleColors(r);
      GuardSpan(r);
    } else {
      Settle(r);
      r.FSettledAt = r.PropertyChanges();
    }
    r.DeferPaint();
  }
  // The common setter: stores a value that differs, tells the windows and repaints.
  template <class R, class T>
  static void Assign(R& r, T& field, T value, TRepaint when, std::string_view name) {
    if (!Store(field, value)) return;
    r.PropertyChanged(name);
    Repaint(r, when);
  }
  // The range setters' version, with their rule of equal reals.
  template <class R>
  static void AssignReal(R& r, double& field, double value, std::string_view name) {
    if (!StoreReal(field, value)) return;
    r.PropertyChanged(name);
    Repaint(r, TRepaint::IfVisible);
  }
  // An automatic rule's write into a field, told to the windows when it changes it.
  template <class R, class T>
  static void Settled(R& r, T& field, T value, std::string_view name) {
    if (Store(field, value)) r.PropertyChanged(name);
  }

  // Both ends of the range in one step: one pass at most, whatever the order
  // of the values was before.
  template <class R>
  static void SetRange(R& r, double min, double max) {
    using A = Axis<R>;
    const bool minChanged = StoreReal(r.*A::Min, min);
    const bool maxChanged = StoreReal(r.*A::Max, max);
    if (minChanged) r.PropertyChanged(A::MinName);
    if (maxChanged) r.PropertyChanged(A::MaxName);
    if (minChanged || maxChanged) Repaint(r, TRepaint::IfVisible);
  }

  template <class R>
  static void SetDecimals(R& r, std::uint8_t value) {
    if (value == r.FDecimals) return;
    Settled(r, r.FAutoDecimals, false, "AutoDecimals");
    r.FDecimals = value;
    r.PropertyChanged("Decimals");
    Repaint(r, TRepaint::IfVisible);
  }
  template <class R>
  static void SetTicColor(R& r, TColor value) {
    if (value == r.FTicColor) return;
    r.SetAutoColor(false);
    r.FTicColor = value;
    r.PropertyChanged("TicColor");
    Repaint(r, TRepaint::IfVisible);
  }
  template <class R>
  static void SetBevelColor(R& r, TColor value) {
    if (value == r.FBevelColor) return;
    Settled(r, r.FAutoColor, false, "AutoColor");
    r.FBevelColor = value;
    r.PropertyChanged("BevelColor");
    Repaint(r, TRepaint::Always);
  }

  // The automatic values at the start of a pass: the colours, the decimals
  // and the horizontal ruler's span guard (an empty or reversed range is
  // widened to one unit).
  template <class R>
  static void SettleColors(R& r) {
    TColor tic = r.FTicColor, bevel = r.FBevelColor;
    ApplyAutoColors(r, r.FAutoColor, tic, bevel);
    Settled(r, r.FTicColor, tic, "TicColor");
    Settled(r, r.FBevelColor, bevel, "BevelColor");
  }
  template <class R>
  static void SettleColorsAndDecimals(R& r) {
    SettleColors(r);
    if (r.FAutoDecimals) Settled(r, r.FDecimals, DecimalsField(r.SetProperDecimals()), "Decimals");
  }
  template <class R>
  static void GuardSpan(R& r) {
    using A = Axis<R>;
    if constexpr (A::GuardsSpan) {
      if (!(r.*A::Max > r.*A::Min)) {
        r.*A::Max = GuardedMax(r.*A::Min, r.*A::Max);
        r.PropertyChanged(A::MaxName);
      }
    }
  }
  template <class R>
  static void Settle(R& r) {
    SettleColorsAndDecimals(r);
    GuardSpan(r);
  }

  template <class R>
  static std::string DoubleToString(R& r, double value) {
    using A = Axis<R>;
    TLabelFormat format = r.FLabelFormat;
    std::string text =
        LabelText(value, r.*A::Min, r.*A::Max, r.FDecimals, r.FAutoLabelFormat, format);
    Settled(r, r.FLabelFormat, format, "LabelFormat");
    return text;
  }
  // The label of tick `tickIndex` of a pass, whose value is `value`: the text
  // DoubleToString gives, kept for the next pass while its inputs stay.
  template <class R>
  static const std::string& Label(R& r, std::int32_t tickIndex, double value) {
    if (const std::string* text = r.FScaleMemo->FindLabel(LabelInputs(r), tickIndex, value))
      return *text;
    return NewLabel(r, tickIndex, value);
  }
  // A label worked out and kept; apart from the lookup above, so that the
  // lookup of every label of a pass stays a few instructions in its loop.
  template <class R>
  [[gnu::noinline]] static const std::string& NewLabel(R& r, std::int32_t tickIndex, double value) {
    std::string text = DoubleToString(r, value);
    // Taken after the text: it may have settled the format.
    return r.FScaleMemo->KeepLabel(LabelInputs(r), tickIndex, value, std::move(text));
  }
  template <class R>
  static TScaleMemo::TLabelInputs LabelInputs(const R& r) {
    using A = Axis<R>;
    return TScaleMemo::TLabelInputs{r.*A::Min, r.*A::Max, r.FDecimals, r.FAutoLabelFormat,
                                    r.FLabelFormat};
  }
  template <class R>
  static int SetProperDecimals(const R& r) {
    using A = Axis<R>;
    return r.FScaleMemo->ProperDecimals(r.*A::Min, r.*A::Max, r.*A::Div);
  }

  template <class R>
  static void Print(R& r, double xOffset, double yOffset, bool doBeginDoc, bool doEndDoc) {
    PrintRuler(r, r.FDrawCanvas, r.FPrintOffsetX, r.FPrintOffsetY, xOffset, yOffset, doBeginDoc,
               doEndDoc);
  }

  // ---- the paint pass ----

  // The pass an update scope put off. When nothing changed since its last
  // setter settled the automatic values, they are not settled again: the
  // scope ends with the pass that setter would have run.
  template <class R>
  static void DeferredPaint(R& r) {
    Paint(r, r.FSettledAt == r.PropertyChanges());
  }

  template <class R>
  static void Paint(R& r, bool settled = false) {
    using A = Axis<R>;
    typename R::TPaintPass pass(r);
    if (!settled) SettleColorsAndDecimals(r);
    // The context is asked once: the whole pass maps with the same screen.
    const vcl::TPaintContext& context = r.PaintContext();
    const TPrintScale device =
        ChooseDevice(context, r.FDrawCanvas, r.FPrintOffsetX, r.FPrintOffsetY);
    if (!settled) GuardSpan(r);
    const TCustomScale scale =
        r.FScaleMemo->Scale(r.*A::Min, r.*A::Max, r.*A::Div, A::ReversedRangeWithStep);
    double tickPos = A::UnmappedFirstTick(r);
    if (scale.Drawn) tickPos = Map(r, scale.FirstTickValue, scale.ValueSpan, tickPos);
    SetUpCanvas(*r.FDrawCanvas, r, r.FShowBorder, r.FTicColor, device.DeviceScale,
                device.DeviceScaleY, r.FPrintOffsetX, r.FPrintOffsetY);
    if (r.FLengthUnits == luActualInches || r.FLengthUnits == luActualMM)
      A::PaintLengthScale(r, device, scale);
    else if (scale.Drawn)
      A::PaintCustomScale(r, device, scale, tickPos);
    r.SetBevel(r.FBevelInner, r.FBevelOuter, r.FBevelWidth);
  }

  // TickPos of a tick value in control pixels, measured from the end of the
  // axis the scale starts at; raises when the value cannot be mapped.
  template <class R>
  static double MapValue(const R& r, double value, double span) {
    using A = Axis<R>;
    const std::int64_t length = A::Length(r);
    const std::int64_t offset = MapOffset(value, r.*A::Min, length, span);
    return static_cast<double>(A::FromFarEnd(r) ? vcl::SubChecked(length, offset) : offset);
  }
  // MapValue inside a pass: the horizontal ruler draws a tick that cannot be
  // mapped where the last one stood, the vertical ruler ends the pass with the error.
  template <class R>
  static double Map(const R& r, double value, double span, double previous) {
    if constexpr (Axis<R>::SwallowsMappingErrors) {
      try {
        return MapValue(r, value, span);
      } catch (const vcl::Exception&) {
        return previous;
      }
    } else {
      return MapValue(r, value, span);
    }
  }

  template <class R>
  static TAxisPen<Axis<R>::Horizontal> Pen(R& r, const TPrintScale& device) {
    using A = Axis<R>;
    const bool h = A::Horizontal;
    const std::int64_t length = A::Length(r);
    const double along = A::AlongScale(device);
    return {*r.FDrawCanvas,
            A::AcrossScale(device),
            along,
            h ? r.FPrintOffsetX : r.FPrintOffsetY,
            h ? r.FPrintOffsetY : r.FPrintOffsetX,
            length,
            h ? r.Height() : r.Width(),
            static_cast<double>(length) * along +
                static_cast<double>(h ? r.FPrintOffsetX : r.FPrintOffsetY)};
  }

  // The tick loop of the custom scale. `label(tickIndex, even, tickValue)`
  // writes a tick's label with the brush clear. The ticks are placed once
  // and kept: a later pass with the same inputs draws the kept ones.
  template <class R, class Label>
  static void CustomScaleLoop(R& r, TAxisPen<Axis<R>::Horizontal>& pen, const TCustomScale& scale,
                              double tickPos, Label&& label) {
    using A = Axis<R>;
    const TScaleMemo::TTickInputs inputs{r.*A::Min,
                                         r.*A::Max,
                                         r.*A::Div,
                                         tickPos,
                                         pen.AlongScale,
                                         pen.AcrossScale,
                                         pen.Length,
                                         pen.Breadth,
                                         pen.OffsetAlong,
                                         pen.OffsetAcross,
                                         static_cast<std::uint8_t>(r.FDivisionPlacement),
                                         r.FShowBorder,
                                         A::FromFarEnd(r)};
    TScaleMemo& memo = *r.FScaleMemo;
    const bool middle = r.FDivisionPlacement == A::Middle;
    if (const std::vector<TScaleMemo::TTick>* ticks = memo.FindTicks(inputs)) {
      memo.UseTicks();
      TTicksInUse inUse{memo};
      for (std::size_t i = 0; i < ticks->size(); ++i) {
        const TScaleMemo::TTick& tick = (*ticks)[i];
        const bool even = i % 2 == 0;
        DrawTick(pen, middle, even, tick);
        pen.Canvas.Brush().SetStyle(vcl::bsClear);
        label(static_cast<std::int32_t>(i), even, tick.Value);
        pen.Canvas.Brush().SetStyle(vcl::bsSolid);
      }
      return;
    }
    const bool keep = memo.StartTicks();
    std::optional<TTicksInUse> inUse;
    if (keep) inUse.emplace(memo);
    using vcl::AddChecked;
    using vcl::Round;
    using vcl::SubChecked;
    const double ds = pen.AcrossScale;
    const std::int64_t farEdge = Round(static_cast<double>(pen.Breadth) * ds);
    double tickValue = scale.FirstTickValue;
    for (std::int32_t tickIndex = 0; tickValue <= r.*A::Max; ++tickIndex) {
      if (tickIndex == kMaxCustomTicksPerPass) break;
      const bool even = tickIndex % 2 == 0;
      const std::int64_t multiplier = A::CustomTickBase + even + (tickIndex % 10 == 0);
      TScaleMemo::TTick tick;
      tick.Along = Place(pen.AlongScale, tickPos, pen.OffsetAlong);
      tick.Value = tickValue;
      const double length = static_cast<double>(multiplier * (pen.Breadth / 5));
      // Each end is worked out where the pen needs it, so that a failure
      // leaves the pen where it did.
      switch (r.FDivisionPlacement) {
        case A::NearEdge:
          tick.From = SubChecked(AddChecked(Round(ds), pen.OffsetAcross), r.FShowBorder ? 0 : 1);
          pen.MoveTo(tick.Along, tick.From);
          tick.To = Place(ds, length, pen.OffsetAcross);
          pen.LineTo(tick.Along, tick.To);
          break;
        case A::FarEdge: {
          tick.From = AddChecked(farEdge, pen.OffsetAcross);
          pen.MoveTo(tick.Along, tick.From);
          tick.To = SubChecked(tick.From, Round(length * ds));
          pen.LineTo(tick.Along, tick.To);
          break;
        }
        case A::Middle: {
          // The horizontal ruler forms this length in reals, without the
          // integer division of the edge ticks.
          const std::int64_t tickLength =
              A::MiddleTickInReals ? Round(static_cast<double>(pen.Breadth) * ds / 5.0 * multiplier)
                                   : Round(length * ds);
          tick.From = pen.MiddleTickStart(tickLength);
          tick.To = AddChecked(tick.From, tickLength);
          DrawTick(pen, true, even, tick);
          break;
        }
      }
      if (keep) memo.AddTick(tick);
      pen.Canvas.Brush().SetStyle(vcl::bsClear);
      label(tickIndex, even, tickValue);
      pen.Canvas.Brush().SetStyle(vcl::bsSolid);
      tickValue += scale.DivisionStep;
      tickPos = Map(r, tickValue, scale.ValueSpan, tickPos);
    }
    if (keep) memo.KeepTicks(inputs);
  }

  // Marks a pass's use of the kept ticks for as long as it lives.
  struct TTicksInUse {
    TScaleMemo& Memo;
    explicit TTicksInUse(TScaleMemo& memo) : Memo(memo) {}
    ~TTicksInUse() { Memo.ReleaseTicks(); }
    TTicksInUse(const TTicksInUse&) = delete;
    TTicksInUse& operator=(const TTicksInUse&) = delete;
  };

  // A tick of the custom scale from tick.From to tick.To across the ruler; a
  // middle tick where a label may stand (`clear`) only moves the pen.
  template <bool Horizontal>
  static void DrawTick(TAxisPen<Horizontal>& pen, bool middle, bool clear,
                       const TScaleMemo::TTick& tick) {
    if (middle) {
      detail::MiddleTick(pen.Canvas, Horizontal, tick.Along, tick.From, tick.To - tick.From, clear);
      return;
    }
    pen.MoveTo(tick.Along, tick.From);
    pen.LineTo(tick.Along, tick.To);
  }

  // The tick loop of the inch and millimetre scales, `spacing` device pixels
  // apart. `farTick(along, weight, length)` draws a tick at the far edge,
  // `label(tickIndex, whole)` the label a tick may carry.
  template <class R, class FarTick, class Label>
  static void LengthScaleLoop(R& r, TAxisPen<Axis<R>::Horizontal>& pen, double spacing,
                              FarTick&& farTick, Label&& label) {
    using A = Axis<R>;
    const bool inches = r.FLengthUnits == luActualInches;
    const double length = static_cast<double>(pen.Length) * pen.AlongScale;
    const std::int64_t unit =
        vcl::Round(static_cast<double>(pen.Breadth) * pen.AcrossScale / (inches ? 10 : 4));
    const bool forward = A::Forward(r);
    const std::int64_t offsetAlong = pen.OffsetAlong, offsetAcross = pen.OffsetAcross;
    const std::int32_t inchDivisions = r.FInchDivisions;
    // Read once, like the rest of the pass's inputs above.
    const auto placement = r.FDivisionPlacement;
    double tickPos = forward ? 0.0 : length;
    for (std::int32_t tickIndex = 0; forward ? length > tickPos : tickPos > 0; ++tickIndex) {
      if (tickIndex == kMaxTicksPerPass) break;
      const std::int64_t weight =
          inches ? InchTickWeight(tickIndex) : MillimetreTickWeight(tickIndex);
      // Where a label may stand: whole inches or whole centimetres, the first tick included.
      const bool whole = inches ? tickIndex % inchDivisions == 0 : tickIndex % 2 == 0;
      const std::int64_t along = vcl::AddChecked(vcl::Round(tickPos), offsetAlong);
      const std::int64_t tick = vcl::MulChecked(unit, weight);
      switch (placement) {
        case A::NearEdge:
          pen.MoveTo(along, offsetAcross);
          pen.LineTo(along, vcl::AddChecked(offsetAcross, tick));
          break;
        case A::FarEdge:
          farTick(along, weight, tick);
          break;
        case A::Middle:
          pen.MiddleTick(along, tick, whole);
          break;
      }
      label(tickIndex, whole);
      tickPos = forward ? tickPos + spacing : tickPos - spacing;
    }
  }
};

template <>
struct TRulerCore::Axis<THRuler> {
  static constexpr bool Horizontal = true;
  static constexpr auto Min = &THRuler::FXMin;
  static constexpr auto Max = &THRuler::FXMax;
  static constexpr auto Div = &THRuler::FXDiv;
  static constexpr auto Direction = &THRuler::FLeftToRight;
  static constexpr auto MinGetter = &THRuler::XMin;
  static constexpr auto MaxGetter = &THRuler::XMax;
  static constexpr auto DivGetter = &THRuler::XDiv;
  static constexpr auto DirectionGetter = &THRuler::LeftToRight;
  static constexpr auto SetMin = &THRuler::SetXMin;
  static constexpr auto SetMax = &THRuler::SetXMax;
  static constexpr auto SetDiv = &THRuler::SetXDiv;
  static constexpr auto SetDirection = &THRuler::SetLefttoRight;
  static constexpr std::string_view MinName = "XMin", MaxName = "XMax", DivName = "XDiv",
                                    DirectionName = "LeftToRight";
  static constexpr const vcl::TEnumInfo& PlacementInfo = THRDivisionPlacementInfo;
  static constexpr THRDivisionPlacement FirstPlacement = dpTop;
  static constexpr THRDivisionPlacement NearEdge = dpTop, FarEdge = dpBottom, Middle = dpHMiddle;
  static constexpr std::int32_t InitialHeight = 33, InitialWidth = 200;
  static constexpr bool GuardsSpan = true;
  static constexpr bool ReversedRangeWithStep = false;
  static constexpr bool SwallowsMappingErrors = true;
  static constexpr bool MiddleTickInReals = true;
  static constexpr std::int64_t CustomTickBase = 1;

  static std::int64_t Length(const THRuler& r) { return r.Width(); }
  // Along the ruler runs x, across it y.
  static double AlongScale(const TPrintScale& device) { return device.DeviceScale; }
  static double AcrossScale(const TPrintScale& device) { return device.DeviceScaleY; }
  static std::int32_t PixelsPerInch(const TPrintScale& device) { return device.PixelsPerInch; }
  static bool FromFarEnd(const THRuler& r) { return !r.FLeftToRight; }
  static bool Forward(const THRuler& r) { return r.FLeftToRight; }
  // Where the first tick stands when it cannot be mapped: where XMin lies.
  static double UnmappedFirstTick(const THRuler& r) {
    return r.FLeftToRight ? 0.0 : static_cast<double>(r.Width());
  }
  static void PaintCustomScale(THRuler& r, const TPrintScale& device, const TCustomScale& scale,
                               double tickPos);
  static void PaintLengthScale(THRuler& r, const TPrintScale& device, const TCustomScale& scale);
};

template <>
struct TRulerCore::Axis<TVRuler> {
  static constexpr bool Horizontal = false;
  static constexpr auto Min = &TVRuler::FYMin;
  static constexpr auto Max = &TVRuler::FYMax;
  static constexpr auto Div = &TVRuler::FYDiv;
  static constexpr auto Direction = &TVRuler::FBottomToTop;
  static constexpr auto MinGetter = &TVRuler::YMin;
  static constexpr auto MaxGetter = &TVRuler::YMax;
  static constexpr auto DivGetter = &TVRuler::YDiv;
  static constexpr auto DirectionGetter = &TVRuler::BottomToTop;
  static constexpr auto SetMin = &TVRuler::SetYMin;
  static constexpr auto SetMax = &TVRuler::SetYMax;
  static constexpr auto SetDiv = &TVRuler::SetYDiv;
  static constexpr auto SetDirection = &TVRuler::SetBottomToTop;
  static constexpr std::string_view MinName = "YMin", MaxName = "YMax", DivName = "YDiv",
                                    DirectionName = "BottomToTop";
  static constexpr const vcl::TEnumInfo& PlacementInfo = TVRDivisionPlacementInfo;
  static constexpr TVRDivisionPlacement FirstPlacement = dpLeft;
  static constexpr TVRDivisionPlacement NearEdge = dpLeft, FarEdge = dpRight, Middle = dpVMiddle;
  static constexpr std::int32_t InitialHeight = 200, InitialWidth = 33;
  static constexpr bool GuardsSpan = false;
  // A reversed range with a given step lets the scale through, drawing no tick.
  static constexpr bool ReversedRangeWithStep = true;
  static constexpr bool SwallowsMappingErrors = false;
  static constexpr bool MiddleTickInReals = false;
  static constexpr std::int64_t CustomTickBase = 2;

  static std::int64_t Length(const TVRuler& r) { return r.Height(); }
  // Along the ruler runs y (its length scales go down the page), across it x.
  static double AlongScale(const TPrintScale& device) { return device.DeviceScaleY; }
  static double AcrossScale(const TPrintScale& device) { return device.DeviceScale; }
  static std::int32_t PixelsPerInch(const TPrintScale& device) { return device.PixelsPerInchY; }
  static bool FromFarEnd(const TVRuler& r) { return r.FBottomToTop; }
  static bool Forward(const TVRuler& r) { return !r.FBottomToTop; }
  static double UnmappedFirstTick(const TVRuler&) { return 0.0; }
  static void PaintCustomScale(TVRuler& r, const TPrintScale& device, const TCustomScale& scale,
                               double tickPos);
  static void PaintLengthScale(TVRuler& r, const TPrintScale& device, const TCustomScale& scale);
};

}  // namespace vkrulers::detail
