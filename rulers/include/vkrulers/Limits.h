// The bounds on the work of one paint pass. One Paint hands its devices at
// most kMaxDeviceCallsPerPass operations, kMaxDrawingsPerPass of which draw,
// and Print adds at most kMaxJobEventsPerPrint job events; a label holds at
// most kMaxLabelLength bytes. What a ruler does with each degenerate property
// value, and why every pass stays within these bounds, is the table in
// docs/degenerate-inputs.md; the hardening tests sweep every row of it.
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
