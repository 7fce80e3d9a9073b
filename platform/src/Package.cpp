/*
 * Loads shared libraries as packages and unloads them again, with one process-wide TPackageState
 * recording what is loaded, what is loading and how far each unit table has been initialised.
 * PackageLoad checks the file, opens it and copies its tables into a TLoadedPackage before it runs
 * the package's Initialize, and in design use the Register functions. A failure after the library
 * is open undoes the registrations and initialisation made so far, closes the library and leaves
 * as an EPackageError. PackageUnload takes the same undoing path: withdraw, finalise, withdraw
 * again, close. The shared state has no lock; the busy flag only refuses a load or unload nested
 * in another.
 */
#include "vcl/Package.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "ModuleScope.h"

namespace vcl {
namespace {

// Bounds on what a package's tables may declare, far above any real package:
// they keep a damaged table from sending the platform through garbage.
constexpr std::int32_t kMaxTableEntries = 10000;
// 16 times 2^20 is 16,777,216 bytes; a resource of exactly this size still passes, since
// ReadResources refuses only larger ones.
constexpr std::uint32_t kMaxResourceSize = 16u << 20;

// Description holds its own copies of the table texts, but Units and the function pointers lead
// into the library, so they must not be used once Close has run.
struct TLoadedPackage {
  // Stays 0, the program's own id, until PackageLoad has finished its checks and takes a number
  // from NextId.
  detail::TModuleId Id = 0;
  void* Library = nullptr;
  TPackageDescription Description;
  const TPackageUnitTable* Units = nullptr;
  void (*Initialize)() = nullptr;
  void (*Finalize)() = nullptr;
  // Unit name and Register function, in table order, for just those units that have one.
  std::vector<std::pair<std::string, void (*)()>> Registers;
};

struct TPackageState {
  // Held by unique_ptr so that a package keeps its address when the vector grows:
  // PackageDescription hands out references into these objects.
  std::vector<std::unique_ptr<TLoadedPackage>> Loaded;
  // The package whose load is running, before it joins Loaded.
  TLoadedPackage* Loading = nullptr;
  bool Busy = false;
  // Starts at 1 because 0 is kProgramModule. It only counts up, so the handle of an unloaded
  // package does not come to mean a later one; a failed load may leave a gap.
  detail::TModuleId NextId = 1;
  // How many units of each unit table have been initialised.
  std::map<const TPackageUnitTable*, std::int32_t> Initialized;
  TPackageObserver Observer;
};

// A local static is built on the first call, so the state is ready even if that call comes from
// another static initialiser.
TPackageState& State() {
  static TPackageState state;
  return state;
}

// An observer only watches: its failure must not leave a load or an unload
// half done, so it is ignored.
void Observe(const std::string& step) {
  if (!State().Observer) return;
  try {
    State().Observer(step);
  } catch (...) {
  }
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Works byte by byte. The cast to unsigned char is needed because std::toupper is undefined for
// negative values, which a plain char above 127 can have.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The message of the exception being handled.
std::string CurrentExceptionText() {
  // Rethrows the current exception to find out its type, so this may be called only from within a
  // catch block; with no exception active, `throw;` ends the process.
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

// Marks a load or unload as running, so that a package's code cannot start
// another one from inside it.
class TBusyGuard {
 public:
  explicit TBusyGuard(const std::string& where) {
    // Throwing here, before the flag is set, means the destructor does not run, so a refused
    // nested call leaves the flag of the outer operation standing.
    if (State().Busy) throw EPackageError(where + "another package load or unload is running");
    State().Busy = true;
  }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
  ~TBusyGuard() { State().Busy = false; }
};

// The dynamic loader maps an ELF file's segments without checking them
// against the file's size, and touching a segment cut off by truncation kills
// the process with SIGBUS. So an ELF file of this machine's kind is checked
// first; anything else is left to dlopen, which reports it.
void CheckElfImage(const std::filesystem::path& file, const std::string& where) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EPackageError(where + "the file cannot be read");
  const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(file));
  ElfW(Ehdr) header{};
  if (size < sizeof header) return;
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  if (!in || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return;
  const bool native = header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                      header.e_ident[EI_DATA] == ELFDATA2LSB;
  if (!native) return;

  // Compares by subtraction because offset + length could wrap around in 64 bits. With a size of
  // 100, offset 90 and length 20, 20 exceeds the 10 bytes left and the file is refused; offset 100
  // with length 0 passes.
  const auto beyond = [&](std::uint64_t offset, std::uint64_t length, const char* what) {
    if (offset > size || length > size - offset) {
      throw EPackageError(where + "the file is truncated or damaged: its " + what +
                          " end beyond its " + std::to_string(size) + " bytes");
    }
  };
  // The loop below reads the headers one after another in steps of sizeof(ElfW(Phdr)), which is
  // right only if the file uses the same entry size.
  if (header.e_phnum > 0 && header.e_phentsize != sizeof(ElfW(Phdr))) {
    throw EPackageError(where + "the file is damaged: its program headers have the wrong size");
  }
  beyond(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), "program headers");
  beyond(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, "section headers");
  in.seekg(static_cast<std::streamoff>(header.e_phoff));
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    in.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (!in) throw EPackageError(where + "the file cannot be read");
    // Checks p_filesz rather than p_memsz: a segment may be larger in memory than in the file, and
    // that extra part is zero-filled rather than read.
    beyond(segment.p_offset, segment.p_filesz, "segments");
  }
}

// `name` from the library itself: dlsym also searches the libraries it
// depends on, and a symbol found there does not make the file a package.
void* OwnSymbol(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) return nullptr;
  link_map* libraryMap = nullptr;
  link_map* symbolMap = nullptr;
  Dl_info info{};
  // The two calls report failure in opposite ways: dlinfo returns non-zero, dladdr1 returns zero.
  // If either fails the owner is unknown, and the symbol counts as absent.
  if (dlinfo(library, RTLD_DI_LINKMAP, &libraryMap) != 0 ||
      dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return symbolMap == libraryMap ? symbol : nullptr;
}

// F is a function type, such as void(). A missing or foreign symbol stays a null pointer, which
// the caller has to test before calling.
template <class F>
F* OwnFunction(void* library, const char* name) {
  return reinterpret_cast<F*>(OwnSymbol(library, name));
}

// A count of 0 is accepted with a null pointer. 10000 entries pass and 10001 do not; a count of 3
// with a null pointer gives "declares 3 entries but holds none". This must run before a loop
// trusts the count.
void CheckCount(std::int32_t count, const void* entries, const std::string& what,
                const std::string& where) {
  if (count < 0 || count > kMaxTableEntries || (count > 0 && entries == nullptr)) {
    throw EPackageError(where + "its " + what + " declares " + std::to_string(count) + " entries" +
                        (count > 0 && entries == nullptr ? " but holds none" : ""));
  }
}

// Returns a copy, so the text outlives the library. Only null is refused; an empty text passes,
// which is why the package name gets a further test.
std::string CheckedText(const char* text, const std::string& what, const std::string& where) {
  if (text == nullptr) throw EPackageError(where + "its " + what + " has no text");
  return text;
}

void ReadInformation(TLoadedPackage& package, const TPackageInfoTable* info,
                     const std::string& where) {
  // Magic is tested first and the layout version next, before any other field is read, because the
  // meaning of the rest depends on both.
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
    if (unit.Register != nullptr) package.Registers.emplace_back(d.Contains.back(), unit.Register);
  }
}

