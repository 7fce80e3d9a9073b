// What the platform keeps about packages: the loaded ones, the one whose load
// is running, the unit tables initialised and the observer of the steps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PaletteModules.h"
#include "vcl/Package.h"

namespace vcl::detail {

class TPackageStack;

struct TLoadedPackage {
  TModuleId Id = 0;
  void* Library = nullptr;
  TPackageDescription Description;
  TPackageUse Use = TPackageUse::Design;
  const TPackageUnitTable* Units = nullptr;
  void (*Initialize)() = nullptr;
  void (*Finalize)() = nullptr;
  // The contained units that have a Register procedure, in the package's order.
  std::vector<std::pair<std::string, void (*)()>> Registers;
  // The stack its loading and unloading run on.
  std::shared_ptr<TPackageStack> Stack;
};

struct TPackageState {
  std::vector<std::unique_ptr<TLoadedPackage>> Loaded;
  // The package whose load is running, before it joins Loaded.
  TLoadedPackage* Loading = nullptr;
  bool Busy = false;
  TModuleId NextId = 1;
  // How many units of each unit table have been initialised.
  std::map<const TPackageUnitTable*, std::int32_t> Initialized;
  TPackageObserver Observer;
  // The program's own standard output while a package's code runs with
  // standard output sent to standard error; -1 otherwise.
  int ProgramOutput = -1;
  // In a probe process, the descriptor it reports its steps on; -1 otherwise.
  int ProbeReport = -1;
  // True in a probe process.
  bool InProbe = false;
};

TPackageState& PackageState();

// Tells the observer of `step` (and, in a probe process, the process that
// waits for it), with the program's own standard output in
// place. An observer only watches: its failure must not leave a load or an
// unload half done, so it is ignored.
void ObservePackageStep(const std::string& step);

// The loaded package `handle` refers to, or null.
TLoadedPackage* FindLoadedPackage(TPackageHandle handle);

// The message of the exception being handled (a package's code may throw
// anything).
std::string CurrentExceptionText();

}  // namespace vcl::detail
