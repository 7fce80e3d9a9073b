// The unit VkRulers: two measuring-ruler controls, THRuler (horizontal) and
// TVRuler (vertical). A ruler draws a value range in custom units with 1-2-5
// steps and formatted labels, or a true length in inches or millimetres on the
// device it draws on; it repaints itself when a property changes and prints
// itself at true scale.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vcl/Bevel.h"
#include "vcl/Canvas.h"
#include "vcl/Color.h"
#include "vcl/Control.h"
#include "vcl/GraphicControl.h"
#include "vcl/Properties.h"
#include "vkrulers/Export.h"

namespace vkrulers {

namespace detail {
// The code both rulers share: construction, setters, printing and the steps
// of the paint pass, written once over the axis.
struct TRulerCore;
// What a pass works out from the range alone, kept between passes.
class TScaleMemo;
}  // namespace detail

using vcl::TBevelCut;
using vcl::TColor;

// Where the ticks of a horizontal ruler stand.
enum THRDivisionPlacement : std::uint8_t { dpTop, dpBottom, dpHMiddle };
// Where the ticks of a vertical ruler stand.
enum TVRDivisionPlacement : std::uint8_t { dpLeft, dpRight, dpVMiddle };
// How a tick label is written: fixed-point with Decimals digits, or exponent form.
enum TLabelFormat : std::uint8_t { lfFixed, lfScientific };
// What a ruler measures: real inches or millimetres on its device, or its own range.
enum TLengthUnits : std::uint8_t { luActualInches, luActualMM, luCustom };

// The member names of the enumerations, for streaming and traces.
VKRULERS_API extern const vcl::TEnumInfo THRDivisionPlacementInfo;
VKRULERS_API extern const vcl::TEnumInfo TVRDivisionPlacementInfo;
VKRULERS_API extern const vcl::TEnumInfo TLabelFormatInfo;
VKRULERS_API extern const vcl::TEnumInfo TLengthUnitsInfo;
// The bevel cuts are the platform's; their names come from its table.
using vcl::TBevelCutInfo;

// A plain control that adds nothing to TControl.
class VKRULERS_API TMyControl : public vcl::TControl {
 public:
  using vcl::TControl::TControl;
  std::string_view ClassName() const override { return "TMyControl"; }
};

// Base raised to exponent, through the natural logarithm and the exponential
// in extended precision, rounded once to a double; 10 to a whole n from 1 to
// 22 is exact. The three undefined cases show a message and give 1; a NaN
// argument gives a NaN.
VKRULERS_API double RaiseToPower(double base, double exponent);

// Upper bound on the ticks one paint pass draws, in every scale. Below it a
// pass draws exactly what its rules give; at it the pass stops drawing ticks
// (the bevel is still drawn).
inline constexpr std::int64_t kMaxTicksPerPass = 4096;
// The most ticks a custom scale draws. A step that would put more in the
// range is widened to the smallest 1-2-5 multiple of itself that puts fewer,
// so that the scale still reaches across its whole range, every tick on a
// multiple of the step; a loop whose values stop growing stops here.
inline constexpr std::int64_t kMaxCustomTicksPerPass = 256;

// The horizontal ruler: ticks along its width, at the top, the bottom or the middle.
class VKRULERS_API THRuler : public vcl::TGraphicControl {
 public:
  // A ruler on AOwner, which becomes its parent and gives it its colour when it
  // is a windowed control; any other owner leaves it without a parent.
  explicit THRuler(vcl::TComponent* AOwner);
  ~THRuler() override;

  // Draws the whole ruler on DrawCanvas: background and border, the scale of
  // LengthUnits, then the bevel on the control's own Canvas.
  void Paint() override;
  // Its background and border fill the whole of its bounds first.
  bool PaintsOpaquely() const override { return true; }
  // Paints once on the canvas of its paint context's printer (Printer unless
  // the host gives another), XOffset and YOffset inches from its origin, each
  // at the printer's offset resolution along its axis, opening and closing the
  // job on request. When it fails, DrawCanvas is the control's Canvas again and
  // a job it opened is abandoned before the error reaches the caller.
  void Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc);

