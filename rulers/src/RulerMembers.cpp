// The methods of THRuler and TVRuler, side by side: each hands its work to the
// one implementation both share (RulerCore.h), with its own fields.
#include "RulerCore.h"
#include "ScaleMemo.h"

namespace vkrulers {

namespace {
using Core = detail::TRulerCore;
// These modes go with the setters that use Core::Assign. IfVisible accompanies direction, border,
// placement, length units and AutoColor; Always accompanies the bevel cuts and width,
// AutoDecimals, InchDivisions and the label formats. Both rulers use the same mode for matching
// properties, so change them in pairs.
constexpr Core::TRepaint IfVisible = Core::TRepaint::IfVisible;
constexpr Core::TRepaint Always = Core::TRepaint::Always;
}  // namespace

// The owner goes to the base class first. Construct runs in the body, when the base and the fields
// already exist, so it can work on the ruler through the reference.
THRuler::THRuler(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  Core::Construct(*this, AOwner);
}

TVRuler::TVRuler(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  Core::Construct(*this, AOwner);
}

// Defaulted in this file, after ScaleMemo.h is included, so that TScaleMemo is a complete type
// where the ruler's members are destroyed.
THRuler::~THRuler() = default;
TVRuler::~TVRuler() = default;

// The table is chosen by the template argument, without an object. The span only views its
// entries, so the storage behind it must outlive every use of the result.
std::span<const vcl::TPropInfo> THRuler::Properties() {
  return Core::Properties<THRuler>();
}

std::span<const vcl::TPropInfo> TVRuler::Properties() {
  return Core::Properties<TVRuler>();
}

void THRuler::Paint() {
  Core::Paint(*this);
}

void TVRuler::Paint() {
  Core::Paint(*this);
}

void THRuler::DeferredPaint() {
  Core::DeferredPaint(*this);
}

void TVRuler::DeferredPaint() {
  Core::DeferredPaint(*this);
}

void THRuler::Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc) {
  Core::Print(*this, XOffset, YOffset, DoBeginDoc, DoEndDoc);
}

void TVRuler::Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc) {
  Core::Print(*this, XOffset, YOffset, DoBeginDoc, DoEndDoc);
}

std::string THRuler::DoubleToString(double value) {
  return Core::DoubleToString(*this, value);
}

// The length scale of the vertical ruler also calls this with the first tick value, just to
// measure how tall a label is.
std::string TVRuler::DoubleToString(double value) {
  return Core::DoubleToString(*this, value);
}

int THRuler::SetProperDecimals() const {
  return Core::SetProperDecimals(*this);
}

int TVRuler::SetProperDecimals() const {
  return Core::SetProperDecimals(*this);
}

// The result depends on the argument alone, as in the two shade methods below: no field of the
// ruler is read.
TColor THRuler::ProperColor(TColor color) const {
  return detail::ContrastColor(color);
}

TColor TVRuler::ProperColor(TColor color) const {
  return detail::ContrastColor(color);
}

TColor THRuler::HighLightColor(TColor color) const {
  return detail::LighterShade(color);
}

TColor TVRuler::HighLightColor(TColor color) const {
  return detail::LighterShade(color);
}

TColor THRuler::ShadowColor(TColor color) const {
  return detail::DarkerShade(color);
}

TColor TVRuler::ShadowColor(TColor color) const {
  return detail::DarkerShade(color);
}

// Draws with the cuts and width the caller passes; only the colour comes from the ruler's own
// field. The width has 64 bits, against 32 for the BevelWidth property.
void THRuler::SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width) {
  detail::DrawBevel(*this, inner, outer, width, FBevelColor);
}

void TVRuler::SetBevel(TBevelCut inner, TBevelCut outer, std::int64_t width) {
  detail::DrawBevel(*this, inner, outer, width, FBevelColor);
}

// The parameter holds 0 to 255, and a larger integer wraps before it gets here: 256 arrives as 0.
void THRuler::SetDecimals(std::uint8_t value) {
  Core::SetDecimals(*this, value);
}

void TVRuler::SetDecimals(std::uint8_t value) {
  Core::SetDecimals(*this, value);
}

void THRuler::SetXMin(double value) {
  Core::AssignReal(*this, FXMin, value, "XMin");
}

void TVRuler::SetYMin(double value) {
  Core::AssignReal(*this, FYMin, value, "YMin");
}

void THRuler::SetXMax(double value) {
  Core::AssignReal(*this, FXMax, value, "XMax");
}

void TVRuler::SetYMax(double value) {
  Core::AssignReal(*this, FYMax, value, "YMax");
}

// Hands over both ends in one call. Moving from 0..10 to 20..30 through the single setters,
// minimum first, would ask for 20..10 in between.
void THRuler::SetRange(double min, double max) {
  Core::SetRange(*this, min, max);
}

void TVRuler::SetRange(double min, double max) {
  Core::SetRange(*this, min, max);
}

// The memo needs no reset from here: TScaleMemo compares the step it is given with the one it
// kept, and settles the scale again when they differ.
void THRuler::SetXDiv(double value) {
  Core::AssignReal(*this, FXDiv, value, "XDiv");
}