// Only the names are required. Initialization and Finalization may be null, and are tested where
// they are called.
void CheckUnitTable(const TPackageUnitTable& units, const std::string& where) {
  CheckCount(units.Count, units.Units, "unit table", where);
  for (std::int32_t i = 0; i < units.Count; ++i) {
    CheckedText(units.Units[i].Name, "unit table entry " + std::to_string(i), where);
  }
}

void ReadResources(TPackageDescription& d, const TPackageResourceTable* table,
                   const std::string& where) {
  if (table == nullptr) return;
  CheckCount(table->Count, table->Resources, "resource table", where);
  // Holds the names in upper case because ModuleBitmap ignores case: "Save" and "SAVE" would
  // answer to the same request, so the pair is refused.
  std::set<std::string> names;
  for (std::int32_t i = 0; i < table->Count; ++i) {
    const TPackageResource& resource = table->Resources[i];
    const std::string name = CheckedText(resource.Name, "resource", where);
    // Other kinds are skipped before the duplicate test, so a bitmap may share its name with a
    // resource of another type.
    if (resource.Type != rtBitmap) continue;
    if (!names.insert(UpperCase(name)).second) {
      throw EPackageError(where + "it holds two bitmap resources called " + Quoted(name));
    }
    if (resource.Size > kMaxResourceSize || (resource.Size > 0 && resource.Data == nullptr)) {
      throw EPackageError(where + "its bitmap resource " + Quoted(name) + " declares " +
                          std::to_string(resource.Size) + " bytes it does not hold");
    }
    // Only a malformed bitmap is reworded here to name the resource; other exceptions travel on to
    // the catch block of PackageLoad.
    try {
      d.Bitmaps.emplace_back(name, std::make_shared<const TPaletteBitmap>(
                                       TPaletteBitmap::FromDib({resource.Data, resource.Size})));
    } catch (const EInvalidGraphic& e) {
      throw EPackageError(where + "its bitmap resource " + Quoted(name) + ": " + e.what());
    }
  }
}

