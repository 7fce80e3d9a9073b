// Where a position in a ruler's own units lies along the ruler, and back: the
// mapping a widget needs to put a marker on the ruler or to read the pointer's
// place off it. A position is a value of the custom scale, or millimetres or
// inches from the ruler's start (its left or top end, or the other end when
// the ruler runs the other way) on the length scales, as the ruler draws them
// on the screen of the ruler's paint context, at its PixelsPerInch.
#pragma once

#include <optional>

#include "vkrulers/Export.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers {

// The pixel along the ruler (from its left or top edge, not rounded) where
// `position` lies, or none when the ruler has no mapping for it: a NaN, a
// custom range that is not finite or not positive (the horizontal ruler's own
// span guard applied), a length scale at a resolution of no ticks.
VKRULERS_API std::optional<double> PixelOfPosition(const THRuler& ruler, double position);
VKRULERS_API std::optional<double> PixelOfPosition(const TVRuler& ruler, double position);

// The position at `pixel` along the ruler, under the same conditions.
VKRULERS_API std::optional<double> PositionOfPixel(const THRuler& ruler, double pixel);
VKRULERS_API std::optional<double> PositionOfPixel(const TVRuler& ruler, double pixel);

// How far a length scale drawn at `pixelsPerInch` is from true length, as a
// fraction of the length (+0.016 is 1.6 % long): the millimetre scale spaces
// its 5 mm ticks a whole number of pixels apart, Round(pixelsPerInch / 5.08),
// and is off by that rounding; inches, and the custom scale, are 0. None for
// a resolution at which the scale has no ticks.
VKRULERS_API std::optional<double> LengthScaleError(TLengthUnits units, int pixelsPerInch);

}  // namespace vkrulers
