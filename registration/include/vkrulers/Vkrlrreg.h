// The unit Vkrlrreg: registration of the rulers with the design environment.
#pragma once

namespace vkrulers::Vkrlrreg {

// Places THRuler and TVRuler, in that order, on the component palette page
// "VkGraph"; the design environment calls it when it installs the package.
void Register();

}  // namespace vkrulers::Vkrlrreg
