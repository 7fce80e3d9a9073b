// Registration of the suite's benchmarks and the names the target report reads.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vkbench {

// Registers `run` under `name`, timed in microseconds. An error it raises
// ends that benchmark with the error's message, and the suite goes on.
template <class Run>
benchmark::internal::Benchmark* Register(const std::string& name, Run run) {
  return benchmark::RegisterBenchmark(name.c_str(),
                                      [run](benchmark::State& state) {
                                        try {
                                          run(state);
                                        } catch (const std::exception& e) {
                                          state.SkipWithError(e.what());
                                        }
                                      })
      ->Unit(benchmark::kMicrosecond);
}

// Benchmark names: "<path>/<case>", the path one of these.
inline constexpr std::string_view kRecordingPath = "Recording";
inline constexpr std::string_view kCairoPath = "Cairo";
// The least drawing of a Cairo pass's picture with cached Pango layouts, the
// replay of its drawing, and the least drawing of its picture with glyphs
// shaped beforehand in the fewest calls of cairo_show_glyphs.
inline constexpr std::string_view kFloorPath = "Floor";
inline constexpr std::string_view kReplayPath = "Replay";
inline constexpr std::string_view kGlyphFloorPath = "GlyphFloor";

inline std::string BenchmarkName(std::string_view path, std::string_view caseName) {
  return std::string(path) + "/" + std::string(caseName);
}

// Pairs, "Pair/<first>-<second>/<case>": a pass of each side in turn, timed
// separately; they report the median time of each side's passes (in
// microseconds) and their ratio as counters.
inline constexpr std::string_view kPairPath = "Pair";
inline std::string PairName(std::string_view first, std::string_view second,
                            std::string_view caseName) {
  return std::string(kPairPath) + "/" + std::string(first) + "-" + std::string(second) + "/" +
         std::string(caseName);
}
inline constexpr const char* kFirstSideCounter = "first_us";
inline constexpr const char* kSecondSideCounter = "second_us";
inline constexpr const char* kRatioCounter = "ratio";

// Counters every paint benchmark reports, per pass.
inline constexpr const char* kAllocationsCounter = "allocs";
inline constexpr const char* kLabelsCounter = "labels";

// Series of how the work grows: "<path>/<n>", the path one of these and n
// the length in pixels, the labels of a pass, or the rulers of a form.
inline constexpr std::string_view kGrowthLengthPath = "Growth/Length";
inline constexpr std::string_view kGrowthLabelsPath = "Growth/Labels";
inline constexpr std::string_view kGrowthReadPath = "Growth/FormRead";
inline constexpr std::string_view kGrowthRenderPath = "Growth/FormRender";
inline constexpr std::array<std::int32_t, 5> kGrowthLengths{200, 1000, 4000, 16000, 32767};
inline constexpr std::array<std::int32_t, 5> kGrowthLabels{5, 10, 25, 50, 100};
inline constexpr std::array<std::int32_t, 5> kGrowthRulers{1, 10, 100, 1000, 10000};
// The form of the ruler series: 1000 default rulers fill it.
inline constexpr std::int32_t kGridWidth = 2000;
inline constexpr std::int32_t kGridHeight = 3300;
inline std::string GrowthName(std::string_view path, std::int32_t n) {
  return std::string(path) + "/" + std::to_string(n);
}

// The paint passes of every ruler case on the recording device and on Cairo, and their floors.
void RegisterPaintBenchmarks();
// Writing and reading a form of 100 rulers, as text and as files.
void RegisterFormBenchmarks();
// The growth series.
void RegisterGrowthBenchmarks();
// Whole `vkruler render` processes: the demo form against one ruler, and one
// ruler against the same render by `vkrulerWithoutCups`, a vkruler built
// without the CUPS printer (none given: that pair reports an error).
inline constexpr const char* kProcessPair = "Pair/Process-RenderDemo-RenderOne";
inline constexpr const char* kProcessCupsPair = "Pair/Process-RenderOne-RenderOneWithoutCups";
void RegisterProcessBenchmarks(std::string vkrulerWithoutCups);

}  // namespace vkbench
