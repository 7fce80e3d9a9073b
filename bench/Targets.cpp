#include "Targets.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>

#include "Benchmarks.h"
#include "RulerCases.h"

namespace vkbench {
namespace {

// One line of the table: a value and the limit it must not exceed; a line
// without a limit only informs.
struct TLine {
  std::string What;
  std::string Case;
  std::optional<double> Value;
  std::optional<double> Limit;
  std::string ValueText, LimitText;
  bool Reference = false;  // shown to explain another line, held to nothing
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

// The CPU time of `numerator` over that of `denominator`, if both were measured.
std::optional<double> Ratio(const std::map<std::string, TMeasurement>& m,
                            const std::string& numerator, const std::string& denominator) {
  const TMeasurement* a = Find(m, numerator);
  const TMeasurement* b = Find(m, denominator);
  if (!a || !b || !(b->Seconds() > 0)) return std::nullopt;
  return a->Seconds() / b->Seconds();
}

// The ratio a pair measured, or else the ratio of the two benchmarks it pairs.
std::optional<double> PairRatio(const std::map<std::string, TMeasurement>& m,
                                const std::string& pair, const std::string& numerator,
                                const std::string& denominator) {
  if (const TMeasurement* p = Find(m, pair)) {
    if (const auto it = p->Counters.find(kRatioCounter); it != p->Counters.end()) return it->second;
  }
  return Ratio(m, numerator, denominator);
}

TLine RatioLine(std::string what, std::string caseName, std::optional<double> value,
                std::optional<double> limit) {
  TLine line{std::move(what), std::move(caseName), value, limit, "n/a", "-", !limit};
  if (value) line.ValueText = Format("%.3f", *value);
  if (limit) line.LimitText = Format("%.2f", *limit);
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
  const auto name = [](std::string_view path, std::string_view caseName) {
    return BenchmarkName(path, caseName);
  };
  std::vector<TLine> lines;
  // A ruler wider than any surface is seen through a window: its pass works
  // out every tick of the ruler, its floor draws what the window shows, and
  // the recording pass records what the window does not show. The two ratios
  // of a pass and its drawing hold for the rulers seen whole.
  const auto whole = [](const TRulerCase& c) { return c.ViewWidth == 0; };
  // The floor is the least drawing of the same picture: a long ruler's pass
  // is held below it, a short one's to it. The replay of the pass's own
  // drawing is shown beside it.
  for (std::span<const TRulerCase> cases : {RulerCases(), PlacementCases()}) {
    for (const TRulerCase& c : cases) {
      lines.push_back(RatioLine("Cairo pass / its floor", std::string(c.Name),
                                PairRatio(m, PairName(kCairoPath, kFloorPath, c.Name),
                                          name(kCairoPath, c.Name), name(kFloorPath, c.Name)),
                                whole(c) ? std::optional<double>{c.FloorLimit} : std::nullopt));
    }
  }
  for (const TRulerCase& c : RulerCases()) {
    lines.push_back(RatioLine("Cairo pass / its replay", std::string(c.Name),
                              PairRatio(m, PairName(kCairoPath, kReplayPath, c.Name),
                                        name(kCairoPath, c.Name), name(kReplayPath, c.Name)),
                              std::nullopt));
  }
  for (const TRulerCase& c : RulerCases()) {
    lines.push_back(RatioLine("recording pass / Cairo pass", std::string(c.Name),
                              Ratio(m, name(kRecordingPath, c.Name), name(kCairoPath, c.Name)),
                              whole(c) ? std::optional<double>{0.1} : std::nullopt));
  }
  // Far from zero the ruler does the same work; its labels are longer. The
  // recording pass shows the ruler's own work. On Cairo, drawing 13 digits
  // costs more than drawing 2 whatever draws them, so the Cairo pass is held
  // to the ratio of the least drawing of the same pixels: the glyph floor,
  // whose glyphs are shaped beforehand and shown by the fewest calls that
  // give those pixels (one call for the labels at 0, which touch no other;
  // one a label at 1e12, where each runs under the next). The Pango-layout
  // floor's ratio, one layout a label in both cases, is shown beside it.
  const auto far = [&](std::string_view path) {
    return Ratio(m, name(path, "XMin1e12"), name(path, "XMin0"));
  };
  const auto over = [&](std::string_view floor) -> std::optional<double> {
    if (!far(kCairoPath) || !far(floor)) return std::nullopt;
    return *far(kCairoPath) / *far(floor);
  };
  lines.push_back(
      RatioLine("recording: XMin 1e12 / XMin 0", "XMin1e12",
                PairRatio(m, PairName(kRecordingPath, kRecordingPath, "XMin1e12-XMin0"),
                          name(kRecordingPath, "XMin1e12"), name(kRecordingPath, "XMin0")),
                1.1));
  for (std::string_view caseName : {"XMin0", "XMin1e12"}) {
    lines.push_back(
        RatioLine("Cairo pass / its glyph floor", std::string(caseName),
                  PairRatio(m, PairName(kCairoPath, kGlyphFloorPath, caseName),
                            name(kCairoPath, caseName), name(kGlyphFloorPath, caseName)),
                  std::nullopt));
  }
  lines.push_back(
      RatioLine("glyph floor: XMin 1e12 / XMin 0", "XMin1e12", far(kGlyphFloorPath), {}));
  lines.push_back(
      RatioLine("Cairo: the same, over the glyph floor's", "XMin1e12", over(kGlyphFloorPath), 1.1));
  lines.push_back(RatioLine("layout floor: XMin 1e12 / XMin 0", "XMin1e12", far(kFloorPath), {}));
  lines.push_back(RatioLine("Cairo: the same, over the layout floor's", "XMin1e12",
                            over(kFloorPath), std::nullopt));
  // The cap's worst cases: the tiniest step on the widest ruler, and a custom
  // scale with as many ticks as the cap lets it draw. A length scale at its
  // own cap draws a true length of 4096 ticks, and is shown beside them.
  for (std::string_view caseName : {"TickCapWorst", "CustomAtCap", "LengthAtCap"}) {
    for (std::string_view path : {kRecordingPath, kCairoPath, kFloorPath}) {
      const bool reference = path == kFloorPath || caseName == std::string_view("LengthAtCap");
      lines.push_back(RatioLine(std::string(path) + ": capped worst / default",
                                std::string(caseName),
                                Ratio(m, name(path, caseName), name(path, "HDefault")),
                                reference ? std::optional<double>{} : 50.0));
    }
  }
  // Whole processes: the demo form (11 rulers) rendered against one ruler, and
  // one ruler against a vkruler built without the CUPS printer.
  const auto processRatio = [&](const char* pair) -> std::optional<double> {
    if (const TMeasurement* p = Find(m, pair)) {
      if (const auto it = p->Counters.find(kRatioCounter); it != p->Counters.end())
        return it->second;
    }
    return std::nullopt;
  };
  lines.push_back(RatioLine("vkruler render: demo form / one ruler", "process",
                            processRatio(kProcessPair), 1.5));
  lines.push_back(RatioLine("vkruler render: one ruler / without CUPS", "process",
                            processRatio(kProcessCupsPair), 1.1));
  // Each growth series as the line that fits it best: its slope per unit
  // and where it starts.
  const struct {
    std::string_view Path;
    const char* What;
    const std::array<std::int32_t, 5>* Sizes;
    double Unit;  // of the slope, in the series' sizes
    const char* UnitName;
  } series[] = {
      {kGrowthLengthPath, "growth: Cairo pass with length", &kGrowthLengths, 1000, "1000 px"},
      {kGrowthLabelsPath, "growth: Cairo pass with labels", &kGrowthLabels, 1, "label"},
      {kGrowthReadPath, "growth: form read from text", &kGrowthRulers, 1, "ruler"},
      {kGrowthRenderPath, "growth: form rendered to PNG", &kGrowthRulers, 1, "ruler"},
  };
  for (const auto& line : series) {
    std::vector<std::pair<double, double>> points;
    for (std::int32_t size : *line.Sizes) {
      if (const TMeasurement* t = Find(m, GrowthName(line.Path, size)))
        points.emplace_back(size, t->Seconds() * 1e6);
    }
    TLine fitted{line.What, "", {}, {}, "n/a", "-", true};
    if (points.size() >= 2) {
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (const auto& [x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
      }
      const double n = static_cast<double>(points.size());
      const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
      const double start = (sy - slope * sx) / n;
      fitted.Value = slope * line.Unit;
      char text[96];
      std::snprintf(text, sizeof text, "%.3g us/%s + %.3g us", slope * line.Unit, line.UnitName,
                    start);
      fitted.ValueText = text;
      fitted.Case =
          std::to_string(points.front().first > 0 ? static_cast<long>(points.front().first) : 0) +
          ".." + std::to_string(static_cast<long>(points.back().first));
    }
    lines.push_back(fitted);
  }
  for (std::string_view path : {kRecordingPath, kCairoPath}) {
    for (std::string_view caseName : {"HDefault", "VDefault"}) {
      lines.push_back(AllocationsAgainstLabels(m, std::string(path) + ": allocations per pass",
                                               std::string(caseName), name(path, caseName)));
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
    out << "\nTargets: ratios of median times per pass in this run; the Cairo/floor and the\n"
           "recording XMin ratios from pairs timed pass by pass in one loop\n";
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
    } else if (line.Reference) {
      result = "for reference";
    } else {
      unmeasured = true;
    }
    const std::string limit = line.Reference ? "-" : "<= " + line.LimitText;
    if (markdown) {
      out << "| " << line.What << " | " << line.Case << " | " << line.ValueText << " | "
          << (line.Reference ? "-" : "≤ " + line.LimitText) << " | " << result << " |\n";
    } else {
      char row[200];
      std::snprintf(row, sizeof row, "%-40s %-16s %10s %14s  %s\n", line.What.c_str(),
                    line.Case.c_str(), line.ValueText.c_str(), limit.c_str(), result);
      out << row;
    }
  }
  if (missed) return TVerdict::Missed;
  return unmeasured ? TVerdict::Unmeasured : TVerdict::Met;
}

}  // namespace vkbench