void ReadVersion(TPackageDescription& d, const TPackageVersionResource* version,
                 const std::string& where) {
  if (version == nullptr) return;
  // Filled locally and moved into the description at the end, so a damaged string table leaves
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
    v.Strings.emplace_back(key, CheckedText(s.Value, "version string " + Quoted(key), where));
  }
  d.Version = std::move(v);
}

// What another loaded package, or the platform, already answers for.
void CheckConflicts(const TPackageDescription& d, const std::string& where) {
  // Names are compared exactly, including case. IsPackageLoaded also answers true for the
  // platform's own name, so no package can take that name, while any may list it as required.
  if (IsPackageLoaded(d.Name)) {
    throw EPackageError(where + "a package called " + Quoted(d.Name) + " is loaded already");
  }
  for (const auto& other : State().Loaded) {
    for (const std::string& unit : d.Contains) {
      const auto& theirs = other->Description.Contains;
      if (std::find(theirs.begin(), theirs.end(), unit) != theirs.end()) {
        throw EPackageError(where + "it contains unit " + Quoted(unit) + ", which package " +
                            Quoted(other->Description.Name) + " contains too");
      }
    }
  }
  // The package being loaded is not in Loaded yet, so one that requires itself is refused as well.
  for (const std::string& required : d.Requires) {
    if (!IsPackageLoaded(required)) {
      throw EPackageError(where + "it requires package " + Quoted(required) +
                          ", which is not loaded");
    }
  }
}

// Takes out of the palette and the registry what the package put there.
void Withdraw(const TLoadedPackage& package) {
  detail::RemoveModuleComponents(package.Id);
  detail::UnRegisterModuleClasses(package.Id);
}

// Runs the package's Finalize, then forgets its unit table, whose address a
// library loaded later may reuse. Returns the failure's text, empty for none.
std::string Finalize(const TLoadedPackage& package) {
  // The failure is returned as text instead of thrown, so that both callers can go on to withdraw
  // registrations and close the library.
  std::string failure;
  try {
    package.Finalize();
  } catch (...) {
    failure = CurrentExceptionText();
  }
  // Usually the entry is gone already, and erasing a missing key does nothing. A leftover one
  // would make InitializePackage take a new table at the same address for an initialised one and
  // skip it.
  State().Initialized.erase(package.Units);
  return failure;
}

// Closing comes last in both undoing paths: everything before it may still need code or tables
// inside the library.
void Close(const TLoadedPackage& package) {
  Observe("close " + package.Description.FileName.string());
  dlclose(package.Library);
}

// Null for an unknown handle, and also for a package still loading, as it joins Loaded only at the
// end. The pointer is good until that package is unloaded.
TLoadedPackage* Find(TPackageHandle handle) {
  for (const auto& package : State().Loaded) {
    if (package->Id == handle.Id) return package.get();
  }
  return nullptr;
}

