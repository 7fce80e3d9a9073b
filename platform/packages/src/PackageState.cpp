/*
 * Answers questions about the packages the process has loaded, and reports each step of their
 * loading and unloading, from one shared record. ModuleName and ModuleBitmap also see the package
 * whose load is still running, while the public functions at the end report only those that have
 * joined the loaded list. Step reporting reads the same record to decide who is told and where
 * standard output points meanwhile.
 */
#include "PackageState.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "PackageProbe.h"
#include "PackageTables.h"

namespace vcl {
namespace detail {

TPackageState& PackageState() {
  static TPackageState state;
  return state;
}

void ObservePackageStep(const std::string& step) {
  TPackageState& state = PackageState();
  // This comes before the observer is looked at, so a probe process without an observer still
  // reports its steps.
  if (state.ProbeReport >= 0) ReportProbeLine(state.ProbeReport, "step", step);
  if (!state.Observer) return;
  // The package's standard output is put aside while the observer writes.
  int packageOutput = -1;
  if (state.ProgramOutput >= 0) {
    // Text buffered so far belongs to the package's output, so it must leave before descriptor 1
    // changes. The saved copy is numbered 3 or higher, clear of the standard descriptors.
    std::cout.flush();
    std::fflush(stdout);
    packageOutput = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    ::dup2(state.ProgramOutput, 1);
  }
  try {
    state.Observer(step);
  } catch (...) {
  }
  if (state.ProgramOutput >= 0) {
    // The observer's buffered text must leave while descriptor 1 still points at the program's
    // output.
    std::cout.flush();
    std::fflush(stdout);
    if (packageOutput >= 0) {
      ::dup2(packageOutput, 1);
      ::close(packageOutput);
    }
  }
}

TLoadedPackage* FindLoadedPackage(TPackageHandle handle) {
  for (const auto& package : PackageState().Loaded) {
    if (package->Id == handle.Id) return package.get();
  }
  return nullptr;
}

std::string CurrentExceptionText() {
  try {
    // Rethrowing reveals the type, so this may run only inside a catch handler; with no exception
    // active, a bare throw ends the program.
    throw;
  } catch (const std::exception& e) {
    const std::string text = e.what() != nullptr ? e.what() : "";
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      return "an exception without a message";
    }
    return text;
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

namespace {

const TLoadedPackage* FindModule(TModuleId module) {
  // A package being loaded is not in Loaded yet, so without this test the classes it registers
  // would get no package name or bitmap.
  if (PackageState().Loading != nullptr && PackageState().Loading->Id == module) {
    return PackageState().Loading;
  }
  return FindLoadedPackage(TPackageHandle{module});
}

}  // namespace

std::string ModuleName(TModuleId module) {
  const TLoadedPackage* package = FindModule(module);
  return package == nullptr ? std::string() : package->Description.Name;
}

std::shared_ptr<const TPaletteBitmap> ModuleBitmap(TModuleId module, std::string_view name) {
  const TLoadedPackage* package = FindModule(module);
  if (package == nullptr) return nullptr;
  for (const auto& [resource, bitmap] : package->Description.Bitmaps) {
    if (ResourceKey(resource) == ResourceKey(name)) return bitmap;
  }
  return nullptr;
}

}  // namespace detail

std::vector<TPackageHandle> LoadedPackages() {
  std::vector<TPackageHandle> handles;
  for (const auto& package : detail::PackageState().Loaded) {
    handles.push_back(TPackageHandle{package->Id});
  }
  return handles;
}

const TPackageDescription& PackageDescription(TPackageHandle handle) {
  const detail::TLoadedPackage* package = detail::FindLoadedPackage(handle);
  if (package == nullptr) {
    throw EPackageError("Handle " + std::to_string(handle.Id) + " is not a loaded package");
  }
  return package->Description;
}

bool IsPackageLoaded(std::string_view name) {
  if (name == kPlatformPackageName) return true;
  const auto& loaded = detail::PackageState().Loaded;
  return std::any_of(loaded.begin(), loaded.end(),
                     [&](const auto& p) { return p->Description.Name == name; });
}

TPackageObserver SetPackageObserver(TPackageObserver observer) {
  // Hands back the previous observer, so a caller can restore it.
  return std::exchange(detail::PackageState().Observer, std::move(observer));
}

}  // namespace vcl
