// vkrulers_bench: the benchmark suite. Takes Google Benchmark's flags, plus
// --vkbench_markdown=FILE to write the table of targets as Markdown too and
// --vkbench_vkruler_without_cups=PATH, a vkruler built without the CUPS
// printer, to time one ruler's render against.
// Exits 0 when every target is met, 1 when one is missed, 2 when the run
// could not work them all out or its arguments are wrong.
#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Targets.h"
#include "vcl/AtomicFile.h"
#include "vcl/Screen.h"
#include "vkrulers/RulerClasses.h"

int main(int argc, char** argv) {
  constexpr std::string_view kMarkdownFlag = "--vkbench_markdown=";
  constexpr std::string_view kWithoutCupsFlag = "--vkbench_vkruler_without_cups=";
  std::string markdownPath, withoutCups;
  bool listing = false;  // --benchmark_list_tests: names only, no targets
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true" ||
        arg == "--benchmark_list_tests=1")
      listing = true;
    if (i > 0 && arg.starts_with(kMarkdownFlag)) {
      markdownPath = std::string(arg.substr(kMarkdownFlag.size()));
      if (markdownPath.empty()) {
        std::cerr << "vkrulers_bench: " << kMarkdownFlag << " needs a file name\n";
        return 2;
      }
    } else if (i > 0 && arg.starts_with(kWithoutCupsFlag)) {
      withoutCups = std::string(arg.substr(kWithoutCupsFlag.size()));
      if (withoutCups.empty()) {
        std::cerr << "vkrulers_bench: " << kWithoutCupsFlag << " needs a file name\n";
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  if (!markdownPath.empty()) {
    // Refused before the run rather than after it.
    const std::filesystem::path parent =
        std::filesystem::absolute(std::filesystem::path(markdownPath)).parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(parent, error)) {
      std::cerr << "vkrulers_bench: cannot write " << markdownPath << ": no directory "
                << parent.string() << "\n";
      return 2;
    }
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  // Every case assumes the application's screen as it starts: 1920 pixels at
  // 96 pixels per inch.
  vkrulers::RegisterRulerClasses();
  vkbench::RegisterPaintBenchmarks();
  vkbench::RegisterFormBenchmarks();
  vkbench::RegisterGrowthBenchmarks();
  vkbench::RegisterProcessBenchmarks(withoutCups);

  vkbench::TKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (listing) return 0;

  const vkbench::TVerdict verdict =
      vkbench::ReportTargets(reporter.Measurements(), std::cout, false);
  if (!markdownPath.empty()) {
    std::ostringstream markdown;
    vkbench::ReportTargets(reporter.Measurements(), markdown, true);
    try {
      vcl::WriteFileAtomically(markdownPath, markdown.str());
    } catch (const std::exception& e) {
      std::cerr << "vkrulers_bench: " << e.what() << "\n";
      return 2;
    }
  }
  switch (verdict) {
    case vkbench::TVerdict::Met:
      return 0;
    case vkbench::TVerdict::Missed:
      return 1;
    case vkbench::TVerdict::Unmeasured:
      return 2;
  }
  return 2;
}
