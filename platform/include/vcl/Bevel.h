// Bevel cuts and the 3-D frame primitive.
#pragma once

#include <cstdint>

#include "vcl/Canvas.h"
#include "vcl/Export.h"
#include "vcl/Properties.h"

namespace vcl {

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
// The members of TBevelCut, for property tables.
VCL_API extern const TEnumInfo TBevelCutInfo;

// Draws a frame `width` pixels wide along the inside of `rect` (top and left in
// `topColor`, bottom and right in `bottomColor`) and shrinks `rect` by `width`
// on every side. A width of 0 or less draws nothing and leaves `rect` as it was.
VCL_API void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor,
                     std::int64_t width);

}  // namespace vcl
