// The load transaction, with or without the probe in front of it.
#pragma once

#include <filesystem>

#include "vcl/Export.h"
#include "vcl/Package.h"

namespace vcl::detail {

enum class TProbeFirst : bool { No, Yes };

// PackageLoad's work. The probe program itself loads without a probe.
VCL_API TPackageHandle LoadPackage(const std::filesystem::path& file, TPackageUse use,
                                   TProbeFirst probe);

}  // namespace vcl::detail
