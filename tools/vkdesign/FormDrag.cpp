#include "FormDrag.h"

#include <cmath>
#include <cstdint>

#include "FormGeometry.h"
#include "vcl/Arithmetic.h"

namespace vkdesign {

std::vector<THandle> HandlesOf(const vcl::TRect& bounds) {
  const double right = static_cast<double>(bounds.Right);
  const double bottom = static_cast<double>(bounds.Bottom);
  const double midX = (static_cast<double>(bounds.Left) + right) / 2;
  const double midY = (static_cast<double>(bounds.Top) + bottom) / 2;
  // The corner first: where two handles meet, a press takes the corner.
  return {{TDragHandle::BottomRight, right, bottom},
          {TDragHandle::Right, right, midY},
          {TDragHandle::Bottom, midX, bottom}};
}

TDragHandle HandleAt(const vcl::TRect& bounds, double x, double y) {
  const double reach = kHandleSide / 2.0 + 1;
  for (const THandle& handle : HandlesOf(bounds)) {
    if (std::abs(x - handle.X) <= reach && std::abs(y - handle.Y) <= reach) return handle.Kind;
  }
  return TDragHandle::None;
}

void TDrag::Begin(vcl::TControl& control, TDragHandle handle) {
  FControl = &control;
  FHandle = handle;
  FLeft = control.Left();
  FTop = control.Top();
  FWidth = control.Width();
  FHeight = control.Height();
  FChanged = false;
}

void TDrag::Update(double dx, double dy) {
  if (!FControl || FHandle == TDragHandle::None) return;
  const std::int64_t ix = vcl::Round(dx);
  const std::int64_t iy = vcl::Round(dy);
  const bool width = FHandle == TDragHandle::Right || FHandle == TDragHandle::BottomRight;
  const bool height = FHandle == TDragHandle::Bottom || FHandle == TDragHandle::BottomRight;
  if (FHandle == TDragHandle::Move) {
    FControl->SetLeft(ClampToInt32(FLeft + ix));
    FControl->SetTop(ClampToInt32(FTop + iy));
  }
  if (width) FControl->SetWidth(std::max(ClampToInt32(FWidth + ix), 1));
  if (height) FControl->SetHeight(std::max(ClampToInt32(FHeight + iy), 1));
  FChanged = FChanged || ix != 0 || iy != 0;
}

bool TDrag::End() {
  const bool changed = FChanged && FControl;
  Cancel();
  return changed;
}

}  // namespace vkdesign
