// The subcommands of `vkruler`. Each file adds one to the application; a
// subcommand that fails reports its exit status by throwing CLI::RuntimeError.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace vkruler {

// `vkruler trace SCRIPT`: runs a script of ruler commands and writes every
// drawing operation as JSON Lines.
void AddTraceCommand(CLI::App& app);
// `vkruler render [FORM] -o OUT.png|OUT.svg`: a form, the demo or one ruler as a picture.
void AddRenderCommand(CLI::App& app);
// `vkruler print [FORM] -o OUT.pdf`: every ruler of a form printed on one PDF page.
void AddPrintCommand(CLI::App& app);
// Why `argv` holds a print option with an empty value that the command line
// cannot tell from none (--printer=), or nothing.
std::optional<std::string> EmptyPrintValue(int argc, const char* const* argv);
// `vkruler calibrate (--printer [NAME] | -o OUT.pdf) [--measured-x LEN] [--measured-y LEN]`:
// a sheet to measure a printer's scale with, or the correction its bars give.
void AddCalibrateCommand(CLI::App& app);
// `vkruler printers [--json]`: the CUPS destinations and what each takes.
void AddPrintersCommand(CLI::App& app);
// `vkruler demo-form -o FILE`: the demo as a form file.
void AddDemoFormCommand(CLI::App& app);

// `vkruler palette [PACKAGE] [--export-bitmaps DIR]`: loads a package, prints
// the component palette and the package's information, and unloads it.
void AddPaletteCommand(CLI::App& app);

}  // namespace vkruler
