// Which module a registration belongs to: the program itself, or the package
// whose load is running. Package unloading removes what its module registered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vcl/ClassRegistry.h"
#include "vcl/PaletteBitmap.h"

namespace vcl::detail {

using TModuleId = std::uint64_t;
// Registrations the program makes itself.
inline constexpr TModuleId kProgramModule = 0;

// The module registrations are made for now.
TModuleId CurrentModule();

// Makes `module` the current one for its lifetime (package loading and
// unloading run the package's code inside one).
class TModuleScope {
 public:
  explicit TModuleScope(TModuleId module);
  TModuleScope(const TModuleScope&) = delete;
  TModuleScope& operator=(const TModuleScope&) = delete;
  ~TModuleScope();

 private:
  TModuleId FPrevious;
};

// Raises the Exception RegisterClass would raise for `cls`, changing nothing.
void CheckRegistrable(const TComponentClass& cls);

// Drops `module` from every registered class; a class no module holds any
// more leaves the registry.
void UnRegisterModuleClasses(TModuleId module);
// The same for the palette: a page left empty goes too.
void RemoveModuleComponents(TModuleId module);

// The name of the package `module` is, empty for the program.
std::string ModuleName(TModuleId module);
// The bitmap resource `name` (in any case) of the package `module`, or null.
std::shared_ptr<const TPaletteBitmap> ModuleBitmap(TModuleId module, std::string_view name);

}  // namespace vcl::detail