const TLoadedPackage* FindModule(detail::TModuleId module) {
  // Looks at the loading package first, so that code run from its Initialize or Register can
  // already reach its name and bitmaps. The program's id 0 matches nothing, since package ids
  // start at 1.
  if (State().Loading != nullptr && State().Loading->Id == module) return State().Loading;
  return Find(TPackageHandle{module});
}

}  // namespace

std::string TVersionInfo::VersionText(const std::array<std::uint16_t, 4>& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]) + "." + std::to_string(version[3]);
}

// A code without a case here gives an empty string, so a caller can tell it from a known language
// and show something else.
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
      return "";
  }
}

void InitializePackage(const TPackageUnitTable& units) {
  auto& initialized = State().Initialized;
  // A second call for the same table does nothing. As the entry is made before the first section
  // runs, that also holds for a call from inside one of the table's own sections.
  if (initialized.contains(&units)) return;
  CheckUnitTable(units, "");
  initialized[&units] = 0;
  for (std::int32_t i = 0; i < units.Count; ++i) {
    const TPackageUnitEntry& unit = units.Units[i];
    if (unit.Initialization != nullptr) {
      Observe(std::string("initialization ") + unit.Name);
      try {
        unit.Initialization();
      } catch (...) {
        // The count still stands at i here, so FinalizePackage undoes only the units before this
        // one. If the unit at index 2 fails, index 1 and then 0 are finalised, and the failed unit
        // is not. A failure during that undoing is added to the message instead of replacing it.
        std::string message =
            "initialization of unit " + Quoted(unit.Name) + " failed: " + CurrentExceptionText();
        try {
          FinalizePackage(units);
        } catch (const EPackageError& e) {
          message += "; " + std::string(e.what());
        }
        throw EPackageError(message);
      }
    }
    // Units without an Initialization are counted too, so that their Finalization still runs
    // later.
    initialized[&units] = i + 1;
  }
}

void FinalizePackage(const TPackageUnitTable& units) {
  auto& initialized = State().Initialized;
  auto found = initialized.find(&units);
  if (found == initialized.end()) return;
  // The count is taken and the entry erased before any section runs, so a repeated or nested call
  // finds nothing and returns, and no section runs twice.
  const std::int32_t ran = found->second;
  initialized.erase(found);
  std::string failure;
  // Runs in reverse, so a unit is finalised before the units initialised ahead of it, which it may
  // depend on.
  for (std::int32_t i = ran - 1; i >= 0; --i) {
    const TPackageUnitEntry& unit = units.Units[i];
    if (unit.Finalization == nullptr) continue;
    Observe(std::string("finalization ") + unit.Name);
    try {
      unit.Finalization();
    } catch (...) {
      // Only the first failure is kept for the message. The remaining units are still finalised,
      // and the exception leaves after the loop.
      if (failure.empty()) {
        failure =
            "finalization of unit " + Quoted(unit.Name) + " failed: " + CurrentExceptionText();
      }
    }
  }
  if (!failure.empty()) throw EPackageError(failure);
}

