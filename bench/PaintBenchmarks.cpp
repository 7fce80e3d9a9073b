// The paint passes: each ruler case on the recording device (records counted
// and dropped, no I/O), on the Cairo backend with real text, and its floor,
// the same primitives drawn by direct Cairo and Pango calls.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "AllocationCounter.h"
#include "Benchmarks.h"
#include "CairoFloor.h"
#include "CairoRig.h"
#include "Profiling.h"
#include "RulerCases.h"
#include "vcl/backends/PdfPrinter.h"
#include "vcl/backends/Recording.h"

namespace vkbench {
namespace {

using vcl::recording::TRecord;

// Passes drawn on one PDF page before a printing benchmark starts a new one.
constexpr std::int64_t kPassesPerPage = 256;

// Counts the records of each kind and keeps none.
class TCountingSink : public vcl::recording::TRecordSink {
 public:
  void Record(const TRecord& record) override { ++FCounts[record.index()]; }
  void Reset() { FCounts = {}; }
  std::uint64_t Texts() const { return FCounts[2]; }

 private:
  std::array<std::uint64_t, std::variant_size_v<TRecord>> FCounts{};
};

std::uint64_t TextsOf(const std::vector<TRecord>& records) {
  std::uint64_t n = 0;
  for (const TRecord& r : records) n += std::holds_alternative<vcl::recording::TTextRecord>(r);
  return n;
}

void SetPassCounters(benchmark::State& state, std::uint64_t allocations, double labels) {
  const auto passes = static_cast<double>(state.iterations());
  state.counters[kAllocationsCounter] = static_cast<double>(allocations) / passes;
  state.counters[kLabelsCounter] = labels;
}

// Runs `pass` in the timed loop and returns the allocations it made. In a
// printing case `newPage` runs every kPassesPerPage passes, left out of the
// timing, the allocation count and the profile.
template <class Pass, class NewPage>
std::uint64_t TimedPasses(benchmark::State& state, std::string name, bool printing, Pass pass,
                          NewPage newPage) {
  TAllocationWindow allocations;
  TProfiledScope profiled(std::move(name));
  std::int64_t passes = 0;
  for (auto _ : state) {
    pass();
    profiled.CountPass();
    if (printing && ++passes % kPassesPerPage == 0) {
      state.PauseTiming();
      allocations.Pause();
      profiled.Pause();
      newPage();
      profiled.Resume();
      allocations.Resume();
      state.ResumeTiming();
    }
  }
  return allocations.Count();
}

void RecordingPass(benchmark::State& state, const TRulerCase* rulerCase) {
  TCountingSink sink;
  TPrinterScope printer(std::make_unique<vcl::recording::TRecordingPrinter>(&sink));
  TRulerRig rig(*rulerCase);
  rig.Form().SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&sink));
  rig.Pass();
  sink.Reset();
  const std::uint64_t allocations = TimedPasses(
      state, BenchmarkName(kRecordingPath, rulerCase->Name), false, [&] { rig.Pass(); }, [] {});
  SetPassCounters(state, allocations,
                  static_cast<double>(sink.Texts()) / static_cast<double>(state.iterations()));
}

void CairoPass(benchmark::State& state, const TRulerCase* rulerCase) {
  TCairoRig rig(*rulerCase);
  rig.Pass();  // shapes every label once
  const std::uint64_t labels = TextsOf(rig.CapturePass());
  const std::uint64_t allocations = TimedPasses(
      state, BenchmarkName(kCairoPath, rulerCase->Name), rig.Printing(), [&] { rig.Pass(); },
      [&] { rig.NewPage(); });
  SetPassCounters(state, allocations, static_cast<double>(labels));
}

cairo_status_t DiscardPdf(void*, const unsigned char*, unsigned int) {
  return CAIRO_STATUS_SUCCESS;
}

