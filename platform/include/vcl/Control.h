// A control: a component with a place on a parent window, a colour and a font.
#pragma once

#include <cstdint>

#include "vcl/Color.h"
#include "vcl/Component.h"
#include "vcl/Export.h"
#include "vcl/Font.h"
#include "vcl/Geometry.h"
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
  void SetParentFont(bool value) { FParentFont = value; }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value) { FAlign = value; }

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

 private:
  friend class TWinControl;

  static void PlacementChanged() noexcept;
  // Stores a new Left, Top, Width or Height in `field` and tells whoever follows it.
  void SetPlacement(std::int32_t& field, std::int32_t value);

  TWinControl* FParent = nullptr;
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

// The entry `name` of ControlProperties(), for classes that re-publish it with
// a default of their own; raises Exception for a name not in the table.
VCL_API const TPropInfo& ControlProperty(std::string_view name);

}  // namespace vcl
