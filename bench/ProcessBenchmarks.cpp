// Whole processes, started and waited for as a user's shell does, the two
// sides of a pair timed in turn in one loop: `vkruler render` of the demo form
// against one new ruler, and one new ruler rendered by the vkruler built beside
// this benchmark against the same render by a vkruler built without CUPS.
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

std::string WithoutCupsPath;

// `vkruler render` of one new ruler into `png`.
std::vector<std::string> RenderOne(const std::filesystem::path& vkruler,
                                   const std::filesystem::path& png) {
  return {vkruler.string(), "render", "--new", "THRuler", "-o", png.string()};
}

// Runs `a` and `b` in turn, each process timed from its start to its exit.
void PairedProcesses(benchmark::State& state, const std::vector<std::string>& a,
                     const std::vector<std::string>& b) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> timesA, timesB;
  bool ok = true;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    ok = Run(a) && ok;
    const Clock::time_point t1 = Clock::now();
    ok = Run(b) && ok;
    const Clock::time_point t2 = Clock::now();
    timesA.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    timesB.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  if (!ok) {
    state.SkipWithError((a.front() + " render or " + b.front() + " render failed").c_str());
    return;
  }
  const double medianA = Median(timesA), medianB = Median(timesB);
  state.counters[kFirstSideCounter] = medianA;
  state.counters[kSecondSideCounter] = medianB;
  if (medianB > 0) state.counters[kRatioCounter] = medianA / medianB;
}

// The scratch directory of one benchmark, removed when it ends.
class TScratch {
 public:
  TScratch() : FPath(MakeScratchDirectory()) {}
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

void DemoAgainstOneRuler(benchmark::State& state) {
  const std::filesystem::path vkruler = Vkruler();
  if (vkruler.empty()) {
    state.SkipWithError("no vkruler beside the benchmark: build the vkruler target");
    return;
  }
  const TScratch scratch;
  PairedProcesses(state, {vkruler.string(), "render", "-o", (scratch.Path() / "demo.png").string()},
                  RenderOne(vkruler, scratch.Path() / "one.png"));
}

void OneRulerAgainstBuildWithoutCups(benchmark::State& state) {
  const std::filesystem::path vkruler = Vkruler();
  if (vkruler.empty()) {
    state.SkipWithError("no vkruler beside the benchmark: build the vkruler target");
    return;
  }
  if (WithoutCupsPath.empty()) {
    state.SkipWithError(
        "no vkruler built without CUPS: pass --vkbench_vkruler_without_cups=PATH "
        "(scripts/bench.sh builds one)");
    return;
  }
  std::error_code error;
  if (!std::filesystem::exists(WithoutCupsPath, error)) {
    state.SkipWithError(("no vkruler built without CUPS at " + WithoutCupsPath).c_str());
    return;
  }
  const TScratch scratch;
  PairedProcesses(state, RenderOne(vkruler, scratch.Path() / "one.png"),
                  RenderOne(WithoutCupsPath, scratch.Path() / "without-cups.png"));
}

}  // namespace

void RegisterProcessBenchmarks(std::string vkrulerWithoutCups) {
  WithoutCupsPath = std::move(vkrulerWithoutCups);
  Register(kProcessPair, DemoAgainstOneRuler)->UseRealTime()->MinTime(2.0);
  Register(kProcessCupsPair, OneRulerAgainstBuildWithoutCups)->UseRealTime()->MinTime(2.0);
}

}  // namespace vkbench
