// Running a program from a test: its standard input from a text, its standard
// output and error collected, its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct TProcessResult {
  int Status = -1;  // exit status, or -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// Runs `program` (looked up on PATH unless it names a file) with `args` and
// `input` on its standard input; a program that cannot be started fails the test.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "");

// Starts argv[0] (a file) with `argv`, its output and errors going nowhere,
// and returns its process id for the test to signal and wait for; -1 when it
// cannot be started.
int StartQuietly(const std::vector<std::string>& argv);

std::string ReadFile(const std::filesystem::path& path);
// Writes `text` to `path`; a failure fails the test.
void WriteFile(const std::filesystem::path& path, const std::string& text);

}  // namespace testsupport
