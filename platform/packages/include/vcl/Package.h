// Packages: shared libraries of components that the platform loads and
// unloads while it runs. A package exports its package information, its unit
// table, its resources and version as data (read before any of its code runs)
// and the entry points Initialize and Finalize, which hand the unit table back
// to InitializePackage and FinalizePackage. Loading for design-time use then
// calls the Register procedure of each contained unit that has one.
//
// Loading and unloading change what the application holds: do it while no
// other thread uses the library (the threading rule in vcl/Component.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/PaletteBitmap.h"

// Marks a package's exported data and entry points (packages are built with
// hidden visibility).
#define VCL_PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace vcl {

// The name the platform layer answers to as the package others require.
inline constexpr std::string_view kPlatformPackageName = "VCL40";

// A package that cannot be loaded or unloaded, or a package's own failure.
class VCL_API EPackageError : public Exception {
 public:
  using Exception::Exception;
};

// ---- What a package exports: plain C data, so that the platform can read it
// through dlsym before any of the package's code runs. ----

// The symbols the platform looks for in a package.
inline constexpr const char* kPackageInfoSymbol = "GetPackageInfoTable";
inline constexpr const char* kPackageUnitsSymbol = "GetPackageUnitTable";
inline constexpr const char* kPackageResourcesSymbol = "GetPackageResources";
inline constexpr const char* kPackageVersionSymbol = "GetPackageVersion";
inline constexpr const char* kPackageInitializeSymbol = "Initialize";
inline constexpr const char* kPackageFinalizeSymbol = "Finalize";

// Identifies a package information block of this layout.
inline constexpr std::uint32_t kPackageInfoMagic = 0x4B504B56;  // "VKPK"
inline constexpr std::uint32_t kPackageInfoVersion = 1;

// Package flags.
inline constexpr std::uint32_t pfModule = 0x1;      // a package module (not an application)
inline constexpr std::uint32_t pfDesignOnly = 0x2;  // for the design environment only
inline constexpr std::uint32_t pfRunOnly = 0x4;     // for applications only

extern "C" {

// A unit the package contains, with its Register procedure (null when it has none).
struct TPackageContainsEntry {
  const char* Name;
  void (*Register)();
};

// The package information block.
struct TPackageInfoTable {
  std::uint32_t Magic;
  std::uint32_t LayoutVersion;
  const char* Name;
  std::uint32_t Flags;
  std::int32_t RequiresCount;
  const char* const* Requires;
  std::int32_t ContainsCount;
  const TPackageContainsEntry* Contains;
};

// One unit whose sections the package runs; a null section does nothing.
struct TPackageUnitEntry {
  const char* Name;
  void (*Initialization)();
  void (*Finalization)();
};

// The units in the order their initialisation sections run.
struct TPackageUnitTable {
  std::int32_t Count;
  const TPackageUnitEntry* Units;
};

// Resource types.
inline constexpr std::uint32_t rtBitmap = 2;  // a device-independent bitmap

struct TPackageResource {
  std::uint32_t Type;
  const char* Name;
  const std::uint8_t* Data;
  std::uint32_t Size;
};

struct TPackageResourceTable {
  std::int32_t Count;
  const TPackageResource* Resources;
};

struct TPackageVersionString {
  const char* Key;
  const char* Value;
};

// The version resource.
struct TPackageVersionResource {
  std::uint16_t FileVersion[4];
  std::uint16_t ProductVersion[4];
  std::uint16_t Language;  // a Windows language identifier: 0x0409 is US English
  std::uint16_t CodePage;  // 1252 is Western European (Windows)
  std::int32_t StringCount;
  const TPackageVersionString* Strings;
};

// A package's seal mark: a place in its image that sealing the file marks,
// so that a sealed file is known to be sealed whatever is added to its end or
// cut from it (the seal itself is the file's last bytes). A package has one,
// written once in its sources as VCL_PACKAGE_SEAL_MARK.
struct TPackageSealMark {
  char Magic[16];
  char State[8];  // kPackageUnsealed until the file is sealed, then kPackageSealed
};

}  // extern "C"

#define VCL_PACKAGE_SEAL_MARK_MAGIC \
  { 'V', 'K', 'P', 'K', ' ', 'S', 'E', 'A', 'L', ' ', 'M', 'A', 'R', 'K', ' ', '1' }
#define VCL_PACKAGE_UNSEALED \
  { 'u', 'n', 's', 'e', 'a', 'l', 'e', 'd' }
inline constexpr char kPackageSealMarkMagic[16] = VCL_PACKAGE_SEAL_MARK_MAGIC;
inline constexpr char kPackageUnsealed[8] = VCL_PACKAGE_UNSEALED;
inline constexpr char kPackageSealed[8] = {'s', 'e', 'a', 'l', 'e', 'd', '.', '.'};

