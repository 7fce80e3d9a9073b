#include "vcl/WinControl.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vcl {

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The controls outlive this window when another component owns them (or
  // until the owner part of this one destroys them): they are left without a
  // parent and without a device, so none of them refers to this window.
  const std::vector<TControl*> controls = std::move(FControls);
  FControls.clear();
  PlacementChanged();
  for (TControl* control : controls) {
    control->FParent = nullptr;
    try {
      control->SurfaceChanged();
    } catch (...) {
      // Dropping a device does not fail; a destructor must not throw either way.
    }
  }
}

std::shared_ptr<TSurface> TWinControl::Surface() const {
  for (const TWinControl* w = this; w; w = w->Parent()) {
    if (w->FSurface) return w->FSurface;
  }
  return nullptr;
}

void TWinControl::SetSurface(std::shared_ptr<TSurface> surface) {
  std::shared_ptr<TSurface> previous = std::exchange(FSurface, std::move(surface));
  try {
    SurfaceChanged();
  } catch (...) {
    // A surface that cannot serve every control is not taken at all.
    FSurface = std::move(previous);
    try {
      SurfaceChanged();
    } catch (...) {
      // The controls keep whatever device they could get; the first error is the one to report.
    }
    throw;
  }
}

void TWinControl::NotifyPaint(TControl& control, TPaintPhase phase) {
  for (TWinControl* w = this; w; w = w->Parent()) {
    if (w->OnControlPaint) w->OnControlPaint(control, phase);
  }
}

void TWinControl::NotifyInvalidate(TControl& control) {
  for (TWinControl* w = this; w; w = w->Parent()) {
    if (w->OnControlInvalidate) w->OnControlInvalidate(control);
  }
}

void TWinControl::NotifyPropertyChanged(TControl& control, std::string_view name) {
  for (TWinControl* w = this; w; w = w->Parent()) {
    if (w->OnControlPropertyChanged) w->OnControlPropertyChanged(control, name);
  }
}

void TWinControl::UpdateEnded(std::exception_ptr& firstError) {
  TControl::UpdateEnded(firstError);
  // A copy: a pass may not change the list being walked. A control with a
  // scope of its own still open ends it later itself.
  const std::vector<TControl*> controls = FControls;
  for (TControl* control : controls) {
    if (control->FUpdateCount == 0) control->UpdateEnded(firstError);
  }
}

void TWinControl::SurfaceChanged() {
  // A copy: a control's reaction may not change the list being walked.
  const std::vector<TControl*> controls = FControls;
  for (TControl* control : controls) control->SurfaceChanged();
}

void TWinControl::ColorChanged() {
  const std::vector<TControl*> controls = FControls;
  for (TControl* control : controls) control->ParentColorChanged();
}

void TWinControl::InsertControl(TControl* control) {
  FControls.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  // A form's own colour is the button face, as a form is on the desktop.
  SetColor(clBtnFace);
  SetWidth(kDefaultFormWidth);
  SetHeight(kDefaultFormHeight);
}

std::span<const TPropInfo> TForm::PublishedProperties() const {
  static const std::array<TPropInfo, 5> table = [] {
    TPropInfo color = ControlProperty("Color");
    // A form has no parent to take its colour from, so the colour is always stored.
    color.Default.reset();
    color.Stored = nullptr;
    return std::array<TPropInfo, 5>{ControlProperty("Left"), ControlProperty("Top"),
                                    ControlProperty("Width"), ControlProperty("Height"), color};
  }();
  return table;
}

}  // namespace vcl
