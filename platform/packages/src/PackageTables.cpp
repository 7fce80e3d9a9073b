/*
 * Turns the raw tables a package exports into checked descriptions, and looks up the symbols it
 * exports. Shared helpers test each count before its entries are walked and each text pointer
 * before it becomes a string. The readers fill the package's description as they go, so an
 * EPackageError part-way can leave it half filled. Resource names go through one key function,
 * which the palette's bitmap lookup uses as well.
 */
#include "PackageTables.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>

#include "vcl/PropertyText.h"

namespace vcl {
namespace detail {
namespace {

// Bounds on what a package's tables may declare, far above any real package:
// they keep a damaged table from sending the platform through garbage.
constexpr std::int32_t kMaxTableEntries = 10000;
constexpr std::uint32_t kMaxResourceSize = 16u << 20;

void CheckCount(std::int32_t count, const void* entries, const std::string& what,
                const std::string& where) {
  // Entries are needed only when the count is above 0: a count of 0 with null entries passes,
  // while 3 with null entries fails and the message ends in "but holds none".
  if (count < 0 || count > kMaxTableEntries || (count > 0 && entries == nullptr)) {
    throw EPackageError(where + "its " + what + " declares " + std::to_string(count) + " entries" +
                        (count > 0 && entries == nullptr ? " but holds none" : ""));
  }
}

std::string CheckedText(const char* text, const std::string& what, const std::string& where) {
  // Only null is refused. An empty text passes, which is why the package name has a test of its
  // own for emptiness.
  if (text == nullptr) throw EPackageError(where + "its " + what + " has no text");
  return text;
}

}  // namespace

void* OwnSymbol(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) return nullptr;
  link_map* libraryMap = nullptr;
  link_map* symbolMap = nullptr;
  Dl_info info{};
  // Compares the link map of the object that holds the symbol with the library's own; they match
  // only when the library defines it. If either query fails, ownership cannot be shown and the
  // answer is null, as for a missing symbol.
  if (dlinfo(library, RTLD_DI_LINKMAP, &libraryMap) != 0 ||
      dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return symbolMap == libraryMap ? symbol : nullptr;
}

void ReadInformation(TLoadedPackage& package, const TPackageInfoTable* info,
                     const std::string& where) {
  // The magic number is tested first, since the other fields mean nothing until the block is
  // recognised. The layout version follows, before any field whose place could depend on it.
  if (info == nullptr || info->Magic != kPackageInfoMagic) {
    throw EPackageError(where + "it is not a package: its package information is not recognised");
  }
  if (info->LayoutVersion != kPackageInfoVersion) {
    throw EPackageError(where + "its package information has layout " +
                        std::to_string(info->LayoutVersion) + ", this platform reads " +
                        std::to_string(kPackageInfoVersion));
  }
  TPackageDescription& d = package.Description;
  d.Name = CheckedText(info->Name, "package name", where);
  if (d.Name.empty()) throw EPackageError(where + "its package name is empty");
  d.Flags = info->Flags;
  CheckCount(info->RequiresCount, info->Requires, "list of required packages", where);
  for (std::int32_t i = 0; i < info->RequiresCount; ++i) {
    d.Requires.push_back(CheckedText(info->Requires[i], "required package", where));
  }
  CheckCount(info->ContainsCount, info->Contains, "list of contained units", where);
  for (std::int32_t i = 0; i < info->ContainsCount; ++i) {
    const TPackageContainsEntry& unit = info->Contains[i];
    d.Contains.push_back(CheckedText(unit.Name, "contained unit", where));
    // A unit without a Register procedure appears in Contains only. The name kept beside the
    // procedure is a copy, so later growth of Contains does not disturb it.
    if (unit.Register != nullptr) package.Registers.emplace_back(d.Contains.back(), unit.Register);
  }
}

void CheckUnitTable(const TPackageUnitTable& units, const std::string& where) {
  CheckCount(units.Count, units.Units, "unit table", where);
  for (std::int32_t i = 0; i < units.Count; ++i) {
    // The result is dropped; the call is made for its null check, because the initialisation and
    // finalisation loops build their step texts from these names without testing them.
    CheckedText(units.Units[i].Name, "unit table entry " + std::to_string(i), where);
  }
}

void ReadResources(TPackageDescription& d, const TPackageResourceTable* table,
                   const std::string& where) {
  // A package without a resource table is accepted and has no bitmaps.
  if (table == nullptr) return;
  CheckCount(table->Count, table->Resources, "resource table", where);
  std::set<std::string> names;
  for (std::int32_t i = 0; i < table->Count; ++i) {
    const TPackageResource& resource = table->Resources[i];
    const std::string name = CheckedText(resource.Name, "resource", where);
    if (resource.Type != rtBitmap) continue;
    // Names differing only in case clash: "Edit" and "EDIT" share a key, and ModuleBitmap, which
    // returns the first match, could never reach the second. Resources of other types do not count
    // here.
    if (!names.insert(ResourceKey(name)).second) {
      throw EPackageError(where + "it holds two bitmap resources called " + QuotedText(name));
    }
    // This limits only the declared size. Whether the bytes form a bitmap is left to FromDib,
    // which also refuses a size of 0 as shorter than a header.
    if (resource.Size > kMaxResourceSize || (resource.Size > 0 && resource.Data == nullptr)) {
      throw EPackageError(where + "its bitmap resource " + QuotedText(name) + " declares " +
                          std::to_string(resource.Size) + " bytes it does not hold");
    }
    try {
      // Only a decoding error is reworded to name the resource; other exceptions, such as a failed
      // allocation, pass through unchanged.
      d.Bitmaps.emplace_back(name, std::make_shared<const TPaletteBitmap>(
                                       TPaletteBitmap::FromDib({resource.Data, resource.Size})));
    } catch (const EInvalidGraphic& e) {
      throw EPackageError(where + "its bitmap resource " + QuotedText(name) + ": " + e.what());
    }
  }
}

void ReadVersion(TPackageDescription& d, const TPackageVersionResource* version,
                 const std::string& where) {
  if (version == nullptr) return;
  // Built aside and moved into the description at the end, so a bad version string leaves
  // d.Version as it was.
  TVersionInfo v;
  std::copy(std::begin(version->FileVersion), std::end(version->FileVersion),
            v.FileVersion.begin());
  std::copy(std::begin(version->ProductVersion), std::end(version->ProductVersion),
            v.ProductVersion.begin());
  v.Language = version->Language;
  v.CodePage = version->CodePage;
  CheckCount(version->StringCount, version->Strings, "version resource", where);
  for (std::int32_t i = 0; i < version->StringCount; ++i) {
    const TPackageVersionString& s = version->Strings[i];
    std::string key = CheckedText(s.Key, "version string", where);
    v.Strings.emplace_back(key, CheckedText(s.Value, "version string " + QuotedText(key), where));
  }
  d.Version = std::move(v);
}

std::string ResourceKey(std::string_view name) {
  std::string key(name);
  // toupper accepts only unsigned char values and EOF, so where char is signed, a byte above 127
  // must not reach it as a negative number.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace detail

std::string TVersionInfo::VersionText(const std::array<std::uint16_t, 4>& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]) + "." + std::to_string(version[3]);
}

std::string TVersionInfo::LanguageName(std::uint16_t language) {
  switch (language) {
    case 0x0000:
      return "language neutral";
    case 0x0407:
      return "German";
    case 0x0409:
      return "US English";
    case 0x040C:
      return "French";
    case 0x0809:
      return "UK English";
    default:
      // An identifier not listed above gives an empty text, not an error.
      return "";
  }
}

}  // namespace vcl
