// The check of a package file made before the dynamic loader maps it.
#pragma once

#include <filesystem>
#include <string>

#include "vcl/Export.h"

namespace vcl::detail {

// The dynamic loader maps an ELF file's segments without checking them
// against the file's size, and touching a segment cut off by truncation kills
// the process with SIGBUS. So an ELF file of this machine's kind is refused
// with EPackageError (its message `where` followed by the cause) when its
// headers or segments reach past its end, or when it cannot be read; anything
// else is left to dlopen, which reports it.
void CheckElfImage(const std::filesystem::path& file, const std::string& where);

// A package file may end with a seal: a digest of everything before it,
// written when the package is built and again when it is installed, which
// also marks the package's seal mark (TPackageSealMark) in its image. A
// sealed file whose contents no longer match is refused with EPackageError,
// whatever part of it was damaged, and so is one with bytes added after its
// seal, or whose mark says it was sealed and which ends with no seal. A file
// with neither seal nor marked mark passes. Larger files than
// kMaxPackageFileSize are refused unread.
void CheckSeal(const std::filesystem::path& file, const std::string& where);

// Seals `file` (again, over the part its seal covers, if it is sealed
// already), in place; raises EPackageError when the file has no seal mark,
// is too large or cannot be read or written. For the build's sealing
// program.
VCL_API void SealPackageImage(const std::filesystem::path& file);

}  // namespace vcl::detail
