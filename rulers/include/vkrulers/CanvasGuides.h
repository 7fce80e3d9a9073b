// The guides of a canvas: lines across the document at positions in its
// units, which the user drags out of a ruler onto the canvas, moves, and
// drags back onto the ruler to remove. The application draws them and snaps
// to them; the ruler's widget feeds the drag with the pointer's place.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "vkrulers/CanvasScale.h"
#include "vkrulers/Export.h"

namespace vkrulers {

class VKRULERS_API TCanvasGuides {
 public:
  // The positions in document units, in the order the guides were made.
  std::span<const double> Positions() const { return FPositions; }
  std::size_t Count() const { return FPositions.size(); }

  // Each raises vcl::Exception, changing nothing, for a position that is not
  // finite or an index that is no guide's.
  std::size_t Add(double position);
  void Move(std::size_t index, double position);
  void Remove(std::size_t index);
  void Clear() { FPositions.clear(); }

  // The guide nearest to `pixel` of `view`, when it is at most `tolerance` pixels away.
  std::optional<std::size_t> Near(const TCanvasView& view, double pixel, double tolerance) const;

 private:
  void CheckIndex(std::size_t index, const char* what) const;
  std::vector<double> FPositions;
};

// What one step of a drag did to the guides.
struct TGuideChange {
  enum TKind { None, Added, Moved, Removed } Kind = None;
  std::size_t Index = 0;
  double Position = 0;
};

// One drag of a guide: begun by a press on the ruler (a new guide) or on a
// guide's line (that guide), followed by the pointer's document position and
// whether the pointer is over the ruler. A new guide appears once the
// pointer has left the ruler; it follows the pointer; released over the
// ruler it is removed.
class VKRULERS_API TGuideDrag {
 public:
  explicit TGuideDrag(TCanvasGuides& guides) : FGuides(guides) {}

  void BeginNew();
  void BeginExisting(std::size_t index);
  bool Active() const { return FActive; }
  // The guide being dragged, once there is one.
  std::optional<std::size_t> Index() const { return FIndex; }

  // A position that is not finite changes nothing.
  TGuideChange Motion(double position, bool overRuler);
  TGuideChange End(double position, bool overRuler);
  // Ends the drag where it stands, the guide kept.
  void Cancel();

 private:
  TCanvasGuides& FGuides;
  bool FActive = false;
  std::optional<std::size_t> FIndex;
};

}  // namespace vkrulers
