// `vkruler printers`: the CUPS destinations, with what each takes, as a table
// or as JSON.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CommandSupport.h"
#include "Commands.h"
#include "CupsModule.h"

namespace vkruler {
namespace {

void ListPrinters(bool json) {
  // The whole list first, so that a scheduler failing half-way writes nothing.
  std::ostringstream list;
  CupsCommands("list destinations").ListPrinters(json, list);
  // A list that did not reach its reader is a failure, as a file not written is.
  errno = 0;
  std::cout << list.str() << std::flush;
  if (!std::cout) {
    const int error = errno;
    throw std::runtime_error(std::string("cannot write the list to standard output") +
                             (error ? std::string(": ") + std::strerror(error) : std::string()));
  }
}

}  // namespace

void AddPrintersCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "printers", "List the CUPS destinations with their state, media, resolutions and margins");
  // The flag is parsed after this function has returned, so its target lives on the heap, and the
  // copy of the pointer held by the callback keeps it alive.
  auto json = std::make_shared<bool>(false);
  command->add_flag("--json", *json,
                    "Write the list as JSON, with every media of each destination");
  command->footer(
      "The margins are those of each destination's default media; --json lists every media\n"
      "with its own. The scheduler is the one CUPS_SERVER or the CUPS client settings name.\n"
      "Exit status: 0 when listed; 1 when no scheduler answers.");
  command->callback([json] { RunCommand("printers", [&] { ListPrinters(*json); }); });
}

}  // namespace vkruler
