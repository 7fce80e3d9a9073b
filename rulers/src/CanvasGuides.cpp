/*
 * Keeps a list of guide positions and turns a pointer drag into additions, moves and removals on
 * it. A drag starts with BeginNew or BeginExisting, goes through Motion, and finishes with End or
 * Cancel. Guides are named by their index in the list, and positions are checked to be finite
 * before they are stored.
 */
#include "vkrulers/CanvasGuides.h"

#include <cmath>
#include <string>

#include "vcl/Exceptions.h"
#include "vcl/PropertyText.h"

namespace vkrulers {
namespace {

void CheckPosition(double position, const char* what) {
  if (!std::isfinite(position))
    throw vcl::Exception(std::string(what) + ": a guide's position must be finite, not " +
                         vcl::RealToText(position));
}

}  // namespace

void TCanvasGuides::CheckIndex(std::size_t index, const char* what) const {
  if (index >= FPositions.size())
    throw vcl::Exception(std::string(what) + ": there is no guide " + std::to_string(index) + " (" +
                         std::to_string(FPositions.size()) + " guides)");
}

std::size_t TCanvasGuides::Add(double position) {
  CheckPosition(position, "adding a guide");
  FPositions.push_back(position);
  return FPositions.size() - 1;
}

void TCanvasGuides::Move(std::size_t index, double position) {
  CheckIndex(index, "moving a guide");
  CheckPosition(position, "moving a guide");
  FPositions[index] = position;
}

// Every later guide moves down one index, so indices kept from before the call no longer fit.
void TCanvasGuides::Remove(std::size_t index) {
  CheckIndex(index, "removing a guide");
  FPositions.erase(FPositions.begin() + static_cast<std::ptrdiff_t>(index));
}

std::optional<std::size_t> TCanvasGuides::Near(const TCanvasView& view, double pixel,
                                               double tolerance) const {
  if (!view.Valid() || !std::isfinite(pixel)) return std::nullopt;
  std::optional<std::size_t> best;
  double bestDistance = tolerance;
  for (std::size_t i = 0; i < FPositions.size(); ++i) {
    const double d = std::fabs(view.PixelOf(FPositions[i]) - pixel);
    // Equal distances go to the later guide, which has the higher index: with guides at pixels 10
    // and 14, pixel 12 and tolerance 3, index 1 wins.
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void TGuideDrag::BeginNew() {
  FActive = true;
  FIndex.reset();
}

void TGuideDrag::BeginExisting(std::size_t index) {
  if (index >= FGuides.Count())
    throw vcl::Exception("dragging a guide: there is no guide " + std::to_string(index));
  FActive = true;
  FIndex = index;
}

TGuideChange TGuideDrag::Motion(double position, bool overRuler) {
  if (!FActive || !std::isfinite(position)) return {};
  if (!FIndex) {
    // A new guide joins the list only once the pointer has left the ruler.
    if (overRuler) return {};
    FIndex = FGuides.Add(position);
    return {TGuideChange::Added, *FIndex, position};
  }
  if (FGuides.Positions()[*FIndex] == position) return {};
  FGuides.Move(*FIndex, position);
  return {TGuideChange::Moved, *FIndex, position};
}

TGuideChange TGuideDrag::End(double position, bool overRuler) {
  if (!FActive) return {};
  TGuideChange change;
  if (FIndex && overRuler) {
    // The position is read before Remove, since the index then names another guide or none.
    change = {TGuideChange::Removed, *FIndex, FGuides.Positions()[*FIndex]};
    FGuides.Remove(*FIndex);
  } else if (!overRuler) {
    change = Motion(position, false);
  }
  FActive = false;
  FIndex.reset();
  return change;
}

// Moves already made stay: the guide keeps its last position.
void TGuideDrag::Cancel() {
  FActive = false;
  FIndex.reset();
}

}  // namespace vkrulers
