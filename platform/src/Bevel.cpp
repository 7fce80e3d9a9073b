#include "vcl/Bevel.h"

#include <array>

#include "vcl/Arithmetic.h"

namespace vcl {
namespace {

constexpr std::array<TEnumMember, 4> kBevelCutMembers{{
    {bvNone, "bvNone"},
    {bvLowered, "bvLowered"},
    {bvRaised, "bvRaised"},
    {bvSpace, "bvSpace"},
}};

}  // namespace

constinit const TEnumInfo TBevelCutInfo{"TBevelCut", kBevelCutMembers};

void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor,
             std::int64_t width) {
  // The shrunk rectangle is worked out first, so that an overflow raises
  // before anything is drawn and leaves `rect` as it was.
  TRect inner = rect;
  if (width > 0) {
    inner = TRect{AddChecked(rect.Left, width), AddChecked(rect.Top, width),
                  SubChecked(rect.Right, width), SubChecked(rect.Bottom, width)};
  }
  canvas.Frame3D(rect, topColor, bottomColor, width);
  rect = inner;
}

}  // namespace vcl
