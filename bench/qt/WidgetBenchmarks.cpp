// vkrulers_qt_bench: what a repaint of a Qt ruler widget costs against a
// Cairo pass of its ruler. Runs on a display (scripts/bench-qt.sh starts Xvfb
// and uses the xcb platform; QT_QPA_PLATFORM=offscreen works too). Each case
// is a VkHRuler 1920 pixels long in the package's look (classic), 0 to 1000
// in its own units, in a window:
// - Qt/CairoPass: the hosted ruler's Paint on the widget's own Cairo image.
// - Qt/ImageUpload: the whole image drawn into the window (a repaint of the
//   widget with nothing changed, flushed to the screen).
// - Qt/PropertyRepaint: xMax set (its setter's pass) and the widget repainted.
// - Pair/MarkerRepaint-CairoPass: the marker moved and the repaint that move
//   causes (QWidget::repaint of the marker's old and new columns: the paint
//   into the window's backing store and its flush to the window system), no
//   ruler pass, which the run checks; beside it, in the same loop, empty
//   widgets of the same size in the same window, one above the ruler and one
//   below, repainting the same columns (Qt's fixed cost of any repaint of that
//   region: its paint event delivered, the backing store's begin and end, the
//   flush: the mean of the two), a widget that opens a QPainter and draws
//   nothing, and a pass. The
//   counters: `ratio` the whole repaint over a pass, `fixed` the empty
//   widget's repaint over a pass, `share` what the ruler adds (the repaint
//   less the empty one) over a pass.
// - Pair/PropertyRepaint-CairoPassUpload: a property repaint against a pass
//   and a whole repaint, in one loop.
// Each pair is timed repaint by repaint in one loop, so that a change in the
// load of a shared machine falls on all sides alike.
// Targets: what the ruler adds to a marker repaint at most 0.1 of a Cairo
// pass (as the GTK frame benchmark judges a marker frame: the frame less the
// plain one); a property repaint at most 1.2 times a Cairo pass plus the
// image's upload. The whole marker repaint over a pass and Qt's fixed share
// of it are printed beside them. Exits 0 when both are met, 1 when one is
// missed, 2 when a case could not be measured.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PairedTimes.h"
#include "Profiling.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers/VkRulers.h"

namespace {

VkHRuler* gRuler = nullptr;

// What Qt does for a frame: the pending update requests painted and flushed.
void Frame() {
  QApplication::processEvents();
}

void CairoPass(benchmark::State& state) {
  for (auto _ : state) gRuler->ruler().Paint();
  Frame();
}

void ImageUpload(benchmark::State& state) {
  for (auto _ : state) gRuler->repaint();
}

void PropertyRepaint(benchmark::State& state) {
  const std::uint64_t passes = gRuler->passCount();
  double max = gRuler->xMax();
  for (auto _ : state) {
    max = max == 1000 ? 1001 : 1000;
    gRuler->setXMax(max);
    Frame();
  }
  if (gRuler->passCount() - passes != static_cast<std::uint64_t>(state.iterations()))
    state.SkipWithError("a property change did not draw the ruler once");
}

using vkrulers_bench::Micros;
using vkrulers_bench::Report;
using vkrulers_bench::TClock;

// A widget that draws nothing over its opaque area: what any repaint costs;
// with `painter`, one that opens a QPainter on itself and draws nothing (what
// any repaint that draws costs).
class TEmptyWidget : public QWidget {
 public:
  explicit TEmptyWidget(bool painter) : FPainter(painter) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(1920, 33);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FPainter) QPainter painter(this);
  }

 private:
  bool FPainter;
};

// Empty widgets above and below the ruler: Qt's repaint of a widget costs a
// little more or less with its place among its siblings (about 0.25 us
// offscreen either way), which the mean of the two takes out.
TEmptyWidget* gEmptyAbove = nullptr;
TEmptyWidget* gEmptyBelow = nullptr;
TEmptyWidget* gPainting = nullptr;

// The marker's old and new columns, which its move repaints.
QRegion MarkerColumns(double from, double to) {
  const int h = gRuler->height();
  return QRegion(static_cast<int>(std::lround(*gRuler->pixelOfPosition(from))), 0, 1, h) +
         QRegion(static_cast<int>(std::lround(*gRuler->pixelOfPosition(to))), 0, 1, h);
}

