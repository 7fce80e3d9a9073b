#include "CupsModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "vcl/Screen.h"

namespace vkruler {

#if VKRULER_HAS_CUPS
namespace {

// Beside the platform library, wherever that was loaded from.
std::filesystem::path ModulePath(std::string_view what) {
  Dl_info info{};
  vcl::TScreen& (*inPlatform)() = &vcl::Screen;
  if (dladdr(reinterpret_cast<void*>(inPlatform), &info) == 0 || info.dli_fname == nullptr) {
    throw std::runtime_error("vkruler cannot " + std::string(what) +
                             ": it cannot tell where its libraries lie, so it cannot find its "
                             "CUPS module");
  }
  return std::filesystem::path(info.dli_fname).parent_path() / VKRULER_CUPS_MODULE;
}

}  // namespace

TCupsCommands& CupsCommands(std::string_view what) {
  // Loaded once, never unloaded: its printers may outlive any one call.
  static TCupsCommands* commands = nullptr;
  if (commands) return *commands;
  const std::filesystem::path path = ModulePath(what);
  const auto refuse = [&](const std::string& why) {
    return std::runtime_error("vkruler cannot " + std::string(what) + ": its CUPS module " +
                              path.string() + " " + why);
  };
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* error = ::dlerror();
    throw refuse(std::string("cannot be loaded (") + (error ? error : "no reason given") + ")");
  }
  const auto entry = reinterpret_cast<TCupsModuleEntry>(::dlsym(module, kCupsModuleEntry));
  TCupsCommands* loaded = entry ? entry(kCupsModuleVersion) : nullptr;
  if (!loaded) {
    ::dlclose(module);
    throw refuse("is not the one this vkruler was built with");
  }
  commands = loaded;
  return *commands;
}

#else

TCupsCommands& CupsCommands(std::string_view what) {
  throw std::runtime_error("vkruler is built without CUPS (VKRULERS_BUILD_CUPS=OFF): it cannot " +
                           std::string(what));
}

#endif

}  // namespace vkruler
