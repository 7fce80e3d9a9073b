// The check of a package file made before the dynamic loader maps it.
#pragma once

#include <filesystem>
#include <string>

namespace vcl::detail {

// The dynamic loader maps an ELF file's segments without checking them
// against the file's size, and touching a segment cut off by truncation kills
// the process with SIGBUS. So an ELF file of this machine's kind is refused
// with EPackageError (its message `where` followed by the cause) when its
// headers or segments reach past its end, or when it cannot be read; anything
// else is left to dlopen, which reports it.
void CheckElfImage(const std::filesystem::path& file, const std::string& where);

}  // namespace vcl::detail
