/*
 * Connects the shared helper-module loader to the CUPS module and words its failures; without CUPS
 * the same function only throws, so callers compile unchanged.
 */
#include "CupsModule.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "HelperModule.h"

namespace vkruler {

#if VKRULER_HAS_CUPS

TCupsCommands& CupsCommands(std::string_view what) {
  return vkrulers::tools::HelperModule<TCupsCommands>(
      VKRULER_CUPS_MODULE, kCupsModuleEntry, kCupsModuleVersion, "vkruler",
      [what](const std::filesystem::path& path, const std::string& why) {
        const std::string cannot = "vkruler cannot " + std::string(what) + ": ";
        // An empty path means no location was worked out, so there is none to name and `why` is
        // left out.
        if (path.empty()) {
          return std::runtime_error(
              cannot + "it cannot tell where its libraries lie, so it cannot find its CUPS module");
        }
        return std::runtime_error(cannot + "its CUPS module " + path.string() + " " + why);
      });
}

#else

TCupsCommands& CupsCommands(std::string_view what) {
  // For "send to --printer" the message ends "it cannot send to --printer".
  throw std::runtime_error("vkruler is built without CUPS (VKRULERS_BUILD_CUPS=OFF): it cannot " +
                           std::string(what));
}

#endif

}  // namespace vkruler
