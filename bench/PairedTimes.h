// What the widget benchmarks share: the two sides of a pair timed frame by
// frame in one loop, reported as their medians and their ratio, and a
// reporter that keeps each case's median and the pairs' ratios for the
// targets' verdict.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vkrulers_bench {

using TClock = std::chrono::steady_clock;

inline double Micros(TClock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The pair's counters: each side's median time and the first's over the second's.
inline void Report(benchmark::State& state, const std::vector<double>& first,
                   const std::vector<double>& second) {
  const double a = Median(first), b = Median(second);
  state.counters["first_us"] = a;
  state.counters["second_us"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0;
}

// Keeps the median time of each case, and the pairs' ratios.
class TMedians : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  std::map<std::string, std::vector<double>> Ratios;
  std::vector<std::string> Errors;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) Errors.push_back(run.benchmark_name() + ": " + run.error_message);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        Times[run.run_name.function_name] = run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Iteration && !Times.count(run.run_name.function_name))
        Times[run.run_name.function_name] = run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          run.counters.count("ratio"))
        Ratios[run.run_name.function_name].push_back(run.counters.at("ratio").value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace vkrulers_bench
