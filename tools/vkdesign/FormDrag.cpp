#include "FormDrag.h"

#include <algorithm>
#include <cmath>

#include "Arrange.h"
#include "FormGeometry.h"
#include "vcl/Arithmetic.h"

namespace vkdesign {

std::vector<THandle> HandlesOf(const vcl::TRect& b) {
  const double l = static_cast<double>(b.Left), t = static_cast<double>(b.Top);
  const double r = static_cast<double>(b.Right), bo = static_cast<double>(b.Bottom);
  const double mx = (l + r) / 2, my = (t + bo) / 2;
  // The corners first: where handles meet (a small control), a press takes a corner.
  return {{kRightEdge | kBottomEdge, r, bo},
          {kLeftEdge | kTopEdge, l, t},
          {kRightEdge | kTopEdge, r, t},
          {kLeftEdge | kBottomEdge, l, bo},
          {kRightEdge, r, my},
          {kBottomEdge, mx, bo},
          {kLeftEdge, l, my},
          {kTopEdge, mx, t}};
}

std::uint8_t HandleAt(const vcl::TRect& bounds, double x, double y) {
  const double reach = kHandleSide / 2.0 + 1;
  for (const THandle& handle : HandlesOf(bounds)) {
    if (std::abs(x - handle.X) <= reach && std::abs(y - handle.Y) <= reach) return handle.Edges;
  }
  return kNoEdge;
}

int Snap(int value, int grid) {
  if (grid <= 1) return value;
  const std::int64_t v = value;
  const std::int64_t g = grid;
  // Round to the nearest line, halves away from the line below.
  const std::int64_t below = (v >= 0 ? v : v - (g - 1)) / g * g;
  return ClampToInt32(v - below >= (g + 1) / 2 ? below + g : below);
}

namespace {

// One axis of a resize: the low edge `lo` and the high edge `hi` (those that
// move) go by `d` onto the grid; the size stays at least 1, and the control
// keeps kKeepOnForm pixels on a form of `side`.
void MoveEdges(std::int64_t& lo, std::int64_t& hi, bool moveLo, bool moveHi, std::int64_t d,
               int grid, std::int64_t side) {
  if (moveLo)
    lo = std::min<std::int64_t>({Snap(ClampToInt32(lo + d), grid), hi - 1, side - kKeepOnForm});
  if (moveHi) hi = std::max<std::int64_t>({Snap(ClampToInt32(hi + d), grid), lo + 1, kKeepOnForm});
}

}  // namespace

vcl::TRect Dragged(const vcl::TRect& start, std::uint8_t edges, std::int64_t dx, std::int64_t dy,
                   const TPlacementRules& rules) {
  std::int64_t l = start.Left, t = start.Top, r = start.Right, b = start.Bottom;
  const std::int64_t width = r - l, height = b - t;
  const std::int64_t formW = std::max(rules.FormWidth, kKeepOnForm);
  const std::int64_t formH = std::max(rules.FormHeight, kKeepOnForm);
  if (edges == kAllEdges) {
    // A move keeps the size; its top-left corner snaps.
    const vcl::TPoint offset = GroupOffset({&start, 1}, 0, dx, dy, rules);
    l += offset.X;
    t += offset.Y;
    return {ClampToInt32(l), ClampToInt32(t), ClampToInt32(l + width), ClampToInt32(t + height)};
  }
  MoveEdges(l, r, edges & kLeftEdge, edges & kRightEdge, dx, rules.Grid, formW);
  MoveEdges(t, b, edges & kTopEdge, edges & kBottomEdge, dy, rules.Grid, formH);
  return {ClampToInt32(l), ClampToInt32(t), ClampToInt32(std::max(r, l + 1)),
          ClampToInt32(std::max(b, t + 1))};
}

vcl::TPoint GroupOffset(std::span<const vcl::TRect> starts, std::size_t primary, std::int64_t dx,
                        std::int64_t dy, const TPlacementRules& rules) {
  if (primary >= starts.size()) return {};
  const vcl::TRect& p = starts[primary];
  const vcl::TPoint wanted{Snap(ClampToInt32(p.Left + dx), rules.Grid) - p.Left,
                           Snap(ClampToInt32(p.Top + dy), rules.Grid) - p.Top};
  return OffsetKeepingOnForm(starts, wanted, std::max(rules.FormWidth, kKeepOnForm),
                             std::max(rules.FormHeight, kKeepOnForm), kKeepOnForm);
}

bool PlaceControl(vcl::TControl& control, const vcl::TRect& bounds) {
  const int width = ClampToInt32(std::int64_t{bounds.Right} - bounds.Left);
  const int height = ClampToInt32(std::int64_t{bounds.Bottom} - bounds.Top);
  bool changed = false;
  if (control.Left() != bounds.Left) control.SetLeft(bounds.Left), changed = true;
  if (control.Top() != bounds.Top) control.SetTop(bounds.Top), changed = true;
  if (control.Width() != width) control.SetWidth(width), changed = true;
  if (control.Height() != height) control.SetHeight(height), changed = true;
  return changed;
}

void TDrag::Begin(std::vector<vcl::TControl*> controls, std::uint8_t edges) {
  // A handle resizes the control it is on, and that one alone.
  // (Erased rather than resized: GCC 12 sees an out-of-bounds write in a
  // resize it cannot prove to shrink, -Warray-bounds in the Release build.)
  if (edges != kAllEdges && controls.size() > 1)
    controls.erase(controls.begin() + 1, controls.end());
  FControls = std::move(controls);
  FEdges = edges;
  FStarts.clear();
  for (const vcl::TControl* control : FControls) {
    FStarts.push_back(
        {control->Left(), control->Top(),
         ClampToInt32(std::int64_t{control->Left()} + std::max(control->Width(), 0)),
         ClampToInt32(std::int64_t{control->Top()} + std::max(control->Height(), 0))});
  }
  FChanged = false;
}

void TDrag::Update(double dx, double dy, const TPlacementRules& rules) {
  if (FControls.empty() || FEdges == kNoEdge) return;
  const std::int64_t x = vcl::Round(dx), y = vcl::Round(dy);
  if (FEdges != kAllEdges) {
    if (PlaceControl(*FControls.front(), Dragged(FStarts.front(), FEdges, x, y, rules))) {
      FChanged = true;
    }
    return;
  }
  Place(Moved(dx, dy, rules));
}

std::vector<vcl::TRect> TDrag::Moved(double dx, double dy, const TPlacementRules& rules) const {
  if (FControls.empty() || FEdges != kAllEdges) return {};
  const vcl::TPoint offset = GroupOffset(FStarts, 0, vcl::Round(dx), vcl::Round(dy), rules);
  std::vector<vcl::TRect> bounds;
  bounds.reserve(FStarts.size());
  for (const vcl::TRect& start : FStarts) bounds.push_back(Shifted(start, offset));
  return bounds;
}

void TDrag::Place(const std::vector<vcl::TRect>& bounds) {
  for (std::size_t i = 0; i < FControls.size() && i < bounds.size(); ++i) {
    if (PlaceControl(*FControls[i], bounds[i])) FChanged = true;
  }
}

bool TDrag::End() {
  const bool changed = FChanged && !FControls.empty();
  Cancel();
  return changed;
}

}  // namespace vkdesign
