#include "PackageImage.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "vcl/Package.h"
#include "vcl/PropertyText.h"

namespace vcl::detail {
namespace {

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The file, open for reading; closed when it goes.
class TImageFile {
 public:
  TImageFile(const std::filesystem::path& file, const std::string& where, int mode = O_RDONLY)
      : FWhere(where), FDescriptor(::open(file.c_str(), mode | O_CLOEXEC)) {
    if (FDescriptor < 0)
      throw EPackageError(where + "the file cannot be read: " + ErrorText(errno));
  }
  TImageFile(const TImageFile&) = delete;
  TImageFile& operator=(const TImageFile&) = delete;
  ~TImageFile() { ::close(FDescriptor); }

  // The size of the file that was opened, not of whatever the name means now.
  std::uint64_t Size() const {
    struct stat status {};
    if (::fstat(FDescriptor, &status) != 0) {
      throw EPackageError(FWhere + "the size of the file cannot be read: " + ErrorText(errno));
    }
    return static_cast<std::uint64_t>(status.st_size);
  }

  // Reads `length` bytes at `offset` into `data`; false at the end of the file.
  bool Read(std::uint64_t offset, void* data, std::size_t length) const {
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
      const ssize_t got = ::pread(FDescriptor, bytes, length, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw EPackageError(FWhere + "the file cannot be read: " + ErrorText(errno));
      if (got == 0) return false;
      bytes += got;
      length -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  void Write(std::uint64_t offset, const void* data, std::size_t length) const {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
      const ssize_t put = ::pwrite(FDescriptor, bytes, length, static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw EPackageError(FWhere + "the file cannot be written: " + ErrorText(errno));
      bytes += put;
      length -= static_cast<std::size_t>(put);
      offset += static_cast<std::uint64_t>(put);
    }
  }

  void Truncate(std::uint64_t size) const {
    if (::ftruncate(FDescriptor, static_cast<off_t>(size)) != 0) {
      throw EPackageError(FWhere + "the file cannot be written: " + ErrorText(errno));
    }
  }

 private:
  std::string FWhere;
  int FDescriptor;
};

// The seal: the last bytes of a sealed file, after everything it covers.
struct TSeal {
  char Magic[8];
  std::uint64_t Length;  // of the part sealed, which is all the file but the seal
  std::uint64_t Digest;  // FNV-1a of that part
};
static_assert(sizeof(TSeal) == 24);
static_assert(sizeof(TPackageSealMark) == 24);
constexpr char kSealMagic[8] = {'V', 'K', 'P', 'K', 'S', 'E', 'A', 'L'};

// FNV-1a: a change of any one byte always changes the digest, and further
// changes leave it alone by chance only (2^-64).
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325u;
std::uint64_t Digest(std::uint64_t digest, std::string_view bytes) {
  for (const char c : bytes) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return digest;
}

// What one read through a file finds of its seal.
struct TSealSurvey {
  std::optional<TSeal> End;  // the seal the file ends with, if its length is right
  // Where a seal lies that is not the file's end but names its own place as
  // the length it covers: bytes were added after it.
  std::optional<std::uint64_t> Buried;
  bool Marked = false;                       // a seal mark says the file was sealed (or is damaged)
  bool HasMark = false;                      // the image has a seal mark at all
  std::vector<std::uint64_t> UnsealedMarks;  // where the marks that say "unsealed" lie
  std::uint64_t Digest = kDigestStart;       // of all but the last sizeof(TSeal) bytes
};

// Reads `image` once, in pieces, digesting all but its last bytes and
// looking for seals and seal marks wherever they lie. Records that start in
// one piece and end in the next are read whole from the overlap kept.
TSealSurvey Survey(const TImageFile& image, std::uint64_t size, const std::string& where) {
  TSealSurvey survey;
  const std::uint64_t digested = size >= sizeof(TSeal) ? size - sizeof(TSeal) : 0;
  constexpr std::size_t kPiece = 1 << 16;
  constexpr std::size_t kRecord = sizeof(TSeal);  // the longer record; a mark is as long
  std::vector<char> buffer(kRecord + kPiece);
  std::size_t kept = 0;            // bytes of the previous piece at the buffer's start
  std::uint64_t next[2] = {0, 0};  // where each search goes on: seals, marks
  for (std::uint64_t at = 0; at < size;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at));
    if (!image.Read(at, buffer.data() + kept, piece)) {
      throw EPackageError(where + "the file cannot be read: it became shorter while it was read");
    }
    if (at < digested) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(piece, digested - at));
      survey.Digest = Digest(survey.Digest, std::string_view(buffer.data() + kept, part));
    }
    const std::uint64_t base = at - kept;  // the file offset of buffer[0]
    const std::string_view window(buffer.data(), kept + piece);
    const bool last = at + piece == size;
    const std::string_view magics[2] = {std::string_view(kSealMagic, sizeof kSealMagic),
                                        std::string_view(kPackageSealMarkMagic, 16)};
    for (int kind = 0; kind < 2; ++kind) {
      for (std::size_t i = window.find(magics[kind], next[kind] - base);
           i != std::string_view::npos; i = window.find(magics[kind], i + 1)) {
        if (i + kRecord > window.size()) {
          if (!last) next[kind] = base + i;  // read whole with the next piece
          break;
        }
        next[kind] = base + i + 1;
        const std::uint64_t offset = base + i;
        if (kind == 0) {
          TSeal seal{};
          std::memcpy(&seal, window.data() + i, sizeof seal);
          if (seal.Length != offset) continue;
          if (offset + sizeof seal == size) {
            survey.End = seal;
          } else if (!survey.Buried) {
            survey.Buried = offset;
          }
        } else {
          TPackageSealMark mark{};
          std::memcpy(&mark, window.data() + i, sizeof mark);
          survey.HasMark = true;
          if (std::memcmp(mark.State, kPackageUnsealed, sizeof mark.State) == 0) {
            survey.UnsealedMarks.push_back(offset);
          } else {
            survey.Marked = true;
          }
        }
      }
      if (next[kind] < base + window.size() - std::min(window.size(), kRecord - 1)) {
        next[kind] = base + window.size() - std::min(window.size(), kRecord - 1);
      }
    }
    // The last bytes stay for records that go on in the next piece.
    kept = std::min(window.size(), kRecord - 1);
    std::memmove(buffer.data(), window.data() + window.size() - kept, kept);
    at += piece;
  }
  return survey;
}

