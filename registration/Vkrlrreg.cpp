#include "vkrulers/Vkrlrreg.h"

#include "vcl/Palette.h"
#include "vkrulers/RulerClasses.h"

namespace vkrulers::Vkrlrreg {

void Register() {
  const vcl::TComponentClass classes[] = {HRulerClass(), VRulerClass()};
  // The call takes the index of the last entry, not the number of entries.
  vcl::RegisterComponents("VkGraph", classes, 1);
}

}  // namespace vkrulers::Vkrlrreg
