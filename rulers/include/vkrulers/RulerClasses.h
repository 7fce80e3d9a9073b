// Class references for THRuler and TVRuler, so that a program can stream forms
// holding rulers without loading the package.
#pragma once

#include "vcl/ClassRegistry.h"
#include "vkrulers/Export.h"

namespace vkrulers {

// The class reference of THRuler: the same one wherever it is asked for, so
// that registering it from the program and from the package is one class.
VKRULERS_API const vcl::TComponentClass& HRulerClass();
// The class reference of TVRuler.
VKRULERS_API const vcl::TComponentClass& VRulerClass();

// Registers both classes in the class registry (a second call does nothing).
VKRULERS_API void RegisterRulerClasses();

}  // namespace vkrulers
