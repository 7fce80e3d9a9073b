// Dragging on the form: the handles drawn on the selected control, what a
// press takes hold of (a handle or the control's body), and what a drag from
// there does to the control.
#pragma once

#include <vector>

#include "vcl/Control.h"

namespace vkdesign {

enum class TDragHandle { None, Move, Right, Bottom, BottomRight };

// The side of a handle's square, in form pixels.
constexpr int kHandleSide = 7;

struct THandle {
  TDragHandle Kind;
  double X;  // the square's centre
  double Y;
};

// The handles of a control at `bounds`.
std::vector<THandle> HandlesOf(const vcl::TRect& bounds);
// The handle of a control at `bounds` that a press at (x, y) takes hold of.
TDragHandle HandleAt(const vcl::TRect& bounds, double x, double y);

// One drag of the pointer: the control it holds, what of it, and where it was.
class TDrag {
 public:
  // Takes hold of `handle` (Move: the body) of `control`.
  void Begin(vcl::TControl& control, TDragHandle handle);
  // The pointer is (dx, dy) from where the drag began.
  void Update(double dx, double dy);
  // Ends the drag; returns whether it changed the control.
  bool End();
  // Lets go without a word (the control is going away).
  void Cancel() { *this = {}; }

  vcl::TControl* Control() const { return FControl; }

 private:
  vcl::TControl* FControl = nullptr;
  TDragHandle FHandle = TDragHandle::None;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;  // at the start
  bool FChanged = false;
};

}  // namespace vkdesign
