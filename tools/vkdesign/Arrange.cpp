/*
 * Computes new positions and sizes for a group of rectangles and limits how far a group may be
 * moved, without touching the caller's rectangles. A table describes each arrangement and how many
 * rectangles it needs. Arranged works on a copy: aligning and sizing treat each rectangle alone
 * against the primary one, while spacing needs the whole group and runs afterwards. Both
 * directions share the same code through TAxis, which selects the edges to read and write.
 */
#include "Arrange.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace vkdesign {
namespace {

// InfoOf searches these rows by kind. The last number is the least count of rectangles: spacing
// takes 3, since the two outer ones stay in place.
constexpr TArrangementInfo kArrangements[] = {
    {TArrangement::AlignLeft, "Align Left", "win.align-left", "align left", 2},
    {TArrangement::AlignRight, "Align Right", "win.align-right", "align right", 2},
    {TArrangement::AlignTop, "Align Top", "win.align-top", "align top", 2},
    {TArrangement::AlignBottom, "Align Bottom", "win.align-bottom", "align bottom", 2},
    {TArrangement::AlignHorizontalCentres, "Align Horizontal Centres", "win.align-hcenter",
     "align hcenter", 2},
    {TArrangement::AlignVerticalCentres, "Align Vertical Centres", "win.align-vcenter",
     "align vcenter", 2},
    {TArrangement::SameWidth, "Make Same Width", "win.same-width", "same-width", 2},
    {TArrangement::SameHeight, "Make Same Height", "win.same-height", "same-height", 2},
    {TArrangement::SpaceAcross, "Space Evenly Across", "win.space-across", "space across", 3},
    {TArrangement::SpaceDown, "Space Evenly Down", "win.space-down", "space down", 3},
};

// a / b rounded down, for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division rounds towards zero, so the remainder is first made non-negative. For -7 / 2 the
  // rest is 1 and the result (-7 - 1) / 2 = -4, not -3.
  const std::int64_t rest = (a % b + b) % b;
  return (a - rest) / b;
}

// One axis of a rectangle: its low edge and its size along it.
struct TAxis {
  bool Across;
  std::int64_t Low(const vcl::TRect& r) const { return Across ? r.Left : r.Top; }
  std::int64_t High(const vcl::TRect& r) const { return Across ? r.Right : r.Bottom; }
  std::int64_t Size(const vcl::TRect& r) const { return High(r) - Low(r); }
  // `r` moved along the axis so that its low edge is at `low`, its size kept.
  void MoveTo(vcl::TRect& r, std::int64_t low) const {
    // Taken before the low edge is written, because Size reads both edges.
    const std::int64_t size = Size(r);
    (Across ? r.Left : r.Top) = low;
    (Across ? r.Right : r.Bottom) = low + size;
  }
  void Resize(vcl::TRect& r, std::int64_t size) const {
    (Across ? r.Right : r.Bottom) = Low(r) + size;
  }
};

// Equal gaps between neighbours along `axis`, the first and the last in place.
void Space(std::vector<vcl::TRect>& rects, TAxis axis) {
  // Indices are sorted, not rectangles, so each result stays at its caller's position.
  std::vector<std::size_t> order(rects.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const TAxis other{!axis.Across};
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::int64_t la = axis.Low(rects[a]), lb = axis.Low(rects[b]);
    // Equal low edges are ordered by the other axis; if those are equal too, the stable sort keeps
    // the input order.
    return la != lb ? la < lb : other.Low(rects[a]) < other.Low(rects[b]);
  });
  const vcl::TRect& first = rects[order.front()];
  const vcl::TRect& last = rects[order.back()];
  std::int64_t inner = 0;
  for (std::size_t k = 1; k + 1 < order.size(); ++k) inner += axis.Size(rects[order[k]]);
  const std::int64_t gaps = static_cast<std::int64_t>(order.size()) - 1;
  // Negative when the rectangles overlap; the gaps then become equal overlaps.
  const std::int64_t space = axis.Low(last) - axis.High(first) - inner;
  const std::int64_t gap = FloorDiv(space, gaps);
  // Always from 0 to gaps - 1, thanks to the rounding down. A space of 11 over 3 gaps gives 4, 4,
  // 3; a space of -5 gives -1, -2, -2.
  const std::int64_t wider = space - gap * gaps;  // how many gaps get a pixel more
  std::int64_t at = axis.High(first);
  for (std::size_t k = 1; k + 1 < order.size(); ++k) {
    at += gap + (static_cast<std::int64_t>(k) <= wider ? 1 : 0);
    axis.MoveTo(rects[order[k]], at);
    at += axis.Size(rects[order[k]]);
  }
}

