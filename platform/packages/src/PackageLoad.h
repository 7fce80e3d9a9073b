// The load transaction, with or without the probe in front of it.
#pragma once

#include <filesystem>

#include "vcl/Export.h"
#include "vcl/Package.h"

namespace vcl::detail {

enum class TProbeFirst : bool { No, Yes };

// PackageLoad's work. The probe program itself loads without a probe.
// `started`, when given, is set once the package's own code (its Initialize)
// is about to run, so that a refusal can tell whether that code was tried.
VCL_API TPackageHandle LoadPackage(const std::filesystem::path& file, TPackageUse use,
                                   TProbeFirst probe, bool* started = nullptr);

}  // namespace vcl::detail
