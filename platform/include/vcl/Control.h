// A control: a component with a place on a parent window, a colour and a font.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include "vcl/Color.h"
#include "vcl/Component.h"
#include "vcl/Export.h"
#include "vcl/Font.h"
#include "vcl/Geometry.h"
#include "vcl/PaintContext.h"
#include "vcl/Properties.h"

namespace vcl {

class TWinControl;

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The members of TAlign, for property tables.
VCL_API extern const TEnumInfo TAlignInfo;

class VCL_API TControl : public TComponent {
 public:
  // A new control is visible, clWindow with ParentColor and ParentFont true,
  // alNone, at (0, 0) with Width and Height 0, and has the default font.
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  TColor Color() const { return FColor; }
  // Stores a new colour; ParentColor turns false unless it is the parent's colour.
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  // True takes the parent's colour.
  void SetParentColor(bool value);
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value) { FFont.Assign(value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);

  std::int32_t Left() const { return FLeft; }
  void SetLeft(std::int32_t value);
  std::int32_t Top() const { return FTop; }
  void SetTop(std::int32_t value);
  std::int32_t Width() const { return FWidth; }
  void SetWidth(std::int32_t value);
  std::int32_t Height() const { return FHeight; }
  void SetHeight(std::int32_t value);

  // (0, 0, Width, Height).
  TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  // The control's top-left corner in the pixels of its top-level window.
  TPoint WindowOrigin() const;
  // A number that changes whenever a control anywhere is moved, resized,
  // given another parent or left without one: what is worked out from where
  // controls lie holds for as long as the number stays the same. Controls on
  // every thread change it (see vcl/Component.h): it may be read anywhere.
  static std::uint64_t PlacementStamp() noexcept;

  // Marks the control for repainting; tells the window it lives on.
  virtual void Invalidate();

  // The context of this control's paint passes: its own, or that of the
  // nearest window it lives on that has one, or the application's defaults.
  const TPaintContext& PaintContext() const;
  // Gives this control (a window: the controls on it too) a context of its
  // own, or none to take its window's again. Nothing is repainted: the host
  // that changes a context runs the passes it needs.
  void SetPaintContext(std::optional<TPaintContext> context);
  bool HasOwnPaintContext() const { return FPaintContext.has_value(); }

  // An update scope. Until the matching EndUpdate, a repaint that a setter of
  // this control (a window: of any control on it) would run is put off, and
  // the control paints once when the outermost scope over it ends. Scopes
  // nest, on a control and on the windows it lives on. The first error of
  // those passes leaves EndUpdate after every control has had its pass.
  void BeginUpdate();
  void EndUpdate();
  // Whether an update scope is open on this control or on a window it lives on.
  bool Updating() const;
  // How many times a published property of this control has changed so far:
  // what is worked out from the properties holds while the count stays.
  std::uint64_t PropertyChanges() const { return FPropertyChanges; }
  // Whether a repaint has been put off by an update scope and not run since.
  bool PaintDeferred() const { return FPaintDeferred; }
  // Runs the repaint put off, now, even while the scope is open; nothing when
  // none is.
  void RunDeferredPaint();

  // The parent's colour changed: a control with ParentColor takes it.
  virtual void ParentColorChanged();
  // The drawing surface of the top-level window changed.
  virtual void SurfaceChanged() {}

  std::string_view ClassName() const override { return "TControl"; }
  std::span<const TPropInfo> PublishedProperties() const override;
  // Left and Top, each unless the class's own table publishes it.
  std::span<const TPropInfo> PlacementProperties() const override;
  // Left, Top, Width, Height, Visible, Color, ParentColor, Font, ParentFont, Align.
  static std::span<const TPropInfo> ControlProperties();

 protected:
  // Called after this control's colour changed; a window passes it to its controls.
  virtual void ColorChanged() {}
  // Tells the windows this control lives on that the published property
  // `name` has a new value (TWinControl::OnControlPropertyChanged).
  void PropertyChanged(std::string_view name);
  // A setter's repaint inside an update scope: remembered for its end.
  void DeferPaint() { FPaintDeferred = true; }
  // Runs the pass a control draws with; TGraphicControl paints.
  virtual void DeferredPaint() {}
  // The outermost update scope over this control ended: runs its deferred
  // pass (a window also those of its controls), keeping the first error.
  virtual void UpdateEnded(std::exception_ptr& firstError);
  // A pass runs: nothing is put off any more.
  void PaintRan() { FPaintDeferred = false; }

 private:
  friend class TWinControl;
  friend class TPaintContextScope;

  static void PlacementChanged() noexcept;
  // Stores a new Left, Top, Width or Height in `field` and tells whoever follows it.
  void SetPlacement(std::int32_t& field, std::int32_t value, std::string_view name);

  TWinControl* FParent = nullptr;
  std::optional<TPaintContext> FPaintContext;
  int FUpdateCount = 0;
  std::uint64_t FPropertyChanges = 0;
  bool FPaintDeferred = false;
  bool FVisible = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TFont FFont;
  bool FParentFont = true;
  TAlign FAlign = alNone;
  std::int32_t FLeft = 0;
  std::int32_t FTop = 0;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
};

// An update scope on a control for as long as it lives (BeginUpdate in the
// constructor, EndUpdate in the destructor). An error of the passes at its
// end reaches no one: call Close to have it raised.
class VCL_API TUpdateScope {
 public:
  explicit TUpdateScope(TControl& control) : FControl(&control) { control.BeginUpdate(); }
  ~TUpdateScope();
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;
  // Ends the scope now, raising the first error of its passes.
  void Close();

 private:
  TControl* FControl;
};

// The context a control's passes use for as long as the scope lives; the
// control's own context (or none) comes back afterwards.
class VCL_API TPaintContextScope {
 public:
  TPaintContextScope(TControl& control, const TPaintContext& context);
  ~TPaintContextScope();
  TPaintContextScope(const TPaintContextScope&) = delete;
  TPaintContextScope& operator=(const TPaintContextScope&) = delete;

 private:
  TControl& FControl;
  std::optional<TPaintContext> FPrevious;
};

// The entry `name` of ControlProperties(), for classes that re-publish it with
// a default of their own; raises Exception for a name not in the table.
VCL_API const TPropInfo& ControlProperty(std::string_view name);

}  // namespace vcl
