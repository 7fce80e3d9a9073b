// Helpers of the package tests: the paths of the built libraries, a record of
// the steps package loading takes, and a snapshot of everything loading may
// change.
#pragma once

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/ClassRegistry.h"
#include "vcl/Package.h"
#include "vcl/Palette.h"

namespace package_test {

inline const std::filesystem::path kPackageFile = VKRULERS_PACKAGE_FILE;

inline std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(VKRULERS_FIXTURE_DIR) / (name + ".so");
}

// The size of the seal at the end of the built package.
inline constexpr std::size_t kSealSize = 24;

// The bytes of `file`.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sealed package `sealed` as it was before it was sealed: without its
// seal, and its seal mark saying so.
inline std::string Unsealed(const std::string& sealed) {
  std::string image = sealed.substr(0, sealed.size() - kSealSize);
  const std::size_t mark = image.find("VKPK SEAL MARK 1");
  EXPECT_NE(mark, std::string::npos);
  EXPECT_EQ(image.find("VKPK SEAL MARK 1", mark + 1), std::string::npos);
  if (mark != std::string::npos) image.replace(mark + 16, 8, "unsealed");
  return image;
}

// The offset and size in the file of each loaded segment of `image`.
using TSegments = std::vector<std::pair<std::size_t, std::size_t>>;
inline TSegments LoadedSegments(const std::string& image) {
  TSegments loaded;
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) loaded.emplace_back(segment.p_offset, segment.p_filesz);
  }
  return loaded;
}

inline std::size_t LoadedSize(const TSegments& loaded) {
  std::size_t total = 0;
  for (const auto& [offset, size] : loaded) total += size;
  return total;
}

// Where in `image` the symbol version table holds the version of the symbol
// of the first relocation of the procedure linkage table; 0 when it has none.
// The first loaded segment, which holds these tables, starts the file at
// address 0.
inline std::size_t RelocatedSymbolVersion(const std::string& image) {
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type != PT_DYNAMIC) continue;
    std::size_t relocations = 0;
    std::size_t versions = 0;
    for (std::size_t entry = segment.p_offset;; entry += sizeof(Elf64_Dyn)) {
      Elf64_Dyn dynamic;
      std::memcpy(&dynamic, image.data() + entry, sizeof dynamic);
      if (dynamic.d_tag == DT_NULL) break;
      if (dynamic.d_tag == DT_JMPREL) relocations = dynamic.d_un.d_ptr;
      if (dynamic.d_tag == DT_VERSYM) versions = dynamic.d_un.d_ptr;
    }
    if (relocations == 0 || versions == 0) return 0;
    Elf64_Rela relocation;
    std::memcpy(&relocation, image.data() + relocations, sizeof relocation);
    return versions + 2 * ELF64_R_SYM(relocation.r_info);
  }
  return 0;
}

// A version index the package neither defines nor needs, past the versions
// the loader keeps: one with which `vkruler palette` died while a probe of
// its own process loaded the file.
inline constexpr std::uint16_t kForeignVersion = 0x1502;

// `image` with one to four bytes of its `loaded` part changed, chosen by `seed`.
inline std::string RandomlyDamaged(std::string image, const TSegments& loaded, unsigned seed) {
  std::mt19937 random(seed);
  const std::size_t total = LoadedSize(loaded);
  for (unsigned n = 1 + random() % 4; n > 0; --n) {
    std::size_t at = random() % total;
    for (const auto& [offset, size] : loaded) {
      if (at < size) {
        image[offset + at] = static_cast<char>(image[offset + at] ^ (1 + random() % 255));
        break;
      }
      at -= size;
    }
  }
  return image;
}

// Collects the steps package loading and unloading report while it lives.
class TStepLog {
 public:
  TStepLog()
      : FPrevious(vcl::SetPackageObserver([this](const std::string& s) { Steps.push_back(s); })) {}
  TStepLog(const TStepLog&) = delete;
  TStepLog& operator=(const TStepLog&) = delete;
  ~TStepLog() { vcl::SetPackageObserver(std::move(FPrevious)); }

  std::vector<std::string> Take() { return std::exchange(Steps, {}); }

  std::vector<std::string> Steps;

 private:
  vcl::TPackageObserver FPrevious;
};

// The palette (pages with their classes), the class registry and the loaded
// packages, by name.
struct TWorld {
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;
  std::vector<std::string> Classes;
  std::vector<std::string> Packages;
  bool operator==(const TWorld&) const = default;
};

inline TWorld Snapshot() {
  TWorld world;
  for (const vcl::TPalettePage& page : vcl::PalettePages()) {
    std::vector<std::string> names;
    for (const vcl::TPaletteEntry& entry : page.Classes) names.emplace_back(entry.Class.Name);
    world.Pages.emplace_back(page.Name, std::move(names));
  }
  for (const vcl::TComponentClass& cls : vcl::RegisteredClasses()) {
    world.Classes.emplace_back(cls.Name);
  }
  for (vcl::TPackageHandle handle : vcl::LoadedPackages()) {
    world.Packages.push_back(vcl::PackageDescription(handle).Name);
  }
  return world;
}

// The classes of palette page `name`, in order; empty when there is no such page.
inline std::vector<std::string> PageClasses(const std::string& name) {
  for (const auto& [page, classes] : Snapshot().Pages) {
    if (page == name) return classes;
  }
  return {};
}

// Unloads the package on leaving the scope, if still loaded.
class TLoaded {
 public:
  explicit TLoaded(const std::filesystem::path& file) : Handle(vcl::PackageLoad(file)) {}
  TLoaded(const TLoaded&) = delete;
  TLoaded& operator=(const TLoaded&) = delete;
  ~TLoaded() {
    const auto loaded = vcl::LoadedPackages();
    if (std::find(loaded.begin(), loaded.end(), Handle) == loaded.end()) return;
    try {
      vcl::PackageUnload(Handle);
    } catch (const vcl::EPackageError&) {
      // The test that cares has looked at the failure already.
    }
  }
  vcl::TPackageHandle Handle;
};

}  // namespace package_test
