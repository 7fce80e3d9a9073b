/*
 * Holds a control's link to its parent, its placement, colors and update state, and publishes its
 * properties as a table. The property setters return if the value is unchanged, and otherwise
 * store it before they report it, so whoever is told already reads the new value. Reports and
 * invalidation go up to the parent, while color and paint context are taken from above. An update
 * begun on a control also covers the controls below it, and each EndUpdate needs its own
 * BeginUpdate.
 */
#include "vcl/Control.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <string>
#include <utility>

#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/WinControl.h"

namespace vcl {
namespace {

constexpr std::array<TEnumMember, 6> kAlignMembers{{
    {alNone, "alNone"},
    {alTop, "alTop"},
    {alBottom, "alBottom"},
    {alLeft, "alLeft"},
    {alRight, "alRight"},
    {alClient, "alClient"},
}};

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Atomic: forms on separate threads share it (the threading rule in
// vcl/Component.h). A change on one thread only costs the others a new look
// at their own controls, so nothing stronger than relaxed order is needed.
std::atomic<std::uint64_t> GPlacementStamp{0};

}  // namespace

constinit const TEnumInfo TAlignInfo{"TAlign", kAlignMembers};

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // The handler holds this control's address, so it is valid only while the control stays where it
  // was built.
  FFont.OnChange = [this] {
    PropertyChanged("Font");
    Invalidate();
  };
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  // Whoever compares stamps learns that what it remembered may include a control that is gone.
  PlacementChanged();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  // Starting at the new parent itself catches both a control made its own parent and one put
  // inside its own descendant; either would make the walks up the parent chain endless.
  for (const TControl* p = parent; p; p = p->FParent) {
    if (p == this)
      throw Exception("A control cannot be its own parent or the parent of its parent");
  }
  // Room in the new list first, so that nothing below can fail half way;
  // grown by half again, so that a form of n controls is read in O(n).
  if (parent && parent->FControls.size() == parent->FControls.capacity()) {
    // A full list of 4 asks for 4 + 2 + 4 = 10 places, one of 10 for 19. The added 4 gets an empty
    // list started.
    parent->FControls.reserve(parent->FControls.size() + parent->FControls.size() / 2 + 4);
  }
  if (FParent) FParent->RemoveControl(this);
  FParent = parent;
  PlacementChanged();
  if (FParent) FParent->InsertControl(this);
  if (FParent && FParentColor && FColor != FParent->Color()) {
    // Assigned directly, as the color is inherited here and ParentColor stays on.
    FColor = FParent->Color();
    ColorChanged();
  }
  SurfaceChanged();
  Invalidate();
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  PropertyChanged("Visible");
  Invalidate();
}

void TControl::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  PropertyChanged("Color");
  // Only a color that differs from the parent's ends the following; choosing the parent's own
  // color keeps ParentColor on. Without a parent, any new color turns it off.
  if ((!FParent || value != FParent->Color()) && FParentColor) {
    FParentColor = false;
    PropertyChanged("ParentColor");
  }
  ColorChanged();
  Invalidate();
}

void TControl::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  PropertyChanged("ParentColor");
  // Turning it on takes the parent's color at once; turning it off keeps the color the control
  // has.
  if (FParentColor && FParent && FColor != FParent->Color()) {
    FColor = FParent->Color();
    PropertyChanged("Color");
    ColorChanged();
  }
  Invalidate();
}

void TControl::ParentColorChanged() {
  // Does nothing for a control with a color of its own, or one that already matches.
  if (!FParentColor || !FParent || FColor == FParent->Color()) return;
  FColor = FParent->Color();
  PropertyChanged("Color");
  ColorChanged();
  Invalidate();
}

void TControl::SetPlacement(std::int32_t& field, std::int32_t value, std::string_view name) {
  if (value == field) return;
  field = value;
  // The stamp moves before the report, so a listener that compares stamps sees that its remembered
  // positions are old.
  PlacementChanged();
  PropertyChanged(name);
  Invalidate();
}

