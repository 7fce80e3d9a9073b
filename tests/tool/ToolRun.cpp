#include "ToolRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vkruler::test {
namespace {

std::filesystem::path ScratchFile(const std::string& what) {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("vkruler-tool-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
          "-" + what);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TToolResult RunTool(const std::vector<std::string>& args, const std::string& input) {
  const auto in = ScratchFile("in"), out = ScratchFile("out"), err = ScratchFile("err");
  WriteFile(in, input);
  std::vector<std::string> argv{VKRULER_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  TToolResult result;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << VKRULER_EXE;
    return result;
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
  }
  if (WIFEXITED(wstatus)) result.Status = WEXITSTATUS(wstatus);
  result.Out = ReadFile(out);
  result.Err = ReadFile(err);
  for (const auto& f : {in, out, err}) std::filesystem::remove(f);
  return result;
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
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<nlohmann::ordered_json> Records(const std::string& text) {
  std::vector<nlohmann::ordered_json> records;
  for (const std::string& line : Lines(text)) {
    try {
      records.push_back(nlohmann::ordered_json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << "not JSON: " << line << " (" << e.what() << ")";
    }
  }
  return records;
}

}  // namespace vkruler::test
