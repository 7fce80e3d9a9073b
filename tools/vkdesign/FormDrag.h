// Dragging on the form: the eight handles drawn on the primary selected
// control, what a press takes hold of (a handle or the selection's body), and
// what a drag from there does to the controls: snapped to the grid, and never
// wholly off the form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "vcl/Control.h"

namespace vkdesign {

// The edges a drag moves: all four for the body, one or two for a handle.
constexpr std::uint8_t kNoEdge = 0;
constexpr std::uint8_t kLeftEdge = 1;
constexpr std::uint8_t kTopEdge = 2;
constexpr std::uint8_t kRightEdge = 4;
constexpr std::uint8_t kBottomEdge = 8;
constexpr std::uint8_t kAllEdges = 15;

// The side of a handle's square, in form pixels.
constexpr int kHandleSide = 7;
// How much of a control stays on the form however it is moved or resized.
constexpr int kKeepOnForm = 4;

// Whether a span from `lo` of `length` pixels shows kKeepOnForm of them (all
// of a shorter one) on a side of `side` pixels.
inline bool SeenAlong(std::int64_t lo, std::int64_t length, std::int64_t side) {
  if (length < 1) return false;
  const std::int64_t shown = std::min(lo + length, side) - std::max<std::int64_t>(lo, 0);
  return shown >= std::min<std::int64_t>(kKeepOnForm, std::min(length, side));
}

// Whether `control` can be seen and reached on a form of `width` x `height`.
inline bool SeenOnForm(const vcl::TControl& control, int width, int height) {
  return SeenAlong(control.Left(), control.Width(), width) &&
         SeenAlong(control.Top(), control.Height(), height);
}

struct THandle {
  std::uint8_t Edges;
  double X;  // the square's centre
  double Y;
};

// The handles of a control at `bounds`: every corner and every edge's middle.
std::vector<THandle> HandlesOf(const vcl::TRect& bounds);
// The edges of the handle of a control at `bounds` that a press at (x, y)
// takes hold of; kNoEdge when none.
std::uint8_t HandleAt(const vcl::TRect& bounds, double x, double y);

// Where a control may go: the form's size, and the grid to snap to (1: none).
struct TPlacementRules {
  int FormWidth = 0;
  int FormHeight = 0;
  int Grid = 1;
};

// `value` on the nearest line of a grid of `grid` pixels.
int Snap(int value, int grid);

// The bounds `start` gets when `edges` move by (dx, dy) under `rules`: the
// moving edges snap to the grid, a size stays at least 1, and at least
// kKeepOnForm pixels of the control stay on the form.
vcl::TRect Dragged(const vcl::TRect& start, std::uint8_t edges, std::int64_t dx, std::int64_t dy,
                   const TPlacementRules& rules);

// How far a group of controls at `starts` moves when the pointer moves them
// by (dx, dy) under `rules`: the top-left corner of `starts[primary]` snaps
// to the grid, and the others go by the same offset, so the group keeps its
// shape; the offset is the nearest to that which keeps kKeepOnForm pixels of
// every control on the form.
vcl::TPoint GroupOffset(std::span<const vcl::TRect> starts, std::size_t primary, std::int64_t dx,
                        std::int64_t dy, const TPlacementRules& rules);

// Gives `control` the place and size of `bounds`, each setter called only
// for what changes; returns whether anything did.
bool PlaceControl(vcl::TControl& control, const vcl::TRect& bounds);

// One drag of the pointer: the controls it holds (the first is the one
// pressed on), which edges, and where they were.
class TDrag {
 public:
  // A move of all of `controls` (`edges` kAllEdges), or a resize of the first
  // alone at the edges of the handle pressed.
  void Begin(std::vector<vcl::TControl*> controls, std::uint8_t edges);
  // The pointer is (dx, dy) from where the drag began.
  void Update(double dx, double dy, const TPlacementRules& rules);
  // Where a move puts each control with the pointer (dx, dy) from where the
  // drag began (empty for a resize); Place gives them those bounds.
  std::vector<vcl::TRect> Moved(double dx, double dy, const TPlacementRules& rules) const;
  void Place(const std::vector<vcl::TRect>& bounds);
  // Ends the drag; returns whether it changed a control.
  bool End();
  // Lets go without a word (a control is going away).
  void Cancel() { *this = {}; }

  // The control pressed on, or null without a drag.
  vcl::TControl* Control() const { return FControls.empty() ? nullptr : FControls.front(); }
  const std::vector<vcl::TControl*>& Controls() const { return FControls; }
  // True when the drag moves the controls rather than resizing one.
  bool Moves() const { return FEdges == kAllEdges; }

 private:
  std::vector<vcl::TControl*> FControls;
  std::uint8_t FEdges = kNoEdge;
  std::vector<vcl::TRect> FStarts;
  bool FChanged = false;
};

}  // namespace vkdesign