// The seal mark of the package being built, kept by the linker. It is not
// const, so that the compiler writes its value once, in the image, and not
// again into the debugging information.
#define VCL_PACKAGE_SEAL_MARK                                                                   \
  [[gnu::used, gnu::section(".vkpk.seal")]] static vcl::TPackageSealMark vclPackageSealMark = { \
      VCL_PACKAGE_SEAL_MARK_MAGIC, VCL_PACKAGE_UNSEALED}

// Runs the initialisation sections of `units` in table order, reporting the
// step "initialization UNIT" of every unit, with a section or without. When
// one fails, the finalisation sections of those that ran run in reverse order
// and EPackageError names the unit. A table already initialised is left alone.
VCL_API void InitializePackage(const TPackageUnitTable& units);
// Runs, in reverse order, the finalisation sections of the units of `units`
// whose initialisation ran, reporting "finalization UNIT" for each. Every
// section runs even when one fails; the first failure is then raised as
// EPackageError.
VCL_API void FinalizePackage(const TPackageUnitTable& units);

// ---- The platform's side: loading, unloading, what a loaded package is. ----

// The version resource as the platform read it.
struct VCL_API TVersionInfo {
  std::array<std::uint16_t, 4> FileVersion{};
  std::array<std::uint16_t, 4> ProductVersion{};
  std::uint16_t Language = 0;
  std::uint16_t CodePage = 0;
  std::vector<std::pair<std::string, std::string>> Strings;

  // "1.0.0.0".
  static std::string VersionText(const std::array<std::uint16_t, 4>& version);
  // "US English" for 0x0409, "" for a language this layer has no name for.
  static std::string LanguageName(std::uint16_t language);
};

// A loaded package as its information, unit table and resources describe it.
struct TPackageDescription {
  std::string Name;
  std::filesystem::path FileName;
  std::uint32_t Flags = 0;
  std::vector<std::string> Requires;
  std::vector<std::string> Contains;
  // The units of the unit table, in initialisation order.
  std::vector<std::string> Units;
  // The bitmap resources by name, in the package's order.
  std::vector<std::pair<std::string, std::shared_ptr<const TPaletteBitmap>>> Bitmaps;
  std::optional<TVersionInfo> Version;

  bool DesignOnly() const { return (Flags & pfDesignOnly) != 0; }
  bool RunOnly() const { return (Flags & pfRunOnly) != 0; }
};

// A loaded package; the default value refers to none.
struct TPackageHandle {
  std::uint64_t Id = 0;
  explicit operator bool() const { return Id != 0; }
  bool operator==(const TPackageHandle&) const = default;
};

// What the package is loaded for: the design environment calls Register.
enum class TPackageUse : std::uint8_t { Design, Run };

// The largest package file loading reads (128 MiB): a larger one is refused
// before any of it is read, since checking its seal reads all of it.
inline constexpr std::uint64_t kMaxPackageFileSize = std::uint64_t{128} << 20;

// Loads the package in `file`: reads its information and checks that every
// package it requires is loaded, runs Initialize and, for design-time use, the
// Register procedures of its units. Raises EPackageError naming the file and
// the cause when the file is missing, larger than kMaxPackageFileSize,
// damaged (docs/package.md), is not a package, is for the other use,
// lacks a required package or is loaded already, or when Initialize or
// Register fails; the palette and the class registry are then as before.
VCL_API TPackageHandle PackageLoad(const std::filesystem::path& file,
                                   TPackageUse use = TPackageUse::Design);
// Removes the package's classes from the palette and the class registry,
// runs Finalize and closes the library. Raises EPackageError for a handle that
// is not loaded or a package another loaded package requires (nothing
// changes), and after unloading when a finalisation section failed. The
// package's code goes with it: components of its classes must be destroyed
// first.
VCL_API void PackageUnload(TPackageHandle package);

// The loaded packages, in the order they were loaded.
VCL_API std::vector<TPackageHandle> LoadedPackages();
// The description of a loaded package; raises EPackageError for any other handle.
VCL_API const TPackageDescription& PackageDescription(TPackageHandle package);
// True when the package called `name` is loaded, the platform itself included.
VCL_API bool IsPackageLoaded(std::string_view name);

// Receives one line for each step package loading and unloading take, such as
// "initialization VkRulers" or "register Vkrlrreg".
using TPackageObserver = std::function<void(const std::string& step)>;
// Installs `observer` (an empty one for none) and returns the previous one.
// An exception the observer raises is ignored.
VCL_API TPackageObserver SetPackageObserver(TPackageObserver observer);

}  // namespace vcl
