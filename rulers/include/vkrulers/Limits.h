// The bounds on the work of one paint pass, and what a ruler does with each
// degenerate property value. docs/degenerate-inputs.md is the same table for
// readers of the manual; the hardening tests sweep every row of it.
//
// Bounds, for every value each property can hold and every printer:
// - One Paint draws at most kMaxTicksPerPass ticks in any scale (a custom
//   scale at most kMaxCustomTicksPerPass), and so hands its devices at most
//   kMaxDeviceCallsPerPass operations, of which at most kMaxDrawingsPerPass
//   draw something. Print adds at most two job events.
// - A label holds at most kMaxLabelLength bytes.
// - Every coordinate is formed with checked arithmetic: a value that does not
//   fit 64 bits raises vcl::EInvalidOp or vcl::EIntOverflow, which ends the
//   pass with that error; no conversion or sum is ever undefined.
//
// Degenerate inputs. Min, Max and Div stand for XMin, XMax and XDiv or YMin,
// YMax and YDiv; "the frame" is the background rectangle with its border and
// the bevel, which every pass draws unless it raises.
//
// Ranges and steps (the custom scale):
// - Min or Max infinite, or Max - Min overflowing: no custom ticks. (The span
//   guard gives an infinite XMin an infinite XMax.)
// - Max <= Min, horizontal: the span guard first sets XMax to XMin + 1; where
//   XMin + 1 = XMin (|XMin| >= 2^53) the span is 0 and there are no ticks.
// - Max <= Min, vertical: YMax is kept and there are no custom ticks (with a
//   positive YDiv because the first tick lies above YMax).
// - NaN for Min, Max or Div: never stored, since the setters take an
//   unordered comparison for "equal". -0 is the same as 0.
// - Div <= 0, or -inf: the automatic 1-2-5 step.
// - A span so small (below about 1e-308) that its power of ten overflows, or
//   that its tenth underflows to 0: no step and no custom ticks.
// - Div far below the span, down to the smallest double: the step widened to
//   its smallest multiple of 2, 5, 10, 20, ... that leaves at most
//   kMaxCustomTicksPerPass ticks, spanning the whole range.
// - Div below the precision of the values (the sum stops growing):
//   kMaxCustomTicksPerPass ticks at one value, then the bevel.
// - Div far above the span, or +inf: the first tick lies beyond Max and no
//   tick is drawn. Where its position does not fit 64 bits, the horizontal
//   ruler swallows the failure and the vertical ruler's unguarded mapping
//   raises vcl::EInvalidOp from Paint before anything is drawn.
// - Values beyond about 1e306, whose product with the ruler's length
//   overflows a double: mapped in extended precision, at their places.
// - The value after the last tick overflowing to infinity (Max near the
//   largest double): the vertical ruler raises vcl::EInvalidOp after its last
//   tick, without the bevel; the horizontal ruler draws its bevel.
// - A step as large as the largest double below 0: the first tick is Min.
// - Min any number of steps from zero: the first tick from Min / step
//   directly, with no limit on the count of steps.
//
// Labels:
// - Decimals 0 to 255: that many decimals, at most kMaxLabelLength bytes.
// - AutoDecimals with a zero or NaN span: the decimals of a span of 1.
//
// Inches and millimetres:
// - InchDivisions <= 0: no inch ticks. Up to 2^31 - 1: ticks closer than a
//   pixel, up to the cap.
// - A millimetre spacing of 0 or less (fewer than 3 pixels per inch, or a
//   negative resolution), and an inch spacing of 0 or less: no ticks.
//
// Sizes, bevel and font:
// - Width or Height 0 or negative: no inch or millimetre ticks; custom ticks
//   where the mapping puts them.
// - Width and Height up to 2^31 - 1: inch and millimetre ticks up to the
//   cap; with any printer scale every coordinate fits 64 bits.
// - BevelWidth <= 0: rings of no width, which draw nothing. Up to 2^31 - 1,
//   doubled when both cuts are the same: handed to the device whole.
// - Font.Size at either end of 32 bits: measured by its magnitude; on a
//   printer of the largest scale a label offset or text width beyond 64 bits
//   raises vcl::EIntOverflow or vcl::EInvalidOp from Paint.
//
// Printing:
// - A printable size of 0 mm or less: vcl::EPrinter before anything changes.
// - An offset beyond 32 bits of printer pixels (or NaN): vcl::EIntOverflow
//   before anything changes.
// - Screen.Width <= 0: the pass raises; Print puts DrawCanvas back and
//   abandons the job it opened.
// - DeviceScale from about 5e-10 (one page pixel for a screen of 2^31 - 1) to
//   2^31 - 1, or negative: everything is scaled as usual; a negative page
//   width draws no inch or millimetre tick. LOGPIXELSX of 0 or less: no inch
//   or millimetre ticks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkrulers/VkRulers.h"

namespace vkrulers {

// Device operations one Paint can make: the background rectangle, one text
// measurement before the ticks and two bevel rings, and for each tick a line,
// at most two measurements and a label.
inline constexpr std::int64_t kMaxDeviceCallsPerPass = 4 + 4 * kMaxTicksPerPass;
// Of those, the ones that draw: the background, a line and a label a tick, two rings.
inline constexpr std::int64_t kMaxDrawingsPerPass = 3 + 2 * kMaxTicksPerPass;
// Print adds the opening and the closing (or abandoning) of its job.
inline constexpr std::int64_t kMaxJobEventsPerPrint = 2;

// The longest label text: the fixed form of the largest double (a sign and 309
// digits) with a point and 255 decimals.
inline constexpr std::size_t kMaxLabelLength = 1 + 309 + 1 + 255;

}  // namespace vkrulers
