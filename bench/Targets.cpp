#include "Targets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>

#include "Benchmarks.h"
#include "RulerCases.h"

namespace vkbench {
namespace {

// One line of the table: a value and the limit it must not exceed.
struct TLine {
  std::string What;
  std::string Case;
  std::optional<double> Value;
  std::optional<double> Limit;
  std::string ValueText, LimitText;
};

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

const TMeasurement* Find(const std::map<std::string, TMeasurement>& m, const std::string& name) {
  const auto it = m.find(name);
  if (it == m.end() || !it->second.Measured()) return nullptr;
  return &it->second;
}

TLine TimeRatio(const std::map<std::string, TMeasurement>& m, std::string what,
                std::string caseName, const std::string& numerator, const std::string& denominator,
                double limit) {
  TLine line{std::move(what), std::move(caseName), {}, limit, "n/a", Format("%.2f", limit)};
  const TMeasurement* a = Find(m, numerator);
  const TMeasurement* b = Find(m, denominator);
  if (a && b && b->Seconds() > 0) {
    line.Value = a->Seconds() / b->Seconds();
    line.ValueText = Format("%.3f", *line.Value);
  }
  return line;
}

TLine AllocationsAgainstLabels(const std::map<std::string, TMeasurement>& m, std::string what,
                               std::string caseName, const std::string& name) {
  TLine line{std::move(what), std::move(caseName), {}, {}, "n/a", "n/a"};
  const TMeasurement* r = Find(m, name);
  if (!r) return line;
  const auto allocs = r->Counters.find(kAllocationsCounter);
  const auto labels = r->Counters.find(kLabelsCounter);
  if (allocs == r->Counters.end() || labels == r->Counters.end()) return line;
  line.Value = allocs->second;
  line.Limit = labels->second;
  line.ValueText = Format("%.1f", allocs->second);
  line.LimitText = Format("%.0f labels", labels->second);
  return line;
}

std::vector<TLine> Lines(const std::map<std::string, TMeasurement>& m) {
  std::vector<TLine> lines;
  for (const TRulerCase& c : RulerCases()) {
    const std::string name(c.Name);
    lines.push_back(TimeRatio(m, "Cairo pass / its floor", name, BenchmarkName(kCairoPath, name),
                              BenchmarkName(kFloorPath, name), 1.2));
  }
  for (const TRulerCase& c : RulerCases()) {
    const std::string name(c.Name);
    lines.push_back(TimeRatio(m, "recording pass / Cairo pass", name,
                              BenchmarkName(kRecordingPath, name), BenchmarkName(kCairoPath, name),
                              0.1));
  }
  for (std::string_view path : {kRecordingPath, kCairoPath}) {
    lines.push_back(TimeRatio(m, std::string(path) + ": XMin 1e12 / XMin 0", "XMin1e12",
                              BenchmarkName(path, "XMin1e12"), BenchmarkName(path, "XMin0"), 1.1));
  }
  for (std::string_view path : {kRecordingPath, kCairoPath}) {
    lines.push_back(TimeRatio(m, std::string(path) + ": capped worst / default", "TickCapWorst",
                              BenchmarkName(path, "TickCapWorst"), BenchmarkName(path, "HDefault"),
                              50));
  }
  for (std::string_view path : {kRecordingPath, kCairoPath}) {
    for (std::string_view name : {"HDefault", "VDefault"}) {
      lines.push_back(AllocationsAgainstLabels(m, std::string(path) + ": allocations per pass",
                                               std::string(name), BenchmarkName(path, name)));
    }
  }
  return lines;
}

}  // namespace

double TMeasurement::Seconds() const {
  if (MedianSeconds) return *MedianSeconds;
  if (SecondsPerIteration.empty()) return 0;
  std::vector<double> sorted = SecondsPerIteration;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

TKeepingReporter::TKeepingReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void TKeepingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    TMeasurement& m = FMeasurements[run.run_name.function_name];
    if (run.error_occurred) {
      m.Error = run.error_message;
      continue;
    }
    const double seconds =
        run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Iteration) {
      m.SecondsPerIteration.push_back(seconds);
    } else if (run.aggregate_name == "median") {
      m.MedianSeconds = seconds;
    } else {
      continue;
    }
    // The counters of the last repetition, or the medians when only aggregates come.
    if (run.run_type == Run::RT_Iteration || m.SecondsPerIteration.empty()) {
      m.Counters.clear();
      for (const auto& [name, counter] : run.counters) m.Counters[name] = counter.value;
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

TVerdict ReportTargets(const std::map<std::string, TMeasurement>& measurements, std::ostream& out,
                       bool markdown) {
  const std::vector<TLine> lines = Lines(measurements);
  bool missed = false, unmeasured = false;
  if (markdown) {
    out << "| target | case | measured | limit | |\n| --- | --- | ---: | ---: | --- |\n";
  } else {
    out << "\nTargets (median CPU time per pass over the repetitions of this run)\n";
    char header[160];
    std::snprintf(header, sizeof header, "%-40s %-16s %10s %14s  %s\n", "target", "case",
                  "measured", "limit", "result");
    out << header;
  }
  for (const TLine& line : lines) {
    const char* result = "n/a";
    if (line.Value && line.Limit) {
      const bool met = *line.Value <= *line.Limit;
      missed = missed || !met;
      result = met ? "met" : "MISSED";
    } else {
      unmeasured = true;
    }
    if (markdown) {
      out << "| " << line.What << " | " << line.Case << " | " << line.ValueText << " | ≤ "
          << line.LimitText << " | " << result << " |\n";
    } else {
      char row[200];
      std::snprintf(row, sizeof row, "%-40s %-16s %10s %14s  %s\n", line.What.c_str(),
                    line.Case.c_str(), line.ValueText.c_str(), ("<= " + line.LimitText).c_str(),
                    result);
      out << row;
    }
  }
  if (missed) return TVerdict::Missed;
  return unmeasured ? TVerdict::Unmeasured : TVerdict::Met;
}

}  // namespace vkbench
