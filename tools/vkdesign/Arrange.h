// Arranging several controls on the form, as rectangles: aligning their
// edges or centres to the primary one, giving them its width or height,
// spacing them evenly, and the offset by which a group may move so that each
// keeps a few pixels on the form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vcl/Geometry.h"

namespace vkdesign {

enum class TArrangement {
  AlignLeft,
  AlignRight,
  AlignTop,
  AlignBottom,
  AlignHorizontalCentres,  // the centres on one vertical line
  AlignVerticalCentres,    // the centres on one horizontal line
  SameWidth,
  SameHeight,
  SpaceAcross,
  SpaceDown,
};

struct TArrangementInfo {
  TArrangement Kind;
  const char* Step;     // the undo step it makes, and its menu item ("Align Left")
  const char* Action;   // the window's action ("win.align-left")
  const char* Command;  // the test interface's words ("align left")
  std::size_t Needs;    // how many controls it needs at least
};

// Every arrangement, in the order of the menu.
std::span<const TArrangementInfo> Arrangements();
const TArrangementInfo& InfoOf(TArrangement kind);

// `rects` arranged by `kind`, in the same order. The aligning and sizing
// ones take `rects[primary]` as it is and change the others to match it;
// spacing keeps the outermost two in place and makes the gaps between
// neighbours equal (the last pixels of an uneven split go to the gaps from
// the left or top). Sizes stay as they are except for the one made the same.
// Fewer rectangles than the arrangement needs come back as they are; a
// `primary` beyond `rects` raises std::out_of_range.
std::vector<vcl::TRect> Arranged(TArrangement kind, std::span<const vcl::TRect> rects,
                                 std::size_t primary);

// The offset nearest to `wanted` by which all of `rects` can move together
// so that each keeps `keep` pixels on a form of `formWidth` x `formHeight`:
// its right and bottom edges at least `keep` in from the form's left and top,
// its left and top edges at least `keep` in from its right and bottom. On an
// axis where no offset keeps them all (some were off the form already), the
// offset along it is 0.
vcl::TPoint OffsetKeepingOnForm(std::span<const vcl::TRect> rects, vcl::TPoint wanted,
                                std::int64_t formWidth, std::int64_t formHeight, std::int64_t keep);

}  // namespace vkdesign
