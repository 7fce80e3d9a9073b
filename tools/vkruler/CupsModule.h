// vkruler's printing to CUPS destinations lives in a module of its own,
// vkruler-cups.so, which the command loads only for `print --printer` and
// `printers`: every other command runs without the CUPS libraries. The module
// lies in the folder vkrulers/ beside the platform library, in the build tree
// as where it is installed. Both sides are built together from one tree, so
// they share C++ types; the version below guards against a stray old copy.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Printer.h"

namespace vkruler {

// The printer a page goes to, read before anything is drawn.
struct TPrintTarget {
  vcl::TPrinterCaps Caps;
  std::string PaperName;
  std::unique_ptr<vcl::TPrintBackend> Backend;
  // The resolution it prints at, and the others it offers (none for a file).
  std::pair<int, int> Resolution;
  std::vector<std::pair<int, int>> Resolutions;
  // The destination's own name (the default one's too); empty for a file.
  std::string Destination;
  // The correction the page is drawn with, across and down, when it has one.
  std::optional<std::pair<double, double>> Correction;
  // Names the job before it starts; empty for a printer whose jobs have no name.
  std::function<void(const std::string&)> SetJobName;
  // Says where the page went, once it has.
  std::function<void(std::ostream&)> Sent;
};

// What `print --printer` asks of a destination, each argument read already.
struct TCupsRequest {
  std::string Destination;  // empty: the default destination
  std::string Media;        // empty: the destination's default
  // --dpi, across and down; empty: the destination's own.
  std::optional<std::pair<int, int>> Dpi;
  int Copies = 1;  // checked against what the destination takes
  // The correction of the printer's scale, across and down, for the
  // destination (by its own name) at the resolution it prints at; none for
  // none. Not asked when empty.
  std::function<std::optional<std::pair<double, double>>(const std::string& destination,
                                                         std::pair<int, int> dpi)>
      Correction;
};

class TCupsCommands {
 public:
  virtual ~TCupsCommands() = default;
  // The destination's printer for the request. Raises EBadArgument for a
  // setting the destination does not take, vcl::EPrinter when it cannot be used.
  virtual TPrintTarget Target(const TCupsRequest& request) = 0;
  // `vkruler printers`: the destinations as a table or as JSON.
  virtual void ListPrinters(bool json, std::ostream& out) = 0;
};

// The module's interface version; the module refuses any other.
inline constexpr unsigned kCupsModuleVersion = 1;
// The name of the module's one entry point, of type TCupsModuleEntry.
inline constexpr const char* kCupsModuleEntry = "vkruler_cups_commands";
using TCupsModuleEntry = TCupsCommands* (*)(unsigned version);

// The module, loaded on first use and kept for the process. Raises
// std::runtime_error saying that the command cannot `what` (such as "list
// destinations") and why: a command built without CUPS, or a module that is
// missing or cannot be loaded.
TCupsCommands& CupsCommands(std::string_view what);

}  // namespace vkruler
