// The unit VkRulers: two measuring-ruler controls, THRuler (horizontal) and
// TVRuler (vertical). A ruler draws a value range in custom units with 1-2-5
// steps and formatted labels, or a true length in inches or millimetres on the
// device it draws on; it repaints itself when a property changes and prints
// itself at true scale.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vcl/Bevel.h"
#include "vcl/Canvas.h"
#include "vcl/Color.h"
#include "vcl/Control.h"
#include "vcl/GraphicControl.h"
#include "vcl/Properties.h"

namespace vkrulers {

using vcl::TBevelCut;
using vcl::TColor;

enum THRDivisionPlacement : std::uint8_t { dpTop, dpBottom, dpHMiddle };
enum TVRDivisionPlacement : std::uint8_t { dpLeft, dpRight, dpVMiddle };
enum TLabelFormat : std::uint8_t { lfFixed, lfScientific };
enum TLengthUnits : std::uint8_t { luActualInches, luActualMM, luCustom };

extern const vcl::TEnumInfo THRDivisionPlacementInfo;
extern const vcl::TEnumInfo TVRDivisionPlacementInfo;
extern const vcl::TEnumInfo TLabelFormatInfo;
extern const vcl::TEnumInfo TLengthUnitsInfo;
extern const vcl::TEnumInfo TBevelCutInfo;

// A plain control that adds nothing to TControl.
class TMyControl : public vcl::TControl {
 public:
  using vcl::TControl::TControl;
  std::string_view ClassName() const override { return "TMyControl"; }
};

// Base raised to exponent, through the natural logarithm and the exponential
// in extended precision, rounded once to a double; 10 to a whole n from 1 to
// 22 is exact. The three undefined cases show a message and give 1.
double RaiseToPower(double base, double exponent);

// Upper bound on the ticks one paint pass draws, in every scale. Below it a
// pass draws exactly what its rules give; at it the pass stops drawing ticks
// (the bevel is still drawn).
inline constexpr std::int64_t kMaxTicksPerPass = 100000;

class THRuler : public vcl::TGraphicControl {
 public:
  explicit THRuler(vcl::TComponent* AOwner);

  void Paint() override;
  // Paints once on Printer.Canvas, XOffset and YOffset inches from its origin,
  // opening and closing the job on request.
  void Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc);

  std::string DoubleToString(double value);
  int SetProperDecimals() const;
  TColor ProperColor(TColor color) const;
  TColor HighLightColor(TColor color) const;
  TColor ShadowColor(TColor color) const;
  void SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width);

  // Published properties of the ruler's own.
  std::uint8_t Decimals() const { return FDecimals; }
  void SetDecimals(std::uint8_t value);
  double XMin() const { return FXMin; }
  void SetXMin(double value);
  double XMax() const { return FXMax; }
  void SetXMax(double value);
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
  static std::span<const vcl::TPropInfo> Properties();

 private:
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

class TVRuler : public vcl::TGraphicControl {
 public:
  explicit TVRuler(vcl::TComponent* AOwner);

  void Paint() override;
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

 private:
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
