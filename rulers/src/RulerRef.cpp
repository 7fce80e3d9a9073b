/*
 * Lets callers handle either kind of ruler through one reference: Of tries both casts and gives an
 * empty optional for other controls and null, and the remaining methods dispatch through Visit.
 */
#include "vkrulers/RulerRef.h"

namespace vkrulers {

std::optional<TRulerRef> TRulerRef::Of(vcl::TControl* control) noexcept {
  if (auto* h = dynamic_cast<THRuler*>(control)) return TRulerRef(*h);
  if (auto* v = dynamic_cast<TVRuler*>(control)) return TRulerRef(*v);
  return std::nullopt;
}

vcl::TGraphicControl& TRulerRef::Control() const noexcept {
  return Visit([](auto& ruler) -> vcl::TGraphicControl& { return ruler; });
}

void TRulerRef::Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc) const {
  Visit([&](auto& ruler) { ruler.Print(XOffset, YOffset, DoBeginDoc, DoEndDoc); });
}

}  // namespace vkrulers
