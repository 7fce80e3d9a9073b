// A windowed control: it can be the parent of other controls, and the top-level
// one (a form) carries the drawing surface its controls paint on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/Control.h"
#include "vcl/Export.h"
#include "vcl/Surface.h"

namespace vcl {

enum class TPaintPhase : std::uint8_t { Begin, End };

class VCL_API TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The controls whose parent this is, in the order they were parented.
  const std::vector<TControl*>& Controls() const { return FControls; }

  // The surface of this window, or of the nearest parent that has one.
  std::shared_ptr<TSurface> Surface() const;
  // Gives this window a surface (or none) and hands its controls new devices.
  void SetSurface(std::shared_ptr<TSurface> surface);

  // Called at the start and at the end of every paint pass of a control on
  // this window (or on a window inside it), whoever started the pass.
  std::function<void(TControl&, TPaintPhase)> OnControlPaint;
  // Called when a control on this window is invalidated.
  std::function<void(TControl&)> OnControlInvalidate;
  // Called when a published property of a control on this window (or on a
  // window inside it) has a new value, by name ("XMax", "Font", ...), whoever
  // changed it: a setter, or a paint pass that settles an automatic value.
  std::function<void(TControl&, std::string_view)> OnControlPropertyChanged;

  void NotifyPaint(TControl& control, TPaintPhase phase);
  void NotifyInvalidate(TControl& control);
  void NotifyPropertyChanged(TControl& control, std::string_view name);

  void SurfaceChanged() override;
  std::string_view ClassName() const override { return "TWinControl"; }

 protected:
  // Tells the controls with ParentColor that this window's colour is new.
  void ColorChanged() override;
  void UpdateEnded(std::exception_ptr& firstError) override;

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  std::vector<TControl*> FControls;
  std::shared_ptr<TSurface> FSurface;
};

// The size of a new form, in pixels: what a form file that gives no Width or
// Height gets.
inline constexpr int kDefaultFormWidth = 640;
inline constexpr int kDefaultFormHeight = 400;

// A top-level window, kDefaultFormWidth by kDefaultFormHeight when new.
class VCL_API TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner = nullptr);
  std::string_view ClassName() const override { return "TForm"; }
  std::span<const TPropInfo> PublishedProperties() const override;
};

}  // namespace vcl