// The time the calling thread has run, in microseconds (what a repaint costs
// this process, without the waits for the window system).
double ThreadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Under callgrind (--collect-atstart=no), the one repaint of the marker loop
// that VKRULERS_QT_PROFILE names (marker, above or below) is counted, each
// time it runs, and nothing else.
bool Profiled(const char* which) {
  static const char* const chosen = std::getenv("VKRULERS_QT_PROFILE");
  return chosen && std::strcmp(chosen, which) == 0;
}

// The marker's repaint, the empty widgets' repaints of the same columns, the
// painting widget's, and a pass, in one loop. Each repaint comes after a turn
// of the event loop, as a marker move between two pointer events does, and
// after a flush of the widget's own pixels: a marker move repaints the column
// the previous one flushed, and the xcb backing store then waits for the X
// server to have read that flush (a round trip), which a repaint of the empty
// widget pays alike. The four take turns at coming first after the pass:
// under xcb the first repaint of a round waits longer for the X server
// (by 8 to 20 us, two empty widgets alike), which would otherwise fall on
// one of them only.
void PairMarker(benchmark::State& state) {
  gRuler->setShowMarker(true);
  Frame();
  std::vector<double> repaint, above, below, painting, pass, repaintCpu, aboveCpu, belowCpu;
  double position = 10;
  std::uint64_t passes = 0;
  std::uint64_t round = 0;
  for (auto _ : state) {
    const double from = position;
    position = position == 10 ? 20 : 10;
    const QRegion columns = MarkerColumns(from, position);
    const auto t0 = TClock::now();
    gRuler->ruler().Paint();
    const auto t1 = TClock::now();
    pass.push_back(Micros(t1 - t0));
    // The pass's picture shown, outside the timing.
    auto marker = [&] {
      gRuler->repaint();
      Frame();
      const double c = ThreadMicros();
      const auto t = TClock::now();
      const std::uint64_t before = gRuler->passCount();
      if (Profiled("marker")) VKBENCH_TOGGLE_COLLECT();
      gRuler->setPosition(position);
      gRuler->repaint(columns);
      if (Profiled("marker")) VKBENCH_TOGGLE_COLLECT();
      passes += gRuler->passCount() - before;
      repaint.push_back(Micros(TClock::now() - t));
      repaintCpu.push_back(ThreadMicros() - c);
    };
    // The same for a widget that draws nothing, and one that opens a painter.
    auto plain = [&](TEmptyWidget* widget, std::vector<double>& times, std::vector<double>* cpu,
                     const char* name) {
      widget->repaint();
      Frame();
      const double c = ThreadMicros();
      const auto t = TClock::now();
      if (Profiled(name)) VKBENCH_TOGGLE_COLLECT();
      widget->update(columns);
      widget->repaint(columns);
      if (Profiled(name)) VKBENCH_TOGGLE_COLLECT();
      times.push_back(Micros(TClock::now() - t));
      if (cpu) cpu->push_back(ThreadMicros() - c);
    };
    const std::array<std::function<void()>, 4> turns = {
        marker, [&] { plain(gEmptyAbove, above, &aboveCpu, "above"); },
        [&] { plain(gEmptyBelow, below, &belowCpu, "below"); },
        [&] { plain(gPainting, painting, nullptr, "painter"); }};
    for (std::size_t k = 0; k < turns.size(); ++k) turns[(round + k) % turns.size()]();
    ++round;
  }
  if (passes != 0) state.SkipWithError("moving the marker drew the ruler");
  Report(state, repaint, pass);
  using vkrulers_bench::Median;
  const double r = Median(repaint), e = (Median(above) + Median(below)) / 2, p = Median(pass);
  state.counters["empty_us"] = e;
  state.counters["painter_us"] = Median(painting);
  state.counters["cpu_us"] = Median(repaintCpu);
  state.counters["empty_cpu_us"] = (Median(aboveCpu) + Median(belowCpu)) / 2;
  state.counters["fixed"] = p > 0 ? e / p : 0;
  state.counters["share"] = p > 0 ? std::max(r - e, 0.0) / p : 0;
}

void PairProperty(benchmark::State& state) {
  std::vector<double> repaint, reference;
  double max = gRuler->xMax();
  for (auto _ : state) {
    max = max == 1000 ? 1001 : 1000;
    const auto t0 = TClock::now();
    gRuler->setXMax(max);
    Frame();
    const auto t1 = TClock::now();
    gRuler->ruler().Paint();
    gRuler->repaint();
    const auto t2 = TClock::now();
    repaint.push_back(Micros(t1 - t0));
    reference.push_back(Micros(t2 - t1));
  }
  Report(state, repaint, reference);
}

