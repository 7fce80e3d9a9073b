// How vkruler and vkdesign answer a command line they cannot take: the
// parser's message and status 2, or status 0 for --help and --version.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace vkrulers::tools {

// The status of a command line that cannot be taken.
inline constexpr int kBadCommandLine = 2;

// Reports `error` from parsing `app`'s command line and returns the exit
// status. A word that no option or argument takes is named first, whatever
// else failed: a requirement it seemed to break (a positional argument it
// filled, an option it left without its value) follows from it.
inline int CommandLineFailure(CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == 0) return app.exit(error);
  const std::vector<std::string> extras = app.remaining(true);
  if (!extras.empty() && dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr) {
    app.exit(CLI::ExtrasError(extras));
  } else {
    app.exit(error);
  }
  return kBadCommandLine;
}

}  // namespace vkrulers::tools
