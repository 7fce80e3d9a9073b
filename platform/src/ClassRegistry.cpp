/*
 * Keeps the component classes known by name, each with the modules that registered it.
 * RegisterClass checks a class, then adds it under the current module, which a TModuleScope sets
 * for as long as it lives. UnRegisterModuleClasses takes one module's claims back, and a class
 * goes once its last owner has gone. The registry and the current module are each one value shared
 * by the whole process.
 */
#include "vcl/ClassRegistry.h"

#include <algorithm>
#include <map>
#include <string>

#include "vcl/Exceptions.h"
#include "vcl/Identifier.h"
#include "vcl/ModuleScope.h"

namespace vcl {
namespace {

struct TRegistryEntry {
  TComponentClass Class;
  // The modules that registered the class, in the order they did.
  std::vector<detail::TModuleId> Owners;
};

// Node-based, so the pointers FindClass hands out survive other registrations;
// each entry's Name views its own key.
std::map<std::string, TRegistryEntry, std::less<>>& Registry() {
  // Built on first use, so a class may be registered while other static objects are still being
  // set up.
  static std::map<std::string, TRegistryEntry, std::less<>> registry;
  return registry;
}

detail::TModuleId& CurrentModuleRef() {
  static detail::TModuleId current = detail::kProgramModule;
  return current;
}

}  // namespace

bool SameClass(const TComponentClass& a, const TComponentClass& b) {
  return a.Name == b.Name && a.Create == b.Create && a.Properties == b.Properties;
}

void RegisterClass(const TComponentClass& cls) {
  // Throws before anything is changed, so a refused class leaves the registry as it was.
  detail::CheckRegistrable(cls);
  auto& registry = Registry();
  const detail::TModuleId module = detail::CurrentModule();
  if (auto found = registry.find(cls.Name); found != registry.end()) {
    auto& owners = found->second.Owners;
    // Registering again from the same module adds no second owner, so a single removal is enough
    // to undo it.
    if (std::find(owners.begin(), owners.end(), module) == owners.end()) owners.push_back(module);
    return;
  }
  auto [it, inserted] = registry.emplace(std::string(cls.Name), TRegistryEntry{cls, {module}});
  // The copied Name still views the caller's text; the key lives exactly as long as the entry.
  it->second.Class.Name = it->first;
}

void UnRegisterClass(std::string_view name) {
  auto& registry = Registry();
  // Removes the class whoever owns it, unlike UnRegisterModuleClasses.
  if (auto found = registry.find(name); found != registry.end()) registry.erase(found);
}

const TComponentClass* FindClass(std::string_view name) {
  auto& registry = Registry();
  auto found = registry.find(name);
  // The pointer is good until the entry is erased.
  return found == registry.end() ? nullptr : &found->second.Class;
}

std::vector<TComponentClass> RegisteredClasses() {
  std::vector<TComponentClass> classes;
  for (const auto& [name, entry] : Registry()) classes.push_back(entry.Class);
  return classes;
}

namespace detail {

TModuleId CurrentModule() {
  return CurrentModuleRef();
}

void CheckRegistrable(const TComponentClass& cls) {
// GCC 12 at -O3 reports -Wrestrict inside std::string for a literal joined to
// a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  const std::string quoted = "\"" + std::string(cls.Name) + "\"";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  if (!IsIdentifier(cls.Name)) {
    throw Exception("Cannot register class " + quoted +
                    ": a class name is a letter or underscore followed by letters, digits "
                    "and underscores");
  }
  if (cls.Create == nullptr) throw Exception("Cannot register class " + quoted + ": no factory");
  if (cls.Properties == nullptr) {
    throw Exception("Cannot register class " + quoted + ": no property table");
  }
  const TComponentClass* known = FindClass(cls.Name);
  // The same class under its own name passes, which lets a second module become an owner.
  if (known != nullptr && !SameClass(*known, cls)) {
    throw Exception("Cannot register class " + quoted +
                    ": another class is registered under that name");
  }
}

// Scopes nest: each puts back the module it found, so they have to end in the reverse order of
// their creation.
TModuleScope::TModuleScope(TModuleId module) : FPrevious(CurrentModuleRef()) {
  CurrentModuleRef() = module;
}

TModuleScope::~TModuleScope() {
  CurrentModuleRef() = FPrevious;
}

void UnRegisterModuleClasses(TModuleId module) {
  auto& registry = Registry();
  for (auto it = registry.begin(); it != registry.end();) {
    auto& owners = it->second.Owners;
    owners.erase(std::remove(owners.begin(), owners.end(), module), owners.end());
    // With owners {1, 2}, removing module 1 leaves {2} and the class stays; removing 2 as well
    // erases it. Erasing returns the next entry, so the loop itself must not advance.
    it = owners.empty() ? registry.erase(it) : std::next(it);
  }
}

}  // namespace detail
}  // namespace vcl
