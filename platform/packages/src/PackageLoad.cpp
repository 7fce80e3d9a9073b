// Loading and unloading a package as one transaction: a load that fails at
// any step undoes the steps that ran, and leaves the palette, the class
// registry and the loaded packages as they were.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include "PackageImage.h"
#include "PackageProbe.h"
#include "PackageStack.h"
#include "PackageState.h"
#include "PackageTables.h"
#include "PackageTrial.h"
#include "vcl/PropertyText.h"

namespace vcl {
namespace {

using detail::ObservePackageStep;
using detail::PackageState;
using detail::TLoadedPackage;

// Marks a load or unload as running, so that a package's code cannot start
// another one from inside it.
class TBusyGuard {
 public:
  explicit TBusyGuard(const std::string& where) {
    if (PackageState().Busy) {
      throw EPackageError(where + "another package load or unload is running");
    }
    PackageState().Busy = true;
  }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
  ~TBusyGuard() { PackageState().Busy = false; }
};

// The absolute name of `file`, which must name an existing regular file.
std::filesystem::path ExistingFile(const std::filesystem::path& file, const std::string& where) {
  if (file.empty()) throw EPackageError("Cannot load package: no file name given");
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  if (error) throw EPackageError(where + error.message());
  const auto status = std::filesystem::status(path, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throw EPackageError(where + error.message());
  }
  if (!std::filesystem::exists(status)) throw EPackageError(where + "no such file");
  if (!std::filesystem::is_regular_file(status)) throw EPackageError(where + "not a regular file");
  return path;
}

// What another loaded package, or the platform, already answers for.
void CheckConflicts(const TPackageDescription& d, const std::string& where) {
  if (IsPackageLoaded(d.Name)) {
    throw EPackageError(where + "a package called " + QuotedText(d.Name) + " is loaded already");
  }
  for (const auto& other : PackageState().Loaded) {
    for (const std::string& unit : d.Contains) {
      const auto& theirs = other->Description.Contains;
      if (std::find(theirs.begin(), theirs.end(), unit) != theirs.end()) {
        throw EPackageError(where + "it contains unit " + QuotedText(unit) + ", which package " +
                            QuotedText(other->Description.Name) + " contains too");
      }
    }
  }
  for (const std::string& required : d.Requires) {
    if (!IsPackageLoaded(required)) {
      throw EPackageError(where + "it requires package " + QuotedText(required) +
                          ", which is not loaded");
    }
  }
}

// While a package's code runs (its constructors, Initialize, Register,
// Finalize and destructors), what it writes to standard output goes to
// standard error, so that the program's own output, which may be read by
// another program, stays its own; and the program's standard files are put
// back afterwards, whatever the package closed or replaced. Standard output
// is the process's: another thread's writes meanwhile go to standard error
// too.
class TStandardFilesKept {
 public:
  TStandardFilesKept() {
    FlushOutput();
    for (int fd = 0; fd < 3; ++fd) FSaved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    FPrevious = std::exchange(PackageState().ProgramOutput, FSaved[1]);
    if (FSaved[2] >= 0) {
      ::dup2(FSaved[2], 1);
    } else if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
      ::dup2(null, 1);
      ::close(null);
    }
  }
  TStandardFilesKept(const TStandardFilesKept&) = delete;
  TStandardFilesKept& operator=(const TStandardFilesKept&) = delete;
  ~TStandardFilesKept() {
    FlushOutput();  // what the package left in the buffers goes where it wrote
    PackageState().ProgramOutput = FPrevious;
    for (int fd = 0; fd < 3; ++fd) {
      if (FSaved[fd] < 0) continue;
      ::dup2(FSaved[fd], fd);
      ::close(FSaved[fd]);
    }
  }

 private:
  static void FlushOutput() {
    std::cout.flush();
    std::fflush(stdout);
  }

