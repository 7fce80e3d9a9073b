// vkruler: the command-line front end of the ruler controls.
#include <exception>
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "vcl/AtomicFile.h"

using vkrulers::tools::kBadCommandLine;

int main(int argc, char** argv) {
  // An interrupted command leaves no temporary file beside its output.
  vcl::RemoveTemporaryFilesOnSignals();
  CLI::App app{"vkruler: render, print, trace and inspect measuring rulers", "vkruler"};
  // At most one, checked here so that an unknown word is named as such;
  // none at all is refused after parsing.
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", "vkruler " VKRULER_VERSION);
  vkruler::AddTraceCommand(app);
  vkruler::AddRenderCommand(app);
  vkruler::AddPrintCommand(app);
  vkruler::AddCalibrateCommand(app);
  vkruler::AddPrintersCommand(app);
  vkruler::AddDemoFormCommand(app);
  vkruler::AddPaletteCommand(app);
  if (const std::optional<std::string> empty = vkruler::EmptyPrintValue(argc, argv)) {
    std::cerr << "vkruler print: " << *empty << '\n';
    return kBadCommandLine;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // A subcommand ran and failed; it has said why.
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    return vkrulers::tools::CommandLineFailure(app, e);
  } catch (const std::exception& e) {
    std::cerr << "vkruler: " << e.what() << '\n';
    return 1;
  }
  if (app.get_subcommands().empty()) {
    std::cerr << "vkruler: a subcommand is required\nRun with --help for more information.\n";
    return kBadCommandLine;
  }
  return 0;
}
