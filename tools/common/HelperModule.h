// The programs' helper modules (their CUPS printing, for one): shared objects
// in the folder beside the platform library, in the build tree as where it is
// installed, loaded on first use and kept for the process, since what they
// make may outlive any one call. Program and module are built from one tree
// and share C++ types; the interface version guards against a stray old copy.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "vcl/Screen.h"

namespace vkrulers::tools {

// The interface the module at `file` (relative to the platform library's
// folder) gives through its entry point `entryName`, called with `version`.
// Where it cannot be had, raises `refuse(path, why)`: with an empty path when
// the platform library's folder cannot be told, else with why the module at
// `path` "cannot be loaded (...)" or "is not the one this PROGRAM was built
// with". Each use keeps its own module: call it from one place.
template <class Interface, class Version, class Refuse>
Interface& HelperModule(const char* file, const char* entryName, Version version,
                        const std::string& program, Refuse refuse) {
  static Interface* loaded = nullptr;
  if (loaded) return *loaded;
  Dl_info info{};
  vcl::TScreen& (*inPlatform)() = &vcl::Screen;
  if (dladdr(reinterpret_cast<void*>(inPlatform), &info) == 0 || info.dli_fname == nullptr) {
    throw refuse(std::filesystem::path(), std::string());
  }
  const std::filesystem::path path = std::filesystem::path(info.dli_fname).parent_path() / file;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* error = ::dlerror();
    throw refuse(path,
                 std::string("cannot be loaded (") + (error ? error : "no reason given") + ")");
  }
  using TEntry = Interface* (*)(Version);
  const auto entry = reinterpret_cast<TEntry>(::dlsym(module, entryName));
  Interface* made = entry ? entry(version) : nullptr;
  if (!made) {
    ::dlclose(module);
    throw refuse(path, "is not the one this " + program + " was built with");
  }
  loaded = made;
  return *loaded;
}

}  // namespace vkrulers::tools