  int FSaved[3] = {-1, -1, -1};
  int FPrevious = -1;
};

// Reads everything the package exports into `package`, checking it, and
// checks that it can be loaded for `use` beside the loaded packages. Runs
// none of the package's code but the functions that return its tables.
void ReadPackage(TLoadedPackage& package, TPackageUse use, const std::string& where) {
  void* library = package.Library;
  const auto info = detail::OwnFunction<const TPackageInfoTable*()>(library, kPackageInfoSymbol);
  const auto units = detail::OwnFunction<const TPackageUnitTable*()>(library, kPackageUnitsSymbol);
  package.Initialize = detail::OwnFunction<void()>(library, kPackageInitializeSymbol);
  package.Finalize = detail::OwnFunction<void()>(library, kPackageFinalizeSymbol);
  if (info == nullptr) {
    throw EPackageError(where + "it is not a package: it exports no package information");
  }
  for (const auto& [symbol, present] :
       {std::pair{kPackageUnitsSymbol, units != nullptr},
        std::pair{kPackageInitializeSymbol, package.Initialize != nullptr},
        std::pair{kPackageFinalizeSymbol, package.Finalize != nullptr}}) {
    if (!present) throw EPackageError(where + "it is not a package: it exports no " + symbol);
  }
  detail::ReadInformation(package, info(), where);
  TPackageDescription& d = package.Description;
  if ((d.Flags & pfModule) == 0) throw EPackageError(where + "it is not a package module");
  if (use == TPackageUse::Run && d.DesignOnly()) {
    throw EPackageError(where + "it is for the design environment only");
  }
  if (use == TPackageUse::Design && d.RunOnly()) {
    throw EPackageError(where + "it is for applications only");
  }
  package.Units = units();
  if (package.Units == nullptr) throw EPackageError(where + "it has no unit table");
  detail::CheckUnitTable(*package.Units, where);
  for (std::int32_t i = 0; i < package.Units->Count; ++i) {
    d.Units.emplace_back(package.Units->Units[i].Name);
  }
  if (auto resources =
          detail::OwnFunction<const TPackageResourceTable*()>(library, kPackageResourcesSymbol)) {
    detail::ReadResources(d, resources(), where);
  }
  if (auto version =
          detail::OwnFunction<const TPackageVersionResource*()>(library, kPackageVersionSymbol)) {
    detail::ReadVersion(d, version(), where);
  }
  CheckConflicts(d, where);
}

// Runs the package's Initialize and, for design-time use, its units' Register
// procedures, inside the package's module.
void StartPackage(const TLoadedPackage& package, TPackageUse use, const std::string& where) {
  try {
    package.Initialize();
  } catch (...) {
    throw EPackageError(where + detail::CurrentExceptionText());
  }
  if (use != TPackageUse::Design) return;
  for (const auto& [unit, reg] : package.Registers) {
    ObservePackageStep("register " + unit);
    try {
      reg();
    } catch (...) {
      throw EPackageError(where + "Register of unit " + QuotedText(unit) +
                          " failed: " + detail::CurrentExceptionText());
    }
  }
}

// Takes out of the palette and the registry what the package put there.
void Withdraw(const TLoadedPackage& package) {
  detail::RemoveModuleComponents(package.Id);
  detail::UnRegisterModuleClasses(package.Id);
}

// Withdraws the package's classes and runs its Finalize, then forgets its unit
// table, whose address a library loaded later may reuse. Returns the
// failure's text, empty for none.
std::string Stop(const TLoadedPackage& package) {
  detail::TModuleScope scope(package.Id);
  Withdraw(package);
  std::string failure;
  try {
    package.Finalize();
  } catch (...) {
    failure = detail::CurrentExceptionText();
  }
  PackageState().Initialized.erase(package.Units);
  // A finalisation section may have registered something too.
  Withdraw(package);
  return failure;
}

void Close(const TLoadedPackage& package) {
  ObservePackageStep("close " + package.Description.FileName.string());
  dlclose(package.Library);
}

// Clears the stack below the caller, so that what a package's code finds
// in memory it did not set is the same in the probe and here.
[[gnu::noinline]] void ClearStackBelow() {
  char area[32 * 1024];
  explicit_bzero(area, sizeof area);
  asm volatile("" : : "r"(area) : "memory");
}

// Opens `path` and starts the package, which joins the loaded ones, on
// `stack`. Sets `codeStarted`, when given, once the package's own code (its
// Initialize) is about to run.
TLoadedPackage& Open(const std::filesystem::path& path, TPackageUse use, const std::string& where,
                     bool* codeStarted, const std::shared_ptr<detail::TPackageStack>& stack) {
  auto package = std::make_unique<TLoadedPackage>();
  package->Description.FileName = path;
  package->Use = use;
  package->Stack = stack;
  TStandardFilesKept standardFiles;
  ObservePackageStep("open " + path.string());
  ClearStackBelow();
  dlerror();
  package->Library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (package->Library == nullptr) {
    const char* message = dlerror();
    throw EPackageError(where + (message != nullptr ? message : "the library cannot be opened"));
  }

  bool started = false;
  try {
    ReadPackage(*package, use, where);
    for (const std::string& required : package->Description.Requires) {
      ObservePackageStep("requires " + required);
    }
    package->Id = PackageState().NextId++;
    PackageState().Loading = package.get();
    detail::TModuleScope scope(package->Id);
    started = true;
    if (codeStarted != nullptr) *codeStarted = true;
    StartPackage(*package, use, where);
  } catch (...) {
    // The message is copied out before the library, which may own the
    // exception's type, is closed.
    std::string message = detail::CurrentExceptionText();
    if (started) {
      ObservePackageStep("unregister " + package->Description.Name);
      if (const std::string failure = Stop(*package); !failure.empty()) {
        message += "; undoing it, " + failure;
      }
    }
    PackageState().Loading = nullptr;
    Close(*package);
    throw EPackageError(message);
  }
  PackageState().Loading = nullptr;
  PackageState().Loaded.push_back(std::move(package));
  return *PackageState().Loaded.back();
}

// Withdraws the package's classes, runs its Finalize and closes it. Returns
// the failure's text, empty for none.
std::string Unload(TLoadedPackage* package) {
  // The stack stays while the code on it runs.
  const std::shared_ptr<detail::TPackageStack> stack = package->Stack;
  std::string failure;
  auto stop = [&] {
    ObservePackageStep("unregister " + package->Description.Name);
    TStandardFilesKept standardFiles;
    failure = Stop(*package);
    Close(*package);
  };
  stack->Run(stop);
  auto& loaded = PackageState().Loaded;
  loaded.erase(std::find_if(loaded.begin(), loaded.end(),
                            [&](const auto& p) { return p.get() == package; }));
  return failure;
}

// What the probe process does with the package: load it as this process
// will, use its classes as a program does, and unload it, so that its
// finalisation runs there too.
class TTrialLoad final : public detail::TProbeTrial {
 public:
  TTrialLoad(const std::filesystem::path& path, TPackageUse use, const std::string& where,
             const std::shared_ptr<detail::TPackageStack>& stack)
      : FPath(path), FUse(use), FWhere(where), FStack(stack) {}

