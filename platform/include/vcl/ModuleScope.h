// Which module a registration belongs to: the program itself, or the package
// whose load is running. The class registry keeps, for each class, the
// modules that registered it, so that unloading a package removes what its
// module registered and nothing the program or another package holds. The
// package loader (vkrulers::packages) is the one that opens module scopes.
#pragma once

#include <cstdint>

#include "vcl/ClassRegistry.h"
#include "vcl/Export.h"

namespace vcl::detail {

using TModuleId = std::uint64_t;
// Registrations the program makes itself.
inline constexpr TModuleId kProgramModule = 0;

// The module registrations are made for now.
VCL_API TModuleId CurrentModule();

// Makes `module` the current one for its lifetime (package loading and
// unloading run the package's code inside one).
class VCL_API TModuleScope {
 public:
  explicit TModuleScope(TModuleId module);
  TModuleScope(const TModuleScope&) = delete;
  TModuleScope& operator=(const TModuleScope&) = delete;
  ~TModuleScope();

 private:
  TModuleId FPrevious;
};

// Raises the Exception RegisterClass would raise for `cls`, changing nothing.
VCL_API void CheckRegistrable(const TComponentClass& cls);

// Drops `module` from every registered class; a class no module holds any
// more leaves the registry.
VCL_API void UnRegisterModuleClasses(TModuleId module);

}  // namespace vcl::detail
