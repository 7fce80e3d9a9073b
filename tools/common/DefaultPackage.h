// Where the programs find the rulers' package when none is named: the one the
// build made, lib/vkrulerspkg.so beside the bin/ the program is in; for an
// installed program, where the installation put it (VKRULER_INSTALLED_PACKAGE,
// relative to the program's directory).
#pragma once

#include <filesystem>
#include <system_error>

namespace vkrulers::tools {

inline std::filesystem::path DefaultPackage() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "vkrulerspkg.so";
  const auto built = exe.parent_path().parent_path() / "lib" / "vkrulerspkg.so";
#ifdef VKRULER_INSTALLED_PACKAGE
  if (!std::filesystem::exists(built, error)) {
    return (exe.parent_path() / VKRULER_INSTALLED_PACKAGE).lexically_normal();
  }
#endif
  return built;
}

}  // namespace vkrulers::tools
