/*
 * Runs the vkruler command for the tests and takes its output apart. RunTrace puts its script into
 * a scratch file and goes through RunTool, which leaves the work to RunProcess; Records builds on
 * Lines.
 */
#include "ToolRun.h"

#include "support/ProcessRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace vkruler::test {
namespace {

std::filesystem::path ScratchFile(const std::string& what) {
  // The process id keeps test programs running side by side apart, and the counter keeps the files
  // of one process apart.
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("vkruler-tool-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
          "-" + what);
}

using testsupport::WriteFile;

}  // namespace

TToolResult RunTool(const std::vector<std::string>& args, const std::string& input) {
  const testsupport::TProcessResult run = testsupport::RunProcess(VKRULER_EXE, args, input);
  return {run.Status, run.Out, run.Err};
}

TToolResult RunTrace(const std::string& script) {
  const auto file = ScratchFile("script.trace");
  WriteFile(file, script);
  TToolResult result = RunTool({"trace", file.string()});
  std::filesystem::remove(file);
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line: "a\n" gives one line, while an empty line in the middle is
  // kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<nlohmann::ordered_json> Records(const std::string& text) {
  std::vector<nlohmann::ordered_json> records;
  for (const std::string& line : Lines(text)) {
    try {
      records.push_back(nlohmann::ordered_json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      // The bad line is left out and reading goes on, so the result can be shorter than the text.
      ADD_FAILURE() << "not JSON: " << line << " (" << e.what() << ")";
    }
  }
  return records;
}

}  // namespace vkruler::test
