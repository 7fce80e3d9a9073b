// Runs the built vkruler command and collects what it wrote.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vkruler::test {

struct TToolResult {
  int Status = -1;  // exit status, or -1 when the command did not exit normally
  std::string Out;
  std::string Err;
};

// Runs VKRULER_EXE with `args`, `input` on its standard input.
TToolResult RunTool(const std::vector<std::string>& args, const std::string& input = "");

// Runs `vkruler trace` on `script`, written to a file.
TToolResult RunTrace(const std::string& script);

// The lines of `text`, each without its newline.
std::vector<std::string> Lines(const std::string& text);

// Each line of `text` parsed as JSON; a line that is not JSON fails the test.
std::vector<nlohmann::ordered_json> Records(const std::string& text);

}  // namespace vkruler::test
