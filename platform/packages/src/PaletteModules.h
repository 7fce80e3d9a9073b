// What the palette asks of package loading about the module a registration
// comes from, and what unloading asks of the palette.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vcl/ModuleScope.h"
#include "vcl/PaletteBitmap.h"

namespace vcl::detail {

// Drops `module` from every palette entry; an entry no module holds any more
// leaves the palette, and a page left empty goes too.
void RemoveModuleComponents(TModuleId module);

// The name of the package `module` is, empty for the program.
std::string ModuleName(TModuleId module);
// The bitmap resource `name` (in any case) of the package `module`, or null.
std::shared_ptr<const TPaletteBitmap> ModuleBitmap(TModuleId module, std::string_view name);

}  // namespace vcl::detail