TPackageHandle PackageLoad(const std::filesystem::path& file, TPackageUse use) {
  const std::string where = "Cannot load package " + Quoted(file.string()) + ": ";
  TBusyGuard busy(where);
  if (file.empty()) throw EPackageError("Cannot load package: no file name given");
  std::error_code error;
  // An absolute path contains a slash, which makes dlopen open exactly this file; a bare name
  // would be looked up in the library search path.
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  if (error) throw EPackageError(where + error.message());
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw EPackageError(where + "no such file");
  if (!std::filesystem::is_regular_file(status)) throw EPackageError(where + "not a regular file");
  CheckElfImage(path, where);

  auto package = std::make_unique<TLoadedPackage>();
  package->Description.FileName = path;
  Observe("open " + path.string());
  // Clears any older error, so that the message read below belongs to this dlopen. RTLD_NOW makes
  // unresolved symbols fail here instead of in the middle of a later call, and RTLD_LOCAL keeps
  // the package's symbols from resolving those of libraries loaded afterwards.
  dlerror();
  package->Library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (package->Library == nullptr) {
    const char* message = dlerror();
    throw EPackageError(where + (message != nullptr ? message : "the library cannot be opened"));
  }

  // Tells the catch block how much to undo: while false, the package's Initialize has not been
  // started and closing the library is enough.
  bool initialized = false;
  try {
    const auto info = OwnFunction<const TPackageInfoTable*()>(package->Library, kPackageInfoSymbol);
    const auto units =
        OwnFunction<const TPackageUnitTable*()>(package->Library, kPackageUnitsSymbol);
    package->Initialize = OwnFunction<void()>(package->Library, kPackageInitializeSymbol);
    package->Finalize = OwnFunction<void()>(package->Library, kPackageFinalizeSymbol);
    if (info == nullptr) {
      throw EPackageError(where + "it is not a package: it exports no package information");
    }
    // Reports the first missing export in this order; all three are needed before any of the
    // package's functions is called.
    for (const auto& [symbol, present] :
         {std::pair{kPackageUnitsSymbol, units != nullptr},
          std::pair{kPackageInitializeSymbol, package->Initialize != nullptr},
          std::pair{kPackageFinalizeSymbol, package->Finalize != nullptr}}) {
      if (!present) throw EPackageError(where + "it is not a package: it exports no " + symbol);
    }
    ReadInformation(*package, info(), where);
    TPackageDescription& d = package->Description;
    if ((d.Flags & pfModule) == 0) throw EPackageError(where + "it is not a package module");
    if (use == TPackageUse::Run && d.DesignOnly()) {
      throw EPackageError(where + "it is for the design environment only");
    }
    if (use == TPackageUse::Design && d.RunOnly()) {
      throw EPackageError(where + "it is for applications only");
    }
    package->Units = units();
    if (package->Units == nullptr) throw EPackageError(where + "it has no unit table");
    CheckUnitTable(*package->Units, where);
    for (std::int32_t i = 0; i < package->Units->Count; ++i) {
      d.Units.emplace_back(package->Units->Units[i].Name);
    }
    // Resources and version are optional exports: without the symbol, or with a null table, the
    // description simply holds none.
    if (auto resources = OwnFunction<const TPackageResourceTable*()>(package->Library,
                                                                     kPackageResourcesSymbol)) {
      ReadResources(d, resources(), where);
    }
    if (auto version = OwnFunction<const TPackageVersionResource*()>(package->Library,
                                                                     kPackageVersionSymbol)) {
      ReadVersion(d, version(), where);
    }
    // Runs before an id is taken and before Initialize, so a conflict is found while there is
    // nothing to withdraw.
    CheckConflicts(d, where);
    for (const std::string& required : d.Requires) Observe("requires " + required);

    package->Id = State().NextId++;
    // Points at an object still owned by the local unique_ptr, so it has to be cleared on both
    // ways out, before that object moves or is destroyed.
    State().Loading = package.get();
    detail::TModuleScope scope(package->Id);
    // Set before the call rather than after it: an Initialize that fails halfway may already have
    // registered classes that must be withdrawn.
    initialized = true;
    try {
      package->Initialize();
    } catch (...) {
      throw EPackageError(where + CurrentExceptionText());
    }
    // Register functions fill the design environment, so a package loaded for running has only its
    // Initialize called.
    if (use == TPackageUse::Design) {
      for (const auto& [unit, reg] : package->Registers) {
        Observe("register " + unit);
        try {
          reg();
        } catch (...) {
          throw EPackageError(where + "Register of unit " + Quoted(unit) +
                              " failed: " + CurrentExceptionText());
        }
      }
    }
  } catch (...) {
    // The message is copied out before the library, which may own the
    // exception's type, is closed.
    std::string message = CurrentExceptionText();
    if (initialized) {
      // The scope opened in the try block ended when the exception left it, so the undoing opens
      // its own to let finalisation code run as this module.
      detail::TModuleScope scope(package->Id);
      Observe("unregister " + package->Description.Name);
      Withdraw(*package);
      if (const std::string failure = Finalize(*package); !failure.empty()) {
        message += "; undoing it, " + failure;
      }
      // A finalisation section may have registered something too.
      Withdraw(*package);
    }
    State().Loading = nullptr;
    Close(*package);
    throw EPackageError(message);
  }
  State().Loading = nullptr;
  // Taken before the move, after which `package` is null.
  const TPackageHandle handle{package->Id};
  State().Loaded.push_back(std::move(package));
  return handle;
}

