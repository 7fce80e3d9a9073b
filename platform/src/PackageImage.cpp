/*
 * Compares the offsets and lengths in an ELF file's headers with the size of the opened file.
 * CheckElfImage opens a TImageFile, takes its size once, reads the file header and then walks the
 * program headers one by one. Size and bytes come through one descriptor, so a file replaced under
 * the same name midway cannot mix with the first. A file that is not ELF, or has another class or
 * byte order, returns without an error.
 */
#include "PackageImage.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "vcl/Package.h"

namespace vcl::detail {
namespace {

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The file, open for reading; closed when it goes.
class TImageFile {
 public:
  TImageFile(const std::filesystem::path& file, const std::string& where)
      : FWhere(where), FDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    // Throwing here skips the destructor, so close never sees a negative descriptor.
    if (FDescriptor < 0)
      throw EPackageError(where + "the file cannot be read: " + ErrorText(errno));
  }
  // A copy would close the same descriptor twice.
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
      // pread may return less than asked: of 64 bytes, 40 may come first, then 24 from offset +
      // 40.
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

 private:
  std::string FWhere;
  int FDescriptor;
};

}  // namespace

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
    // Subtracting avoids the overflow that offset + length could have, and the first test keeps
    // size - offset from wrapping. With size 1000 and offset 900, a length of 200 exceeds 100 and
    // throws.
    if (offset > size || length > size - offset) {
      throw EPackageError(where + "the file is truncated or damaged: its " + what +
                          " end beyond its " + std::to_string(size) + " bytes");
    }
  };
  // The loop below steps by sizeof segment, which finds the entries only if the file uses that
  // size.
  if (header.e_phnum > 0 && header.e_phentsize != sizeof(ElfW(Phdr))) {
    throw EPackageError(where + "the file is damaged: its program headers have the wrong size");
  }
  beyond(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), "program headers");
  beyond(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, "section headers");
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    // The table fitted the size taken earlier, so false means the file has shrunk since.
    if (!image.Read(header.e_phoff + std::uint64_t{i} * sizeof segment, &segment, sizeof segment)) {
      throw EPackageError(where +
                          "the file is truncated or damaged: its program headers end "
                          "beyond its " +
                          std::to_string(size) + " bytes");
    }
    // p_memsz is not checked, as it may exceed the bytes in the file for zero-filled data.
    beyond(segment.p_offset, segment.p_filesz, "segments");
  }
}

}  // namespace vcl::detail
