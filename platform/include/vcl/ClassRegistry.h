// Class references and the class registry: form loading finds classes by name here.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Export.h"
#include "vcl/Properties.h"

namespace vcl {

class TPaletteBitmap;

// What the platform knows of a component class.
struct TComponentClass {
  std::string_view Name;
  // Constructs an instance owned by `owner`.
  TComponent* (*Create)(TComponent* owner) = nullptr;
  // The class's published properties, in streaming order.
  std::span<const TPropInfo> (*Properties)() = nullptr;
  // The class's glyph on the component palette; empty when the class brings
  // none (the palette then looks for a bitmap resource named after it).
  std::shared_ptr<const TPaletteBitmap> Bitmap;
};

// True when `a` and `b` are the same class: same name, factory and property
// table (the bitmap does not count).
VCL_API bool SameClass(const TComponentClass& a, const TComponentClass& b);

// A class reference for C (which has a constructor taking the owner and a
// static Properties()).
template <class C>
TComponentClass ClassOf(std::string_view name) {
  return TComponentClass{name, [](TComponent* owner) -> TComponent* { return new C(owner); },
                         &C::Properties, nullptr};
}

// Registers `cls` under its name. Registering the same class again does
// nothing; another class under a name in use raises Exception, as does a class
// without a name or a factory. Classes registered while a package loads belong
// to it and leave the registry when it unloads.
VCL_API void RegisterClass(const TComponentClass& cls);
// Removes the class called `name`, whoever registered it; an unknown name does nothing.
VCL_API void UnRegisterClass(std::string_view name);
// The class called `name` (case-sensitive), or null. The pointer stays valid
// until the class is unregistered.
VCL_API const TComponentClass* FindClass(std::string_view name);
// Every registered class, in the order of their names.
VCL_API std::vector<TComponentClass> RegisteredClasses();

}  // namespace vcl
