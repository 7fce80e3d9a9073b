// One ruler of either class, for code that handles both: printing a form's
// rulers, the tools' commands, the designer. It refers to the ruler; it does not
// own it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vcl/Control.h"
#include "vcl/GraphicControl.h"
#include "vkrulers/Export.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers {

// The axis a ruler measures along.
enum class TRulerAxis : std::uint8_t { Horizontal, Vertical };

class VKRULERS_API TRulerRef {
 public:
  // Implicit, so that a ruler of either class stands wherever a TRulerRef is asked for.
  TRulerRef(THRuler& ruler) noexcept : FHorizontal(&ruler) {}
  TRulerRef(TVRuler& ruler) noexcept : FVertical(&ruler) {}

  // The ruler `control` is, or none for a null control or one of another class.
  static std::optional<TRulerRef> Of(vcl::TControl* control) noexcept;

  vcl::TGraphicControl& Control() const noexcept;
  TRulerAxis Axis() const noexcept {
    return FHorizontal ? TRulerAxis::Horizontal : TRulerAxis::Vertical;
  }

  // Runs `f` on the ruler as its own class, THRuler& or TVRuler&, and returns
  // what it returns (both calls must return the same type).
  template <class F>
  decltype(auto) Visit(F&& f) const {
    if (FHorizontal) return std::forward<F>(f)(*FHorizontal);
    return std::forward<F>(f)(*FVertical);
  }

  // Print of the ruler's class.
  void Print(double XOffset, double YOffset, bool DoBeginDoc, bool DoEndDoc) const;

  friend bool operator==(const TRulerRef&, const TRulerRef&) = default;

 private:
  THRuler* FHorizontal = nullptr;
  TVRuler* FVertical = nullptr;
};

}  // namespace vkrulers
