// The probe: before the platform loads a package, a small program of its own
// (vkrulers-package-probe, installed beside the package library) loads it
// in a separate process, so that a file which would crash or hang the
// process that loads it is refused instead.
#pragma once

#include <filesystem>
#include <string>

#include "vcl/Package.h"

namespace vcl::detail {

// How long a probe may take before it is stopped and the file refused.
inline constexpr int kPackageProbeSeconds = 5;

// The probe program's arguments are the process id of the process that
// started it, then a use ("design" or "run") and a file for each package to
// load, the one to try last. It reports each step as "step STEP" and then
// "done", a line each, on this descriptor, and ends the process.
inline constexpr int kProbeReportDescriptor = 3;

// Loads `file` for `use` in a probe process whose packages are those loaded
// here, then unloads it there. Raises EPackageError (its message `where`
// followed by the cause) when the probe cannot be started, dies of a signal,
// ends with a failing status or takes longer than kPackageProbeSeconds. A
// load the probe finished, refused or not, lets this process load the file:
// a refusal then happens here, with its own steps and undoing.
void ProbePackage(const std::filesystem::path& file, TPackageUse use, const std::string& where);

}  // namespace vcl::detail