  // The label text of a tick value; while AutoLabelFormat is on it also
  // chooses LabelFormat from the range.
  std::string DoubleToString(double value);
  // The automatic number of decimals of the range and the step property.
  int SetProperDecimals() const;
  // White or black, whichever contrasts with `color`.
  TColor ProperColor(TColor color) const;
  // The lighter and the darker shade of `color` that the bevel is drawn in.
  TColor HighLightColor(TColor color) const;
  TColor ShadowColor(TColor color) const;
  // Draws the bevel rings, inner and outer cut, on the control's own Canvas.
  void SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width);

  // Published properties of the ruler's own.
  std::uint8_t Decimals() const { return FDecimals; }
  void SetDecimals(std::uint8_t value);
  double XMin() const { return FXMin; }
  void SetXMin(double value);
  double XMax() const { return FXMax; }
  void SetXMax(double value);
  // XMin and XMax together, with the rules of their setters, in one pass:
  // the span guard sees the new pair only, so that no order of assignments
  // leaves a different ruler.
  void SetRange(double min, double max);
  double XDiv() const { return FXDiv; }
  void SetXDiv(double value);
  bool LeftToRight() const { return FLeftToRight; }
  void SetLefttoRight(bool value);
  bool ShowBorder() const { return FShowBorder; }
  void SetBorderBoolean(bool value);
  THRDivisionPlacement DivisionPlacement() const { return FDivisionPlacement; }
  void SetDivisionPlacement(THRDivisionPlacement value);
  TLengthUnits LengthUnits() const { return FLengthUnits; }
  void SetLengthUnits(TLengthUnits value);
  TColor TicColor() const { return FTicColor; }
  void SetTicColor(TColor value);
  bool AutoColor() const { return FAutoColor; }
  void SetAutoColor(bool value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  std::int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(std::int32_t value);
  TColor BevelColor() const { return FBevelColor; }
  void SetBevelColor(TColor value);
  bool AutoDecimals() const { return FAutoDecimals; }
  void SetAutoDecimals(bool value);
  std::int32_t InchDivisions() const { return FInchDivisions; }
  void SetInchDivisions(std::int32_t value);
  TLabelFormat LabelFormat() const { return FLabelFormat; }
  void SetLabelFormat(TLabelFormat value);
  bool AutoLabelFormat() const { return FAutoLabelFormat; }
  void SetAutoLabelFormat(bool value);

  // Internal state, readable for diagnostics.
  vcl::TCanvas* DrawCanvas() const { return FDrawCanvas; }
  std::int32_t PrintOffsetX() const { return FPrintOffsetX; }
  std::int32_t PrintOffsetY() const { return FPrintOffsetY; }

  std::string_view ClassName() const override { return "THRuler"; }
  std::span<const vcl::TPropInfo> PublishedProperties() const override { return Properties(); }
  // The 26 published properties, in streaming order.
  static std::span<const vcl::TPropInfo> Properties();

 protected:
  // The pass an update scope put off: the automatic values its setters
  // settled are not settled again.
  void DeferredPaint() override;

 private:
  friend struct detail::TRulerCore;

  // PropertyChanges() when a setter inside an update scope last settled the
  // automatic values.
  std::uint64_t FSettledAt = 0;
  std::unique_ptr<detail::TScaleMemo> FScaleMemo;
  vcl::TCanvas* FDrawCanvas = nullptr;
  bool FLeftToRight = false;
  double FXMin = 0;
  double FXMax = 0;
  std::uint8_t FDecimals = 0;
  std::int32_t FPrintOffsetX = 0;
  std::int32_t FPrintOffsetY = 0;
  double FXDiv = 0;
  bool FShowBorder = false;
  THRDivisionPlacement FDivisionPlacement = dpTop;
  TLengthUnits FLengthUnits = luActualInches;
  TColor FTicColor = 0;
  bool FAutoColor = false;
  TBevelCut FBevelInner = vcl::bvNone;
  TBevelCut FBevelOuter = vcl::bvNone;
  std::int32_t FBevelWidth = 0;
  TColor FBevelColor = 0;
  bool FAutoDecimals = false;
  std::int32_t FInchDivisions = 0;
  TLabelFormat FLabelFormat = lfFixed;
  bool FAutoLabelFormat = false;
};

