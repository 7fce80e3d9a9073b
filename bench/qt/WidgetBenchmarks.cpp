// vkrulers_qt_bench: what a repaint of a Qt ruler widget costs against a
// Cairo pass of its ruler. Runs on a display (scripts/bench-qt.sh starts Xvfb
// and uses the xcb platform; QT_QPA_PLATFORM=offscreen works too). Each case
// is a VkHRuler 1920 pixels long, 0 to 1000 in its own units, in a window:
// - Qt/CairoPass: the hosted ruler's Paint on the widget's own Cairo image.
// - Qt/ImageUpload: the whole image drawn into the window (a repaint of the
//   widget with nothing changed, flushed to the screen).
// - Qt/MarkerRepaint: the marker moved and the widget repainted as Qt does it
//   (the marker's old and new columns); no ruler pass, which the run checks.
// - Qt/PropertyRepaint: xMax set (its setter's pass) and the widget repainted.
// - Pair/MarkerPaint-CairoPass: the widget's own work of a marker repaint
//   (its paint of the two columns, into an image) against a pass, for
//   comparison with the whole repaint.
// - Pair/...: both sides of a target's ratio timed repaint by repaint in one
//   loop, so that a change in the load of a shared machine falls on both
//   alike; the counter `ratio` is the ratio of their median times.
// Targets (from the pairs): a marker repaint at most 0.1 of a Cairo pass; a
// property repaint at most 1.2 times a Cairo pass plus the image's upload.
// Exits 0 when both are met, 1 when one is missed, 2 when a case could not be
// measured.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PairedTimes.h"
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

void MarkerRepaint(benchmark::State& state) {
  gRuler->setShowMarker(true);
  Frame();
  const std::uint64_t passes = gRuler->passCount();
  double position = 10;
  for (auto _ : state) {
    position = position == 10 ? 20 : 10;
    gRuler->setPosition(position);
    Frame();
  }
  if (gRuler->passCount() != passes) state.SkipWithError("moving the marker drew the ruler");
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

void PairMarker(benchmark::State& state) {
  gRuler->setShowMarker(true);
  Frame();
  std::vector<double> repaint, pass;
  double position = 10;
  std::uint64_t passes = 0;
  for (auto _ : state) {
    position = position == 10 ? 20 : 10;
    const auto t0 = TClock::now();
    const std::uint64_t before = gRuler->passCount();
    gRuler->setPosition(position);
    Frame();
    passes += gRuler->passCount() - before;
    const auto t1 = TClock::now();
    gRuler->ruler().Paint();
    const auto t2 = TClock::now();
    repaint.push_back(Micros(t1 - t0));
    pass.push_back(Micros(t2 - t1));
    Frame();  // the pass's picture shown, outside the timing
  }
  if (passes != 0) state.SkipWithError("moving the marker drew the ruler");
  Report(state, repaint, pass);
}

// The marker's old and new columns, which its move repaints.
QRegion MarkerColumns(double from, double to) {
  const int h = gRuler->height();
  return QRegion(static_cast<int>(std::lround(*gRuler->pixelOfPosition(from))), 0, 1, h) +
         QRegion(static_cast<int>(std::lround(*gRuler->pixelOfPosition(to))), 0, 1, h);
}

// The widget's own work of a marker repaint: the marker moved and the paint
// of its two columns (into an image, without the window system's flush).
void PairMarkerPaint(benchmark::State& state) {
  gRuler->setShowMarker(true);
  Frame();
  QImage target(gRuler->size() * gRuler->devicePixelRatio(), QImage::Format_RGB32);
  target.setDevicePixelRatio(gRuler->devicePixelRatio());
  std::vector<double> repaint, pass;
  double position = 10;
  std::uint64_t passes = 0;
  for (auto _ : state) {
    const double from = position;
    position = position == 10 ? 20 : 10;
    const auto t0 = TClock::now();
    const std::uint64_t before = gRuler->passCount();
    gRuler->setPosition(position);
    gRuler->render(&target, QPoint(), MarkerColumns(from, position), QWidget::RenderFlags());
    passes += gRuler->passCount() - before;
    const auto t1 = TClock::now();
    gRuler->ruler().Paint();
    const auto t2 = TClock::now();
    repaint.push_back(Micros(t1 - t0));
    pass.push_back(Micros(t2 - t1));
    Frame();
  }
  if (passes != 0) state.SkipWithError("moving the marker drew the ruler");
  Report(state, repaint, pass);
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  gRuler = new VkHRuler;
  gRuler->setXMax(1000);
  gRuler->setFixedWidth(1920);
  layout->addWidget(gRuler);
  layout->addStretch();
  window.show();
  for (int i = 0; i < 20; ++i) Frame();

  benchmark::RegisterBenchmark("Qt/CairoPass", CairoPass);
  benchmark::RegisterBenchmark("Qt/ImageUpload", ImageUpload);
  benchmark::RegisterBenchmark("Qt/MarkerRepaint", MarkerRepaint);
  benchmark::RegisterBenchmark("Qt/PropertyRepaint", PropertyRepaint);
  benchmark::RegisterBenchmark("Pair/MarkerRepaint-CairoPass", PairMarker);
  benchmark::RegisterBenchmark("Pair/MarkerPaint-CairoPass", PairMarkerPaint);
  benchmark::RegisterBenchmark("Pair/PropertyRepaint-CairoPassUpload", PairProperty);
  vkrulers_bench::TMedians reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  for (const std::string& e : reporter.Errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  auto at = [&](const char* name) {
    const auto it = reporter.Times.find(name);
    return it == reporter.Times.end() ? -1.0 : it->second;
  };
  const double pass = at("Qt/CairoPass"), upload = at("Qt/ImageUpload");
  const double marker = at("Qt/MarkerRepaint"), property = at("Qt/PropertyRepaint");
  if (!reporter.Errors.empty() || pass <= 0 || upload <= 0 || marker <= 0 || property <= 0) {
    std::fprintf(stderr, "vkrulers_qt_bench: a case could not be measured\n");
    return 2;
  }
  auto ratio = [&](const char* name) {
    const auto it = reporter.Ratios.find(name);
    return it == reporter.Ratios.end() ? -1.0 : vkrulers_bench::Median(it->second);
  };
  const double markerRatio = ratio("Pair/MarkerRepaint-CairoPass");
  const double propertyRatio = ratio("Pair/PropertyRepaint-CairoPassUpload");
  if (markerRatio <= 0 || propertyRatio <= 0) {
    std::fprintf(stderr, "vkrulers_qt_bench: a pair could not be measured\n");
    return 2;
  }
  std::printf("\n| target | measured | limit |\n| --- | ---: | ---: |\n");
  std::printf("| marker repaint over a Cairo pass | %.4f | 0.1 |\n", markerRatio);
  std::printf("| property repaint over a Cairo pass plus the image upload | %.3f | 1.2 |\n",
              propertyRatio);
  std::printf("| (the marker's paint alone over a Cairo pass) | %.4f | |\n",
              ratio("Pair/MarkerPaint-CairoPass"));
  std::printf(
      "\n(Cairo pass %.1f us, image upload %.1f us, marker repaint %.2f us, "
      "property repaint %.1f us)\n",
      pass / 1e3, upload / 1e3, marker / 1e3, property / 1e3);
  return markerRatio <= 0.1 && propertyRatio <= 1.2 ? 0 : 1;
}