// The size of the file `image`, refused beyond what a package may be.
std::uint64_t PackageSize(const TImageFile& image, const std::string& where) {
  const std::uint64_t size = image.Size();
  if (size > kMaxPackageFileSize) {
    throw EPackageError(where + "the file is " + std::to_string(size) +
                        " bytes long, more than the " + std::to_string(kMaxPackageFileSize >> 20) +
                        " MiB a package file may be");
  }
  return size;
}

// Where an address of the loaded image lies in the file: the loader reads
// the image's tables at their addresses, not at their offsets.
std::optional<std::uint64_t> FileOffset(const std::vector<ElfW(Phdr)>& loaded,
                                        std::uint64_t address, std::uint64_t length) {
  for (const ElfW(Phdr) & segment : loaded) {
    if (address >= segment.p_vaddr && length <= segment.p_filesz &&
        address - segment.p_vaddr <= segment.p_filesz - length) {
      return segment.p_offset + (address - segment.p_vaddr);
    }
  }
  return std::nullopt;
}

// True when [address, address + length) lies in one loaded segment's memory.
bool Mapped(const std::vector<ElfW(Phdr)>& loaded, std::uint64_t address, std::uint64_t length) {
  return std::any_of(loaded.begin(), loaded.end(), [&](const ElfW(Phdr) & segment) {
    return address >= segment.p_vaddr && length <= segment.p_memsz &&
           address - segment.p_vaddr <= segment.p_memsz - length;
  });
}

// The index of the symbol a relocation's information names.
constexpr std::uint64_t RelocationSymbol(std::uint64_t info) {
  return sizeof(void*) == 8 ? info >> 32 : info >> 8;
}

