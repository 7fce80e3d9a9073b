// The subcommands of `vkruler`. Each file adds one to the application; a
// subcommand that fails reports its exit status by throwing CLI::RuntimeError.
#pragma once

#include <CLI/CLI.hpp>

namespace vkruler {

// `vkruler trace SCRIPT`: runs a script of ruler commands and writes every
// drawing operation as JSON Lines.
void AddTraceCommand(CLI::App& app);

}  // namespace vkruler