  void Run(int report) override {
    bool started = false;
    try {
      TLoadedPackage* package = nullptr;
      auto open = [&] { package = &Open(FPath, FUse, FWhere, &started, FStack); };
      FStack->Run(open);
      detail::ReportProbeLine(report, "step", "try the classes of " + package->Description.Name);
      detail::TryPackageClasses(package->Description.Name);
      Unload(package);
    } catch (const std::exception& e) {
      // A package whose own code failed is left to the loading process,
      // which repeats the failure with its own steps and undoing; one this
      // process could not even start is refused there as it was here.
      if (!started) detail::ReportProbeLine(report, "refused", e.what());
    }
  }

 private:
  const std::filesystem::path& FPath;
  TPackageUse FUse;
  const std::string& FWhere;
  const std::shared_ptr<detail::TPackageStack>& FStack;
};

}  // namespace

TPackageHandle PackageLoad(const std::filesystem::path& file, TPackageUse use) {
  const std::string where = "Cannot load package " + QuotedPath(file.string()) + ": ";
  TBusyGuard busy(where);
  const std::filesystem::path path = ExistingFile(file, where);
  detail::CheckSeal(path, where);
  detail::CheckElfImage(path, where);
  // Made before the probe, so that the package's code runs at the same
  // addresses there and here.
  const auto stack = std::make_shared<detail::TPackageStack>(where);
  TTrialLoad trial(path, use, where, stack);
  const detail::TProbeProcess probe = detail::ProbePackage(where, trial);
  const detail::TStepsNowhere steps;
  TLoadedPackage* package = nullptr;
  auto open = [&] { package = &Open(path, use, where, nullptr, stack); };
  stack->Run(open);
  return TPackageHandle{package->Id};
}

void PackageUnload(TPackageHandle handle) {
  TLoadedPackage* package = detail::FindLoadedPackage(handle);
  if (package == nullptr) {
    throw EPackageError("Cannot unload package: handle " + std::to_string(handle.Id) +
                        " is not a loaded package");
  }
  const std::string name = package->Description.Name;
  const std::string where = "Cannot unload package " + QuotedText(name) + ": ";
  TBusyGuard busy(where);
  for (const auto& other : PackageState().Loaded) {
    const auto& needs = other->Description.Requires;
    if (std::find(needs.begin(), needs.end(), name) != needs.end()) {
      throw EPackageError(where + "package " + QuotedText(other->Description.Name) +
                          " requires it");
    }
  }
  if (const std::string failure = Unload(package); !failure.empty()) {
    throw EPackageError("Package " + QuotedText(name) + " was unloaded, but " + failure);
  }
}

}  // namespace vcl
