/*
 * Builds one component class per ruler type on first use and registers both; later calls return a
 * reference to the same static object.
 */
#include "vkrulers/RulerClasses.h"

#include "vkrulers/VkRulers.h"

namespace vkrulers {

const vcl::TComponentClass& HRulerClass() {
  static const vcl::TComponentClass cls = vcl::ClassOf<THRuler>("THRuler");
  return cls;
}

const vcl::TComponentClass& VRulerClass() {
  static const vcl::TComponentClass cls = vcl::ClassOf<TVRuler>("TVRuler");
  return cls;
}

void RegisterRulerClasses() {
  vcl::RegisterClass(HRulerClass());
  vcl::RegisterClass(VRulerClass());
}

}  // namespace vkrulers
