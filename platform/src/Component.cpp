/*
 * Builds the ownership tree: a component enters its owner's list when constructed and leaves it
 * when destroyed, and a dying owner deletes what is still listed. It also words how messages refer
 * to a component.
 */
#include "vcl/Component.h"

#include <algorithm>
#include <string>

#include "vcl/Exceptions.h"
#include "vcl/PropertyText.h"

namespace vcl {

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  // A component that may still be listed when its owner dies must come from new, as the owner
  // deletes it.
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Each owned component takes itself out of FComponents as it is destroyed.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) {
    auto& siblings = FOwner->FComponents;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= FComponents.size()) {
    throw Exception("Component index " + std::to_string(index) + " out of bounds (" +
                    std::to_string(FComponents.size()) + " components)");
  }
  return FComponents[static_cast<std::size_t>(index)];
}

std::string Describe(std::string_view name, std::string_view className) {
  // A nameless component is described by its class alone.
  if (name.empty()) return "the " + ShortenedText(className);
  return ShortenedText(name) + " (" + ShortenedText(className) + ")";
}

std::string Describe(const TComponent& component) {
  return Describe(component.Name(), component.ClassName());
}

}  // namespace vcl