// The loader follows the dynamic section's pointers and writes where the
// relocations say, without checking either: a damaged one reads or writes
// wherever it points, which kills the process or, worse, changes another
// library's memory. Every pointer must lie in the image, the tables it reads
// in the file, and every relocation must write inside the image. Nor does it
// bound the indexes it follows from a relocation: its symbol's entry and
// name must lie in their tables, and its symbol's version must be one the
// file defines or needs, since the loader reads its list of those at that
// index.
void CheckDynamicSection(const TImageFile& image, const std::vector<ElfW(Phdr)>& loaded,
                         const ElfW(Phdr) & dynamic, const std::string& where) {
  const auto damaged = [&](const std::string& what) {
    return EPackageError(where + "the file is damaged: " + what);
  };
  const auto at = FileOffset(loaded, dynamic.p_vaddr, dynamic.p_filesz);
  if (!at || dynamic.p_filesz % sizeof(ElfW(Dyn)) != 0) {
    throw damaged("its dynamic section lies outside its loaded segments");
  }
  std::map<std::int64_t, std::uint64_t> entries;
  for (std::uint64_t i = 0; i < dynamic.p_filesz / sizeof(ElfW(Dyn)); ++i) {
    ElfW(Dyn) entry{};
    if (!image.Read(*at + i * sizeof entry, &entry, sizeof entry)) throw damaged("it is cut short");
    if (entry.d_tag == DT_NULL) break;
    entries.emplace(entry.d_tag, entry.d_un.d_val);
  }
  const auto value = [&](std::int64_t tag) -> std::optional<std::uint64_t> {
    const auto found = entries.find(tag);
    if (found == entries.end()) return std::nullopt;
    return found->second;
  };
  // Tables the loader reads, with the entry that gives their size, if any.
  const std::pair<std::int64_t, std::int64_t> tables[] = {
      {DT_STRTAB, DT_STRSZ},
      {DT_SYMTAB, DT_NULL},
      {DT_HASH, DT_NULL},
      {DT_GNU_HASH, DT_NULL},
      {DT_RELA, DT_RELASZ},
      {DT_JMPREL, DT_PLTRELSZ},
      {DT_VERSYM, DT_NULL},
      {DT_VERNEED, DT_NULL},
      {DT_VERDEF, DT_NULL},
      {DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
      {DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
      {DT_INIT, DT_NULL},
      {DT_FINI, DT_NULL},
      {DT_PLTGOT, DT_NULL},
  };
  for (const auto& [tag, sizeTag] : tables) {
    const auto address = value(tag);
    if (!address) continue;
    const std::uint64_t length = sizeTag == DT_NULL ? 1 : value(sizeTag).value_or(0);
    const bool inside = tag == DT_PLTGOT ? Mapped(loaded, *address, length)
                                         : FileOffset(loaded, *address, length).has_value();
    if (!inside) throw damaged("its dynamic section points outside its loaded segments");
  }
  // The versions the loader keeps a slot for: as many as the highest index
  // the version definitions and needs give, each chain followed as the
  // loader follows it, to an entry whose next is 0.
  const std::uint64_t strings = value(DT_STRSZ).value_or(0);
  const auto entryAt = [&](std::uint64_t address, std::size_t length) {
    const auto offset = FileOffset(loaded, address, length);
    if (!offset) throw damaged("its symbol versions lie outside its loaded segments");
    return *offset;
  };
  const auto named = [&](std::uint64_t name) {
    if (name >= strings) throw damaged("a symbol version's name lies outside its string table");
  };
  constexpr int kMaxVersionEntries = 1 << 16;
  std::uint64_t highestVersion = 0;
  if (const auto definitions = value(DT_VERDEF)) {
    std::uint64_t address = *definitions;
    for (int n = 0;; ++n) {
      ElfW(Verdef) definition{};
      if (n == kMaxVersionEntries ||
          !image.Read(entryAt(address, sizeof definition), &definition, sizeof definition)) {
        throw damaged("its version definitions do not end");
      }
      highestVersion = std::max<std::uint64_t>(highestVersion, definition.vd_ndx & 0x7fff);
      if (definition.vd_next == 0) break;
      address += definition.vd_next;
    }
  }
  if (const auto needs = value(DT_VERNEED)) {
    std::uint64_t address = *needs;
    for (int n = 0;; ++n) {
      ElfW(Verneed) need{};
      if (n == kMaxVersionEntries ||
          !image.Read(entryAt(address, sizeof need), &need, sizeof need)) {
        throw damaged("its version needs do not end");
      }
      named(need.vn_file);
      std::uint64_t auxiliary = address + need.vn_aux;
      for (int m = 0; need.vn_cnt != 0; ++m) {
        ElfW(Vernaux) version{};
        if (m == kMaxVersionEntries ||
            !image.Read(entryAt(auxiliary, sizeof version), &version, sizeof version)) {
          throw damaged("its version needs do not end");
        }
        named(version.vna_name);
        highestVersion = std::max<std::uint64_t>(highestVersion, version.vna_other & 0x7fff);
        if (version.vna_next == 0) break;
        auxiliary += version.vna_next;
      }
      if (need.vn_next == 0) break;
      address += need.vn_next;
    }
  }
  // The symbol of a relocation: its entry and name in their tables, and its
  // version, which the loader looks up by index without a bound, one it has.
  const auto checkSymbol = [&](std::uint64_t symbol) {
    const auto table = value(DT_SYMTAB);
    if (!table) throw damaged("a relocation names a symbol, but it has no symbol table");
    const auto at = FileOffset(loaded, *table + symbol * sizeof(ElfW(Sym)), sizeof(ElfW(Sym)));
    ElfW(Sym) entry{};
    if (!at || !image.Read(*at, &entry, sizeof entry)) {
      throw damaged("a relocation names a symbol outside its symbol table");
    }
    if (entry.st_name >= strings) {
      throw damaged("a relocation's symbol has a name outside its string table");
    }
    const auto versions = value(DT_VERSYM);
    if (!versions) return;
    const auto place = FileOffset(loaded, *versions + symbol * 2, 2);
    std::uint16_t version = 0;
    if (!place || !image.Read(*place, &version, sizeof version)) {
      throw damaged("a relocation's symbol has no entry in its symbol version table");
    }
    if ((version & 0x7fff) > std::max<std::uint64_t>(highestVersion, 1)) {
      throw damaged("a relocation's symbol has version " + std::to_string(version & 0x7fff) +
                    ", which it neither defines nor needs");
    }
  };
  // Each relocation table: its entries' places must be in the image.
  const auto checkRelocations = [&](std::int64_t tag, std::int64_t sizeTag) {
    const auto address = value(tag);
    if (!address) return;
    const std::uint64_t length = value(sizeTag).value_or(0);
    const std::uint64_t offset = *FileOffset(loaded, *address, length);
    for (std::uint64_t i = 0; i < length / sizeof(ElfW(Rela)); ++i) {
      ElfW(Rela) relocation{};
      if (!image.Read(offset + i * sizeof relocation, &relocation, sizeof relocation)) {
        throw damaged("it is cut short");
      }
      if (!Mapped(loaded, relocation.r_offset, sizeof(ElfW(Addr)))) {
        throw damaged("one of its relocations writes outside its loaded segments");
      }
      if (const std::uint64_t symbol = RelocationSymbol(relocation.r_info); symbol != 0) {
        checkSymbol(symbol);
      }
    }
  };
  if (value(DT_RELA) && value(DT_RELAENT).value_or(sizeof(ElfW(Rela))) != sizeof(ElfW(Rela))) {
    throw damaged("its relocations have the wrong size");
  }
  checkRelocations(DT_RELA, DT_RELASZ);
  if (value(DT_JMPREL) && value(DT_PLTREL).value_or(DT_RELA) != DT_RELA) {
    throw damaged("its procedure linkage relocations are of an unknown kind");
  }
  checkRelocations(DT_JMPREL, DT_PLTRELSZ);
}

}  // namespace

void CheckSeal(const std::filesystem::path& file, const std::string& where) {
  const TImageFile image(file, where);
  const std::uint64_t size = PackageSize(image, where);
  const TSealSurvey survey = Survey(image, size, where);
  const std::string damaged = where + "the file is damaged: ";
  if (survey.End) {
    if (survey.Digest != survey.End->Digest) {
      throw EPackageError(damaged + "its contents do not match its seal");
    }
    return;
  }
  if (survey.Buried) {
    const std::uint64_t added = size - *survey.Buried - sizeof(TSeal);
    throw EPackageError(damaged + std::to_string(added) +
                        (added == 1 ? " byte was" : " bytes were") + " added after its seal");
  }
  if (survey.Marked) {
    throw EPackageError(damaged +
                        "it was sealed, but its seal is gone (its end was cut off or "
                        "changed)");
  }
}

void SealPackageImage(const std::filesystem::path& file) {
  const std::string where = "Cannot seal " + QuotedPath(file.string()) + ": ";
  const TImageFile image(file, where, O_RDWR);
  const std::uint64_t size = PackageSize(image, where);
  TSealSurvey survey = Survey(image, size, where);
  // A sealed file is sealed again over the part its seal covers.
  const std::uint64_t length = survey.End ? survey.End->Length : size;
  if (!survey.HasMark) {
    throw EPackageError(where +
                        "it has no seal mark (a package marks its image with "
                        "VCL_PACKAGE_SEAL_MARK)");
  }
  for (const std::uint64_t mark : survey.UnsealedMarks) {
    image.Write(mark + offsetof(TPackageSealMark, State), kPackageSealed, sizeof kPackageSealed);
  }
  TSeal seal{};
  std::memcpy(seal.Magic, kSealMagic, sizeof kSealMagic);
  seal.Length = length;
  std::uint64_t digest = kDigestStart;
  char buffer[1 << 16];
  for (std::uint64_t at = 0; at < length;) {
    const auto piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, length - at));
    if (!image.Read(at, buffer, piece)) {
      throw EPackageError(where + "the file cannot be read: it became shorter while it was read");
    }
    digest = Digest(digest, std::string_view(buffer, piece));
    at += piece;
  }
  seal.Digest = digest;
  image.Write(length, &seal, sizeof seal);
  image.Truncate(length + sizeof seal);
}