// The vertical ruler: ticks along its height, at the left, the right or the middle.
class VKRULERS_API TVRuler : public vcl::TGraphicControl {
 public:
  // A ruler on AOwner, as THRuler's. Every method and property does on the
  // vertical axis what THRuler's of the same name does on the horizontal one.
  explicit TVRuler(vcl::TComponent* AOwner);
  ~TVRuler() override;

  void Paint() override;
  bool PaintsOpaquely() const override { return true; }
  void Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc);

  std::string DoubleToString(double value);
  int SetProperDecimals() const;
  TColor ProperColor(TColor color) const;
  TColor HighLightColor(TColor color) const;
  TColor ShadowColor(TColor color) const;
  void SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width);

  std::uint8_t Decimals() const { return FDecimals; }
  void SetDecimals(std::uint8_t value);
  double YMin() const { return FYMin; }
  void SetYMin(double value);
  double YMax() const { return FYMax; }
  void SetYMax(double value);
  void SetRange(double min, double max);
  double YDiv() const { return FYDiv; }
  void SetYDiv(double value);
  bool BottomToTop() const { return FBottomToTop; }
  void SetBottomToTop(bool value);
  bool ShowBorder() const { return FShowBorder; }
  void SetBorderBoolean(bool value);
  TVRDivisionPlacement DivisionPlacement() const { return FDivisionPlacement; }
  void SetDivisionPlacement(TVRDivisionPlacement value);
  TLengthUnits LengthUnits() const { return FLengthUnits; }
  void SetLengthUnits(TLengthUnits value);
  TColor TicColor() const { return FTicColor; }
  void SetTicColor(TColor value);
  bool AutoColor() const { return FAutoColor; }
  void SetAutoColor(bool value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  std::int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(std::int32_t value);
  TColor BevelColor() const { return FBevelColor; }
  void SetBevelColor(TColor value);
  bool AutoDecimals() const { return FAutoDecimals; }
  void SetAutoDecimals(bool value);
  std::int32_t InchDivisions() const { return FInchDivisions; }
  void SetInchDivisions(std::int32_t value);
  TLabelFormat LabelFormat() const { return FLabelFormat; }
  void SetLabelFormat(TLabelFormat value);
  bool AutoLabelFormat() const { return FAutoLabelFormat; }
  void SetAutoLabelFormat(bool value);

  vcl::TCanvas* DrawCanvas() const { return FDrawCanvas; }
  std::int32_t PrintOffsetX() const { return FPrintOffsetX; }
  std::int32_t PrintOffsetY() const { return FPrintOffsetY; }

  std::string_view ClassName() const override { return "TVRuler"; }
  std::span<const vcl::TPropInfo> PublishedProperties() const override { return Properties(); }
  static std::span<const vcl::TPropInfo> Properties();

 protected:
  void DeferredPaint() override;

 private:
  friend struct detail::TRulerCore;

  std::uint64_t FSettledAt = 0;
  std::unique_ptr<detail::TScaleMemo> FScaleMemo;
  double FYMin = 0;
  double FYMax = 0;
  std::uint8_t FDecimals = 0;
  bool FBottomToTop = false;
  vcl::TCanvas* FDrawCanvas = nullptr;
  std::int32_t FPrintOffsetX = 0;
  std::int32_t FPrintOffsetY = 0;
  double FYDiv = 0;
  bool FShowBorder = false;
  TVRDivisionPlacement FDivisionPlacement = dpLeft;
  TLengthUnits FLengthUnits = luActualInches;
  TColor FTicColor = 0;
  bool FAutoColor = false;
  TBevelCut FBevelInner = vcl::bvNone;
  TBevelCut FBevelOuter = vcl::bvNone;
  std::int32_t FBevelWidth = 0;
  TColor FBevelColor = 0;
  bool FAutoDecimals = false;
  std::int32_t FInchDivisions = 0;
  TLabelFormat FLabelFormat = lfFixed;
  bool FAutoLabelFormat = false;
};

}  // namespace vkrulers