// The surfaces the floor of a case draws on: a PNG surface like the rig's,
// and for a printing case a PDF page at the printer's resolution.
class TFloorSurfaces {
 public:
  explicit TFloorSurfaces(TCairoRig& rig) {
    FImage = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rig.Rig().ViewWidth(),
                                        rig.Rig().ViewHeight());
    FImageCr = NewContext(FImage);
    const int dpi = rig.Rig().Ruler().Canvas().PixelsPerInch();
    FCanvases["control"] = {FImageCr, dpi, dpi,
                            vcl::TRect{0, 0, rig.Rig().ViewWidth(), rig.Rig().ViewHeight()}};
    if (rig.Printing()) {
      const vcl::TPrinterCaps caps = vcl::Printer().Backend().Caps();
      const vcl::cairo::TPaperInfo& paper = vcl::cairo::PaperInfo(vcl::cairo::TPaper::A4);
      FPdf = cairo_pdf_surface_create_for_stream(DiscardPdf, nullptr, paper.WidthMM / 25.4 * 72,
                                                 paper.HeightMM / 25.4 * 72);
      FPdfCr = NewContext(FPdf);
      cairo_scale(FPdfCr, 72.0 / caps.LogPixelsX, 72.0 / caps.LogPixelsY);
      FCanvases["printer"] = {FPdfCr, caps.LogPixelsX, caps.LogPixelsY,
                              vcl::TRect{0, 0, caps.HorzRes, caps.VertRes}, false};
    }
  }
  ~TFloorSurfaces() {
    for (cairo_t* cr : {FImageCr, FPdfCr})
      if (cr) cairo_destroy(cr);
    for (cairo_surface_t* s : {FImage, FPdf})
      if (s) cairo_surface_destroy(s);
  }
  TFloorSurfaces(const TFloorSurfaces&) = delete;
  TFloorSurfaces& operator=(const TFloorSurfaces&) = delete;

  const std::map<std::string, TFloorCanvas, std::less<>>& Canvases() const { return FCanvases; }
  cairo_surface_t* Image() const { return FImage; }
  // Ends the PDF page drawn so far and starts the next one.
  void NewPage() {
    if (FPdfCr) cairo_show_page(FPdfCr);
  }

 private:
  static cairo_t* NewContext(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    // As the backend draws: whole pixels, never blended at their edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
  }

  cairo_surface_t* FImage = nullptr;
  cairo_t* FImageCr = nullptr;
  cairo_surface_t* FPdf = nullptr;
  cairo_t* FPdfCr = nullptr;
  std::map<std::string, TFloorCanvas, std::less<>> FCanvases;
};

void FloorPass(benchmark::State& state, const TRulerCase* rulerCase) {
  TCairoRig rig(*rulerCase);
  rig.Pass();
  const std::vector<TRecord> records = rig.CapturePass();
  TFloorSurfaces surfaces(rig);
  const TCairoFloor floor(records, surfaces.Canvases());
  floor.Draw();
  // The floor must draw what the pass drew, or it measures something else.
  const std::size_t differing = DifferingPixels(rig.Surface().Handle(), surfaces.Image());
  if (differing != 0) {
    state.SkipWithError(
        ("the floor differs from the Cairo pass in " + std::to_string(differing) + " pixels")
            .c_str());
    return;
  }
  const std::uint64_t allocations = TimedPasses(
      state, BenchmarkName(kFloorPath, rulerCase->Name), rig.Printing(), [&] { floor.Draw(); },
      [&] { surfaces.NewPage(); });
  SetPassCounters(state, allocations, static_cast<double>(TextsOf(records)));
  state.counters["fills"] = static_cast<double>(floor.Fills());
}

}  // namespace

void RegisterPaintBenchmarks() {
  for (const TRulerCase& c : RulerCases()) {
    benchmark::RegisterBenchmark(BenchmarkName(kRecordingPath, c.Name).c_str(), RecordingPass, &c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(BenchmarkName(kCairoPath, c.Name).c_str(), CairoPass, &c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(BenchmarkName(kFloorPath, c.Name).c_str(), FloorPass, &c)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace vkbench
