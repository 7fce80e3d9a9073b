// The subcommands of `vkruler`. Each file adds one to the application; a
// subcommand that fails reports its exit status by throwing CLI::RuntimeError.
#pragma once

#include <CLI/CLI.hpp>

namespace vkruler {

// `vkruler trace SCRIPT`: runs a script of ruler commands and writes every
// drawing operation as JSON Lines.
void AddTraceCommand(CLI::App& app);

// `vkruler palette [PACKAGE] [--export-bitmaps DIR]`: loads a package, prints
// the component palette and the package's information, and unloads it.
void AddPaletteCommand(CLI::App& app);

}  // namespace vkruler
