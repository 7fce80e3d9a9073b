/*
 * Starts other programs with posix_spawn and reads and writes whole files. RunProcess hands over
 * the input and collects both outputs through files in a scratch directory, waits for the child
 * and then reads them back. With files instead of pipes, a large output cannot block the child
 * while the parent waits. StartQuietly returns without waiting, so the caller has to reap the
 * process.
 */
#include "support/ProcessRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testsupport {

// The program must be given as a path, because posix_spawn does not search PATH as the
// posix_spawnp in RunProcess does. A failed start gives -1.
int StartQuietly(const std::vector<std::string>& argv) {
  std::vector<std::string> words = argv;
  std::vector<char*> cargv;
  for (std::string& a : words) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// A file that cannot be opened gives an empty text, just like an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input) {
  TProcessResult result;
  std::string pattern = (std::filesystem::temp_directory_path() / "vkrulers-run-XXXXXX").string();
  // mkdtemp writes the directory's real name over the X characters, so pattern is the path from
  // here on.
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a directory for the output of " << program;
    return result;
  }
  const std::filesystem::path scratch = pattern;
  const std::string in = (scratch / "in").string(), out = (scratch / "out").string(),
                    err = (scratch / "err").string();
  WriteFile(in, input);

  std::vector<std::string> argv{program};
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
  const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int wstatus = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code, and Status keeps its initial value.
    if (WIFEXITED(wstatus)) result.Status = WEXITSTATUS(wstatus);
    result.Out = ReadFile(out);
    result.Err = ReadFile(err);
  } else {
    ADD_FAILURE() << "cannot run " << program;
  }
  std::filesystem::remove_all(scratch);
  return result;
}

}  // namespace testsupport
