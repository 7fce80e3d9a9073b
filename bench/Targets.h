// The suite's targets: ratios of the benchmarks of one run, checked against
// their limits and printed as a table.
#pragma once

#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vkbench {

// What one benchmark measured: CPU time per iteration of each repetition (or
// only their median, when the run reports aggregates alone), and its counters.
struct TMeasurement {
  std::vector<double> SecondsPerIteration;
  std::optional<double> MedianSeconds;
  std::map<std::string, double> Counters;
  std::string Error;
  bool Measured() const { return Error.empty() && (MedianSeconds || !SecondsPerIteration.empty()); }
  // The median CPU time per iteration.
  double Seconds() const;
};

// A console reporter that also keeps every measurement by benchmark name.
class TKeepingReporter : public benchmark::ConsoleReporter {
 public:
  // In colour only on a terminal.
  TKeepingReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, TMeasurement>& Measurements() const { return FMeasurements; }

 private:
  std::map<std::string, TMeasurement> FMeasurements;
};

// How the targets came out.
enum class TVerdict { Met, Missed, Unmeasured };

// Prints the table of targets (Markdown when `markdown`) and returns the
// verdict over all of them: Missed when any is missed, Unmeasured when none is
// missed but some could not be worked out (a benchmark filtered out or failed).
TVerdict ReportTargets(const std::map<std::string, TMeasurement>& measurements, std::ostream& out,
                       bool markdown);

}  // namespace vkbench
