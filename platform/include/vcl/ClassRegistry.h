// Class references and the class registry: form loading finds classes by name here.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Properties.h"

namespace vcl {

// What the platform knows of a component class.
struct TComponentClass {
  std::string_view Name;
  // Constructs an instance owned by `owner`.
  TComponent* (*Create)(TComponent* owner) = nullptr;
  // The class's published properties, in streaming order.
  std::span<const TPropInfo> (*Properties)() = nullptr;
};

// A class reference for C (which has a constructor taking the owner and a
// static Properties()).
template <class C>
TComponentClass ClassOf(std::string_view name) {
  return TComponentClass{name, [](TComponent* owner) -> TComponent* { return new C(owner); },
                         &C::Properties};
}

// Registers `cls` under its name. Registering the same class again does
// nothing; another class under a name in use raises Exception.
void RegisterClass(const TComponentClass& cls);
void UnRegisterClass(std::string_view name);
const TComponentClass* FindClass(std::string_view name);
std::vector<TComponentClass> RegisteredClasses();

}  // namespace vcl