// Keeps besides the medians each pair's counters (their medians over the
// repetitions, or the one run's).
class TReporter : public vkrulers_bench::TMedians {
 public:
  std::map<std::string, std::map<std::string, double>> Counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool only = run.run_type == Run::RT_Iteration;
      auto& kept = Counters[run.run_name.function_name];
      if (median || (only && kept.empty()))
        for (const auto& [key, c] : run.counters) kept[key] = c.value;
    }
    TMedians::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  gRuler = new VkHRuler;
  gRuler->setClassic(true);
  gRuler->setXMax(1000);
  gRuler->setFixedWidth(1920);
  gEmptyAbove = new TEmptyWidget(false);
  layout->addWidget(gEmptyAbove);
  layout->addWidget(gRuler);
  gEmptyBelow = new TEmptyWidget(false);
  layout->addWidget(gEmptyBelow);
  gPainting = new TEmptyWidget(true);
  layout->addWidget(gPainting);
  layout->addStretch();
  window.show();
  for (int i = 0; i < 20; ++i) Frame();

  benchmark::RegisterBenchmark("Qt/CairoPass", CairoPass);
  benchmark::RegisterBenchmark("Qt/ImageUpload", ImageUpload);
  benchmark::RegisterBenchmark("Qt/PropertyRepaint", PropertyRepaint);
  benchmark::RegisterBenchmark("Pair/MarkerRepaint-CairoPass", PairMarker);
  benchmark::RegisterBenchmark("Pair/PropertyRepaint-CairoPassUpload", PairProperty);
  TReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  for (const std::string& e : reporter.Errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  auto at = [&](const char* name) {
    const auto it = reporter.Times.find(name);
    return it == reporter.Times.end() ? -1.0 : it->second;
  };
  const double pass = at("Qt/CairoPass"), upload = at("Qt/ImageUpload");
  const double property = at("Qt/PropertyRepaint");
  if (!reporter.Errors.empty() || pass <= 0 || upload <= 0 || property <= 0) {
    std::fprintf(stderr, "vkrulers_qt_bench: a case could not be measured\n");
    return 2;
  }
  auto counter = [&](const char* name, const char* key) {
    const auto it = reporter.Counters.find(name);
    if (it == reporter.Counters.end()) return -1.0;
    const auto c = it->second.find(key);
    return c == it->second.end() ? -1.0 : c->second;
  };
  const char* kMarker = "Pair/MarkerRepaint-CairoPass";
  const double markerRatio = counter(kMarker, "ratio"), share = counter(kMarker, "share");
  const double fixed = counter(kMarker, "fixed");
  const double propertyRatio = counter("Pair/PropertyRepaint-CairoPassUpload", "ratio");
  if (markerRatio <= 0 || share < 0 || fixed <= 0 || propertyRatio <= 0) {
    std::fprintf(stderr, "vkrulers_qt_bench: a pair could not be measured\n");
    return 2;
  }
  std::printf("\n| figure | measured | limit |\n| --- | ---: | ---: |\n");
  std::printf("| what the ruler adds to a marker repaint, over a Cairo pass | %.4f | 0.1 |\n",
              share);
  std::printf("| whole marker repaint over a Cairo pass | %.4f | |\n", markerRatio);
  std::printf(
      "| Qt's fixed cost (an empty widget's repaint of the columns) over a pass | %.4f | |\n",
      fixed);
  std::printf(
      "| (a widget's repaint that opens a painter and draws nothing, over a pass) | %.4f | |\n",
      counter(kMarker, "painter_us") / counter(kMarker, "second_us"));
  std::printf("| property repaint over a Cairo pass plus the image upload | %.3f | 1.2 |\n",
              propertyRatio);
  std::printf(
      "\n(in the marker loop: marker repaint %.2f us, empty widget's repaint %.2f us, with a "
      "painter %.2f us, Cairo pass %.2f us; the thread's own time in the marker repaint %.2f us, "
      "in the empty widget's %.2f us; alone: Cairo pass %.1f us, image upload %.1f us, "
      "property repaint %.1f us)\n",
      counter(kMarker, "first_us"), counter(kMarker, "empty_us"), counter(kMarker, "painter_us"),
      counter(kMarker, "second_us"), counter(kMarker, "cpu_us"), counter(kMarker, "empty_cpu_us"),
      pass / 1e3, upload / 1e3, property / 1e3);
  return share <= 0.1 && propertyRatio <= 1.2 ? 0 : 1;
}
