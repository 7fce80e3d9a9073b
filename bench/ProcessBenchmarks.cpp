// Whole processes: `vkruler render` of one new ruler and of the demo form,
// started and waited for as a user's shell does, timed in turn in one loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Benchmarks.h"
#include "CairoRig.h"

extern char** environ;

namespace vkbench {
namespace {

// The vkruler built beside this benchmark, or empty.
std::filesystem::path Vkruler() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path vkruler = self.parent_path() / "vkruler";
  return std::filesystem::exists(vkruler, error) ? vkruler : std::filesystem::path{};
}

// Runs `args` to its end, its output dropped; false when it could not be
// started or did not exit with 0.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The demo form and one new ruler rendered in turn, each process timed from
// its start to its exit.
void DemoAgainstOneRuler(benchmark::State& state) {
  const std::filesystem::path vkruler = Vkruler();
  if (vkruler.empty()) {
    state.SkipWithError("no vkruler beside the benchmark: build the vkruler target");
    return;
  }
  const std::filesystem::path scratch = MakeScratchDirectory();
  const std::vector<std::string> demo{vkruler.string(), "render", "-o",
                                      (scratch / "demo.png").string()};
  const std::vector<std::string> one{vkruler.string(), "render", "--new",
                                     "THRuler",        "-o",     (scratch / "one.png").string()};
  using Clock = std::chrono::steady_clock;
  std::vector<double> demoTimes, oneTimes;
  bool ok = true;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    ok = Run(demo) && ok;
    const Clock::time_point t1 = Clock::now();
    ok = Run(one) && ok;
    const Clock::time_point t2 = Clock::now();
    demoTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    oneTimes.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  if (!ok) {
    state.SkipWithError("vkruler render failed");
    return;
  }
  const double a = Median(demoTimes), b = Median(oneTimes);
  state.counters[kFirstSideCounter] = a;
  state.counters[kSecondSideCounter] = b;
  if (b > 0) state.counters[kRatioCounter] = a / b;
}

}  // namespace

void RegisterProcessBenchmarks() {
  Register(kProcessPair, DemoAgainstOneRuler)->UseRealTime()->MinTime(2.0);
}

}  // namespace vkbench