void TVRuler::SetYDiv(double value) {
  Core::AssignReal(*this, FYDiv, value, "YDiv");
}

void THRuler::SetLefttoRight(bool value) {
  Core::Assign(*this, FLeftToRight, value, IfVisible, "LeftToRight");
}

// True makes RulerMapping count from the far end, since pixel rows grow downwards: at a height of
// 100, an offset of 30 lies at pixel 70. For LeftToRight it is false that reverses the axis.
void TVRuler::SetBottomToTop(bool value) {
  Core::Assign(*this, FBottomToTop, value, IfVisible, "BottomToTop");
}

void THRuler::SetBorderBoolean(bool value) {
  Core::Assign(*this, FShowBorder, value, IfVisible, "ShowBorder");
}

void TVRuler::SetBorderBoolean(bool value) {
  Core::Assign(*this, FShowBorder, value, IfVisible, "ShowBorder");
}

void THRuler::SetDivisionPlacement(THRDivisionPlacement value) {
  Core::Assign(*this, FDivisionPlacement, value, IfVisible, "DivisionPlacement");
}

// This moves the labels too. With dpVMiddle each is centred on its tick and drawn only if it fits
// between both ends; otherwise it stands above the tick.
void TVRuler::SetDivisionPlacement(TVRDivisionPlacement value) {
  Core::Assign(*this, FDivisionPlacement, value, IfVisible, "DivisionPlacement");
}

// In RulerMapping only luCustom uses the range. The other units count from 0, so 2 inches at 96
// pixels per inch lie 192 pixels from the start.
void THRuler::SetLengthUnits(TLengthUnits value) {
  Core::Assign(*this, FLengthUnits, value, IfVisible, "LengthUnits");
}

void TVRuler::SetLengthUnits(TLengthUnits value) {
  Core::Assign(*this, FLengthUnits, value, IfVisible, "LengthUnits");
}

void THRuler::SetTicColor(TColor value) {
  Core::SetTicColor(*this, value);
}

void TVRuler::SetTicColor(TColor value) {
  Core::SetTicColor(*this, value);
}

void THRuler::SetAutoColor(bool value) {
  Core::Assign(*this, FAutoColor, value, IfVisible, "AutoColor");
}

void TVRuler::SetAutoColor(bool value) {
  Core::Assign(*this, FAutoColor, value, IfVisible, "AutoColor");
}

void THRuler::SetBevelInner(TBevelCut value) {
  Core::Assign(*this, FBevelInner, value, Always, "BevelInner");
}

void TVRuler::SetBevelInner(TBevelCut value) {
  Core::Assign(*this, FBevelInner, value, Always, "BevelInner");
}

void THRuler::SetBevelOuter(TBevelCut value) {
  Core::Assign(*this, FBevelOuter, value, Always, "BevelOuter");
}

void TVRuler::SetBevelOuter(TBevelCut value) {
  Core::Assign(*this, FBevelOuter, value, Always, "BevelOuter");
}

void THRuler::SetBevelWidth(std::int32_t value) {
  Core::Assign(*this, FBevelWidth, value, Always, "BevelWidth");
}

void TVRuler::SetBevelWidth(std::int32_t value) {
  Core::Assign(*this, FBevelWidth, value, Always, "BevelWidth");
}

void THRuler::SetBevelColor(TColor value) {
  Core::SetBevelColor(*this, value);
}

void TVRuler::SetBevelColor(TColor value) {
  Core::SetBevelColor(*this, value);
}

void THRuler::SetAutoDecimals(bool value) {
  Core::Assign(*this, FAutoDecimals, value, Always, "AutoDecimals");
}

void TVRuler::SetAutoDecimals(bool value) {
  Core::Assign(*this, FAutoDecimals, value, Always, "AutoDecimals");
}

void THRuler::SetInchDivisions(std::int32_t value) {
  Core::Assign(*this, FInchDivisions, value, Always, "InchDivisions");
}

// The value feeds both the tick spacing and the number written at a whole tick of the length
// scale. A spacing of 0 ends that paint step before it draws.
void TVRuler::SetInchDivisions(std::int32_t value) {
  Core::Assign(*this, FInchDivisions, value, Always, "InchDivisions");
}

// Label texts already kept need no clearing: the format is among the inputs FindLabel compares, so
// a text formed under the other format is not returned.
void THRuler::SetLabelFormat(TLabelFormat value) {
  Core::Assign(*this, FLabelFormat, value, Always, "LabelFormat");
}

void TVRuler::SetLabelFormat(TLabelFormat value) {
  Core::Assign(*this, FLabelFormat, value, Always, "LabelFormat");
}

void THRuler::SetAutoLabelFormat(bool value) {
  Core::Assign(*this, FAutoLabelFormat, value, Always, "AutoLabelFormat");
}

void TVRuler::SetAutoLabelFormat(bool value) {
  Core::Assign(*this, FAutoLabelFormat, value, Always, "AutoLabelFormat");
}

}  // namespace vkrulers