void TControl::SetLeft(std::int32_t value) {
  SetPlacement(FLeft, value, "Left");
}

void TControl::SetTop(std::int32_t value) {
  SetPlacement(FTop, value, "Top");
}

void TControl::SetWidth(std::int32_t value) {
  SetPlacement(FWidth, value, "Width");
}

void TControl::SetHeight(std::int32_t value) {
  SetPlacement(FHeight, value, "Height");
}

void TControl::SetParentFont(bool value) {
  if (value == FParentFont) return;
  FParentFont = value;
  PropertyChanged("ParentFont");
}

// Stores and reports the value only; the placement fields are not touched here.
void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  PropertyChanged("Align");
}

TPoint TControl::WindowOrigin() const {
  TPoint origin;
  // Stops at the control without a parent, whose own Left and Top don't count. A button at (10,
  // 20) on a panel at (5, 5) in a form at (100, 100) gives (15, 25).
  for (const TControl* c = this; c->FParent; c = c->FParent) {
    origin.X = AddChecked(origin.X, c->FLeft);
    origin.Y = AddChecked(origin.Y, c->FTop);
  }
  return origin;
}

// One counter for all controls: a changed stamp says that some control moved, was given another
// parent or was destroyed, not which one.
std::uint64_t TControl::PlacementStamp() noexcept {
  return GPlacementStamp.load(std::memory_order_relaxed);
}

void TControl::PlacementChanged() noexcept {
  GPlacementStamp.fetch_add(1, std::memory_order_relaxed);
}

void TControl::Invalidate() {
  if (FParent) FParent->NotifyInvalidate(*this);
}

void TControl::PropertyChanged(std::string_view name) {
  // Counted even without a parent to tell.
  ++FPropertyChanges;
  if (FParent) FParent->NotifyPropertyChanged(*this, name);
}

// The nearest context wins, this control's own first. With none set on the way up, all share one
// default object.
const TPaintContext& TControl::PaintContext() const {
  for (const TControl* c = this; c; c = c->FParent) {
    if (c->FPaintContext) return *c->FPaintContext;
  }
  static const TPaintContext defaults;
  return defaults;
}

void TControl::SetPaintContext(std::optional<TPaintContext> context) {
  FPaintContext = std::move(context);
}

void TControl::BeginUpdate() {
  ++FUpdateCount;
}

void TControl::EndUpdate() {
  if (FUpdateCount == 0) throw Exception("EndUpdate without BeginUpdate on " + Describe(*this));
  // After two BeginUpdate calls the first EndUpdate goes from 2 to 1 and returns. At 0, an
  // ancestor still updating also holds the paint back.
  if (--FUpdateCount != 0 || Updating()) return;
  std::exception_ptr firstError;
  UpdateEnded(firstError);
  // Rethrown only after UpdateEnded has returned, so an error doesn't cut its work short.
  if (firstError) std::rethrow_exception(firstError);
}

bool TControl::Updating() const {
  for (const TControl* c = this; c; c = c->FParent) {
    if (c->FUpdateCount > 0) return true;
  }
  return false;
}

void TControl::RunDeferredPaint() {
  if (!FPaintDeferred) return;
  // Cleared before painting, so that a paint deferred again meanwhile is kept, and one that throws
  // is not repeated.
  FPaintDeferred = false;
  DeferredPaint();
}

void TControl::UpdateEnded(std::exception_ptr& firstError) {
  try {
    RunDeferredPaint();
  } catch (...) {
    if (!firstError) firstError = std::current_exception();
  }
}

TUpdateScope::~TUpdateScope() {
  if (!FControl) return;
  try {
    FControl->EndUpdate();
  } catch (...) {
    // A destructor must not throw; Close reports the error.
  }
}

void TUpdateScope::Close() {
  // Emptied first, so the destructor doesn't end the update a second time, even if EndUpdate
  // throws.
  TControl* control = std::exchange(FControl, nullptr);
  if (control) control->EndUpdate();
}

