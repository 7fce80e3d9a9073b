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
// load, the one to try last. It reports on this descriptor, a line each,
// every step as "step STEP"; then, when a load failed, "unready MESSAGE" for
// one of the packages loaded before the one tried, "refused MESSAGE" for the
// one tried when it failed before any of its code ran; and last "done".
// Then it ends the process.
inline constexpr int kProbeReportDescriptor = 3;

// Loads `file` for `use` in a probe process whose packages are those loaded
// here, then unloads it there. Raises EPackageError (its message `where`
// followed by the cause) when the probe cannot be started, dies of a signal,
// ends with a failing status or takes longer than kPackageProbeSeconds, and
// when the probe could not load the file, or the packages loaded here, before
// any of the file's code ran: a library the probe cannot open may still open
// here (a library it needs is loaded here already), and would run untried. A
// load the probe finished, or that failed in the package's own code, lets
// this process load the file: a refusal then happens here, with its own steps
// and undoing.
void ProbePackage(const std::filesystem::path& file, TPackageUse use, const std::string& where);

}  // namespace vcl::detail