// The offset along one axis nearest to `wanted` that keeps every rectangle on the form.
std::int64_t KeptOffset(std::span<const vcl::TRect> rects, TAxis axis, std::int64_t wanted,
                        std::int64_t side, std::int64_t keep) {
  if (rects.empty()) return wanted;
  std::int64_t low = std::numeric_limits<std::int64_t>::min();
  std::int64_t high = std::numeric_limits<std::int64_t>::max();
  for (const vcl::TRect& r : rects) {
    // At least `keep` pixels of each rectangle must stay inside. For one from 10 to 50, a side of
    // 200 and a keep of 8, offsets from -42 to 182 are allowed.
    low = std::max(low, keep - axis.High(r));
    high = std::min(high, side - keep - axis.Low(r));
  }
  // No single offset suits all the rectangles, so the group stays put; std::clamp also requires
  // low <= high.
  if (low > high) return 0;
  return std::clamp(wanted, low, high);
}

}  // namespace

std::span<const TArrangementInfo> Arrangements() {
  return kArrangements;
}

const TArrangementInfo& InfoOf(TArrangement kind) {
  for (const TArrangementInfo& info : kArrangements) {
    if (info.Kind == kind) return info;
  }
  throw std::out_of_range("no such arrangement");
}

std::vector<vcl::TRect> Arranged(TArrangement kind, std::span<const vcl::TRect> rects,
                                 std::size_t primary) {
  std::vector<vcl::TRect> result(rects.begin(), rects.end());
  // Too few rectangles come back unchanged, before `primary` is even checked.
  if (result.size() < InfoOf(kind).Needs) return result;
  if (primary >= result.size()) throw std::out_of_range("the primary rectangle is not among them");
  const vcl::TRect p = rects[primary];
  const TAxis across{true}, down{false};
  for (vcl::TRect& r : result) {
    switch (kind) {
      case TArrangement::AlignLeft:
        across.MoveTo(r, p.Left);
        break;
      case TArrangement::AlignRight:
        across.MoveTo(r, p.Right - across.Size(r));
        break;
      case TArrangement::AlignTop:
        down.MoveTo(r, p.Top);
        break;
      case TArrangement::AlignBottom:
        down.MoveTo(r, p.Bottom - down.Size(r));
        break;
      case TArrangement::AlignHorizontalCentres:
        // Halves only once, at the end. A width of 25 centred on 10 to 50 starts at (60 - 25) / 2,
        // rounded down to 17.
        across.MoveTo(r, FloorDiv(p.Left + p.Right - across.Size(r), 2));
        break;
      case TArrangement::AlignVerticalCentres:
        down.MoveTo(r, FloorDiv(p.Top + p.Bottom - down.Size(r), 2));
        break;
      case TArrangement::SameWidth:
        across.Resize(r, across.Size(p));
        break;
      case TArrangement::SameHeight:
        down.Resize(r, down.Size(p));
        break;
      // Spacing depends on all the rectangles together, so it waits until after the loop.
      case TArrangement::SpaceAcross:
      case TArrangement::SpaceDown:
        break;
    }
  }
  if (kind == TArrangement::SpaceAcross) Space(result, across);
  if (kind == TArrangement::SpaceDown) Space(result, down);
  return result;
}

vcl::TPoint OffsetKeepingOnForm(std::span<const vcl::TRect> rects, vcl::TPoint wanted,
                                std::int64_t formWidth, std::int64_t formHeight,
                                std::int64_t keep) {
  return {KeptOffset(rects, TAxis{true}, wanted.X, formWidth, keep),
          KeptOffset(rects, TAxis{false}, wanted.Y, formHeight, keep)};
}

}  // namespace vkdesign