// The old context is copied before the new one replaces it. It may be empty, and putting that back
// makes the control inherit again. The control must outlive the scope.
TPaintContextScope::TPaintContextScope(TControl& control, const TPaintContext& context)
    : FControl(control), FPrevious(control.FPaintContext) {
  control.SetPaintContext(context);
}

TPaintContextScope::~TPaintContextScope() {
  FControl.SetPaintContext(std::move(FPrevious));
}

std::span<const TPropInfo> TControl::PublishedProperties() const {
  return ControlProperties();
}

std::span<const TPropInfo> TControl::PlacementProperties() const {
  // Left and Top lead ControlProperties(); a table that publishes one of them
  // (TForm's publishes both) leaves the other, which then stands alone.
  std::span<const TPropInfo> placement = ControlProperties().first(2);
  const std::span<const TPropInfo> table = PublishedProperties();
  while (!placement.empty() && FindProperty(table, placement.front().Name)) {
    placement = placement.subspan(1);
  }
  // The first loop stops at a Left that still stands alone, so a table publishing just Top needs
  // this one to drop Top from the end.
  while (!placement.empty() && FindProperty(table, placement.back().Name)) {
    placement = placement.first(placement.size() - 1);
  }
  return placement;
}

// Built once, on the first call, and kept, so spans and references into it stay valid.
std::span<const TPropInfo> TControl::ControlProperties() {
  static const std::array<TPropInfo, 10> table = [] {
    using C = TControl;
    TPropInfo color = props::Make<C, &C::Color, &C::SetColor>("Color", TPropKind::Color,
                                                              TPropValue(std::int64_t{clWindow}));
    // An inherited color is not stored; it comes from the parent again.
    color.Stored = [](const TPersistent& o) { return !static_cast<const C&>(o).ParentColor(); };
    TPropInfo font;
    font.Name = "Font";
    font.Kind = TPropKind::Object;
    font.Stored = [](const TPersistent&) { return true; };
    font.Object = [](TPersistent& o) -> TPersistent& { return static_cast<C&>(o).Font(); };
    font.ConstObject = [](const TPersistent& o) -> const TPersistent& {
      return static_cast<const C&>(o).Font();
    };
    color.Group = "Colours";
    font.Group = "Font";
    using props::InGroup;
    // Left and Top must stay the first two entries, as PlacementProperties takes them by position.
    return std::array<TPropInfo, 10>{
        InGroup("Layout", props::Integer<C, &C::Left, &C::SetLeft>("Left", kInt32Min, kInt32Max)),
        InGroup("Layout", props::Integer<C, &C::Top, &C::SetTop>("Top", kInt32Min, kInt32Max)),
        InGroup("Layout",
                props::Integer<C, &C::Width, &C::SetWidth>("Width", kInt32Min, kInt32Max)),
        InGroup("Layout",
                props::Integer<C, &C::Height, &C::SetHeight>("Height", kInt32Min, kInt32Max)),
        InGroup("Layout", props::Make<C, &C::Visible, &C::SetVisible>("Visible", TPropKind::Boolean,
                                                                      TPropValue(true))),
        color,
        InGroup("Colours", props::Make<C, &C::ParentColor, &C::SetParentColor>(
                               "ParentColor", TPropKind::Boolean, TPropValue(true))),
        font,
        InGroup("Font", props::Make<C, &C::ParentFont, &C::SetParentFont>(
                            "ParentFont", TPropKind::Boolean, TPropValue(true))),
        InGroup("Layout",
                props::Enumeration<C, &C::Align, &C::SetAlign>("Align", TAlignInfo, alNone)),
    };
  }();
  return table;
}

const TPropInfo& ControlProperty(std::string_view name) {
  const TPropInfo* prop = FindProperty(TControl::ControlProperties(), name);
  if (!prop) throw Exception("TControl has no property " + std::string(name));
  return *prop;
}

}  // namespace vcl