void CheckElfImage(const std::filesystem::path& file, const std::string& where) {
  const TImageFile image(file, where);
  const std::uint64_t size = image.Size();
  ElfW(Ehdr) header{};
  if (size < sizeof header || !image.Read(0, &header, sizeof header)) return;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return;
  const bool native = header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                      header.e_ident[EI_DATA] == ELFDATA2LSB;
  if (!native) return;

  const auto beyond = [&](std::uint64_t offset, std::uint64_t length, const char* what) {
    if (offset > size || length > size - offset) {
      throw EPackageError(where + "the file is truncated or damaged: its " + what +
                          " end beyond its " + std::to_string(size) + " bytes");
    }
  };
  if (header.e_phnum > 0 && header.e_phentsize != sizeof(ElfW(Phdr))) {
    throw EPackageError(where + "the file is damaged: its program headers have the wrong size");
  }
  beyond(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), "program headers");
  beyond(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, "section headers");
  std::vector<ElfW(Phdr)> loaded;
  std::optional<ElfW(Phdr)> dynamic;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    if (!image.Read(header.e_phoff + std::uint64_t{i} * sizeof segment, &segment, sizeof segment)) {
      throw EPackageError(where +
                          "the file is truncated or damaged: its program headers end "
                          "beyond its " +
                          std::to_string(size) + " bytes");
    }
    beyond(segment.p_offset, segment.p_filesz, "segments");
    if (segment.p_type == PT_LOAD) loaded.push_back(segment);
    if (segment.p_type == PT_DYNAMIC) dynamic = segment;
  }
  if (dynamic) CheckDynamicSection(image, loaded, *dynamic, where);
}

}  // namespace vcl::detail
