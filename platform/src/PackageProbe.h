// The probe: before the platform loads a package, a small program of its own
// (vkrulers-package-probe, installed beside the platform library) loads it
// in a separate process, so that a file which would crash or hang the
// process that loads it is refused instead.
#pragma once

#include <filesystem>
#include <string>

#include "vcl/Export.h"
#include "vcl/Package.h"

namespace vcl::detail {

// How long a probe may take before it is stopped and the file refused.
inline constexpr int kPackageProbeSeconds = 5;

// Loads `file` for `use` in a probe process whose packages are those loaded
// here, then unloads it there. Raises EPackageError (its message `where`
// followed by the cause) when the probe cannot be started, dies of a signal,
// ends with a failing status or takes longer than kPackageProbeSeconds. A
// load the probe finished, refused or not, lets this process load the file:
// a refusal then happens here, with its own steps and undoing.
void ProbePackage(const std::filesystem::path& file, TPackageUse use, const std::string& where);

// The probe program's whole work, given its arguments: the process id of the
// process that started it, then a use ("design" or "run") and a file for each
// package to load, the one to try last. It reports each step and then "done"
// on file descriptor 3 and ends the process.
[[noreturn]] VCL_API void RunPackageProbe(int argc, char** argv);

}  // namespace vcl::detail
