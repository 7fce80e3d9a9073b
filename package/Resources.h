// The package's resources: the palette bitmaps THRULER and TVRULER and the
// version resource.
#pragma once

#include "vcl/Package.h"

namespace vkrulerspkg {

const vcl::TPackageResourceTable& ResourceTable();
const vcl::TPackageVersionResource& VersionResource();

}  // namespace vkrulerspkg