void PackageUnload(TPackageHandle handle) {
  TLoadedPackage* package = Find(handle);
  if (package == nullptr) {
    throw EPackageError("Cannot unload package: handle " + std::to_string(handle.Id) +
                        " is not a loaded package");
  }
  // A copy, because the last message below needs the name after the package object has been
  // destroyed.
  const std::string name = package->Description.Name;
  const std::string where = "Cannot unload package " + Quoted(name) + ": ";
  TBusyGuard busy(where);
  // Dependents go first: if B requires A, unloading A is refused until B is unloaded.
  for (const auto& other : State().Loaded) {
    const auto& needs = other->Description.Requires;
    if (std::find(needs.begin(), needs.end(), name) != needs.end()) {
      throw EPackageError(where + "package " + Quoted(other->Description.Name) + " requires it");
    }
  }

  Observe("unregister " + name);
  std::string failure;
  {
    // The inner block ends this scope before the library is closed. A failure of Finalize is only
    // remembered, so the second Withdraw and the closing still take place.
    detail::TModuleScope scope(package->Id);
    Withdraw(*package);
    failure = Finalize(*package);
    Withdraw(*package);
  }
  Close(*package);
  // Erasing destroys the TLoadedPackage, so it has to follow Close, which reads its library handle
  // and file name; `package` dangles from here on.
  auto& loaded = State().Loaded;
  loaded.erase(std::find_if(loaded.begin(), loaded.end(),
                            [&](const auto& p) { return p.get() == package; }));
  // Thrown when the package is already gone: the handle is no longer valid, and a second attempt
  // would report it as not loaded.
  if (!failure.empty()) {
    throw EPackageError("Package " + Quoted(name) + " was unloaded, but " + failure);
  }
}

// A snapshot in load order, since packages are appended and erasing keeps the order of the rest.
std::vector<TPackageHandle> LoadedPackages() {
  std::vector<TPackageHandle> handles;
  for (const auto& package : State().Loaded) handles.push_back(TPackageHandle{package->Id});
  return handles;
}

// The reference leads into the loaded package and must not be kept past its unloading. An unknown
// handle throws, whereas ModuleName gives an empty text for an unknown id.
const TPackageDescription& PackageDescription(TPackageHandle handle) {
  const TLoadedPackage* package = Find(handle);
  if (package == nullptr) {
    throw EPackageError("Handle " + std::to_string(handle.Id) + " is not a loaded package");
  }
  return package->Description;
}

bool IsPackageLoaded(std::string_view name) {
  if (name == kPlatformPackageName) return true;
  return std::any_of(State().Loaded.begin(), State().Loaded.end(),
                     [&](const auto& p) { return p->Description.Name == name; });
}

// Returns the previous observer so that the caller can put it back; passing an empty one turns
// observation off.
TPackageObserver SetPackageObserver(TPackageObserver observer) {
  return std::exchange(State().Observer, std::move(observer));
}

namespace detail {

std::string ModuleName(TModuleId module) {
  const TLoadedPackage* package = FindModule(module);
  return package == nullptr ? std::string() : package->Description.Name;
}

std::shared_ptr<const TPaletteBitmap> ModuleBitmap(TModuleId module, std::string_view name) {
  const TLoadedPackage* package = FindModule(module);
  if (package == nullptr) return nullptr;
  // The first match is the only one, because ReadResources refuses names that differ just in case.
  // The returned shared_ptr keeps the bitmap object alive even after the package is unloaded.
  for (const auto& [resource, bitmap] : package->Description.Bitmaps) {
    if (UpperCase(resource) == UpperCase(name)) return bitmap;
  }
  return nullptr;
}

}  // namespace detail
}  // namespace vcl
