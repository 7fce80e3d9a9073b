// Which module a registration belongs to: the program itself, or the package
// whose load is running. Package unloading removes what its module registered.
#pragma once

#include <cstdint>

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

// Drops `module` from every registered class; a class no module holds any
// more leaves the registry.
void UnRegisterModuleClasses(TModuleId module);

}  // namespace vcl::detail
