// The paint passes: each ruler case on the recording device (records counted
// and dropped, no I/O), on the Cairo backend with real text, and its floor,
// the same primitives drawn by direct Cairo and Pango calls. Pairs time two
// of them pass by pass in one loop, so that the load of a shared machine
// falls on both sides of a ratio alike.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Passes drawn on one PDF page before a printing side starts a new one.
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

// One thing a benchmark times: a pass of a case on some device, ready to run.
class TSide {
 public:
  virtual ~TSide() = default;
  virtual void Pass() = 0;
  // Called every kPassesPerPage passes, outside the timing.
  virtual void NewPage() {}
  // The labels one pass draws.
  virtual double Labels() const = 0;
};

// The recording device: every record is counted and dropped.
class TRecordingSide : public TSide {
 public:
  explicit TRecordingSide(const TRulerCase& rulerCase)
      : FPrinter(std::make_unique<vcl::recording::TRecordingPrinter>(&FSink)), FRig(rulerCase) {
    FRig.Form().SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&FSink));
    FRig.Pass();
    FLabels = static_cast<double>(FSink.Texts());
  }
  void Pass() override { FRig.Pass(); }
  double Labels() const override { return FLabels; }

 private:
  TCountingSink FSink;
  TPrinterScope FPrinter;
  TRulerRig FRig;
  double FLabels = 0;
};

// The Cairo backend, with every label shaped once before timing starts.
class TCairoSide : public TSide {
 public:
  explicit TCairoSide(const TRulerCase& rulerCase) : FRig(rulerCase) {
    FRig.Pass();
    FLabels = static_cast<double>(TextsOf(FRig.CapturePass()));
  }
  void Pass() override { FRig.Pass(); }
  void NewPage() override { FRig.NewPage(); }
  double Labels() const override { return FLabels; }

 private:
  TCairoRig FRig;
  double FLabels = 0;
};

cairo_status_t DiscardPdf(void*, const unsigned char*, unsigned int) {
  return CAIRO_STATUS_SUCCESS;
}

cairo_t* NewFloorContext(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  // As the backend draws: whole pixels, never blended at their edges.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  return cr;
}

// A floor of a case: what its Cairo pass drew, recorded once and drawn by
// TCairoFloor (replayed, or as its picture) on a PNG surface like the pass's
// and, for a printing case, on a PDF page at the printer's resolution. It is
// checked pixel for pixel against the pass; the rig it was recorded on is
// gone before timing starts.
class TFloorSide : public TSide {
 public:
  TFloorSide(const TRulerCase& rulerCase, TFloorKind kind) {
    auto rig = std::make_unique<TCairoRig>(rulerCase);
    rig->Pass();
    const std::vector<TRecord> records = rig->CapturePass();
    FLabels = static_cast<double>(TextsOf(records));
    const std::int32_t width = rig->Rig().ViewWidth(), height = rig->Rig().ViewHeight();
    FImage = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    FImageCr = NewFloorContext(FImage);
    const int dpi = rig->Rig().Ruler().Canvas().PixelsPerInch();
    std::map<std::string, TFloorCanvas, std::less<>> canvases;
    canvases["control"] = {FImageCr, dpi, dpi, vcl::TRect{0, 0, width, height}, true};
    if (rig->Printing()) {
      const vcl::TPrinterCaps caps = vcl::Printer().Backend().Caps();
      const vcl::cairo::TPaperInfo& paper = vcl::cairo::PaperInfo(vcl::cairo::TPaper::A4);
      FPdf = cairo_pdf_surface_create_for_stream(DiscardPdf, nullptr, paper.WidthMM / 25.4 * 72,
                                                 paper.HeightMM / 25.4 * 72);
      FPdfCr = NewFloorContext(FPdf);
      cairo_scale(FPdfCr, 72.0 / caps.LogPixelsX, 72.0 / caps.LogPixelsY);
      canvases["printer"] = {FPdfCr, caps.LogPixelsX, caps.LogPixelsY,
                             vcl::TRect{0, 0, caps.HorzRes, caps.VertRes}, false};
    }
    FFloor = std::make_unique<TCairoFloor>(records, canvases, kind);
    FFloor->Draw();
    // The floor must draw what the pass drew, or it measures something else.
    const std::size_t differing = DifferingPixels(rig->Surface().Handle(), FImage);
    if (differing != 0)
      FError = "the floor differs from the Cairo pass in " + std::to_string(differing) + " pixels";
  }
  ~TFloorSide() override {
    FFloor.reset();
    for (cairo_t* cr : {FImageCr, FPdfCr})
      if (cr) cairo_destroy(cr);
    for (cairo_surface_t* s : {FImage, FPdf})
      if (s) cairo_surface_destroy(s);
  }
  TFloorSide(const TFloorSide&) = delete;
  TFloorSide& operator=(const TFloorSide&) = delete;

  void Pass() override { FFloor->Draw(); }
  // Ends the PDF page drawn so far and starts the next one.
  void NewPage() override {
    if (FPdfCr) cairo_show_page(FPdfCr);
  }
  double Labels() const override { return FLabels; }
  // Why the floor cannot stand for the pass, or empty.
  const std::string& Error() const { return FError; }
  std::size_t Fills() const { return FFloor->Fills(); }
  // The calls that show text: layouts, or calls of cairo_show_glyphs.
  std::size_t Texts() const { return FFloor->Texts(); }

 private:
  cairo_surface_t* FImage = nullptr;
  cairo_t* FImageCr = nullptr;
  cairo_surface_t* FPdf = nullptr;
  cairo_t* FPdfCr = nullptr;
  std::unique_ptr<TCairoFloor> FFloor;
  double FLabels = 0;
  std::string FError;
};

// Runs `newPage` outside the timing, the allocation count and the profile.
template <class NewPage>
void Aside(benchmark::State& state, TAllocationWindow& allocations, TProfiledScope& profiled,
           NewPage newPage) {
  state.PauseTiming();
  allocations.Pause();
  profiled.Pause();
  newPage();
  profiled.Resume();
  allocations.Resume();
  state.ResumeTiming();
}

// Times passes of `side`, and reports per pass the heap allocations it made
// and the labels it drew.
void TimedPasses(benchmark::State& state, std::string name, TSide& side) {
  TAllocationWindow allocations;
  {
    TProfiledScope profiled(std::move(name));
    std::int64_t passes = 0;
    for (auto _ : state) {
      side.Pass();
      profiled.CountPass();
      if (++passes % kPassesPerPage == 0)
        Aside(state, allocations, profiled, [&] { side.NewPage(); });
    }
  }
  state.counters[kAllocationsCounter] =
      static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
  state.counters[kLabelsCounter] = side.Labels();
}

void RecordingPass(benchmark::State& state, const TRulerCase* rulerCase) {
  TRecordingSide side(*rulerCase);
  TimedPasses(state, BenchmarkName(kRecordingPath, rulerCase->Name), side);
}

void CairoPass(benchmark::State& state, const TRulerCase* rulerCase) {
  TCairoSide side(*rulerCase);
  TimedPasses(state, BenchmarkName(kCairoPath, rulerCase->Name), side);
}

std::string_view FloorPath(TFloorKind kind) {
  switch (kind) {
    case TFloorKind::Picture:
      return kFloorPath;
    case TFloorKind::Glyphs:
      return kGlyphFloorPath;
    case TFloorKind::Replay:
      break;
  }
  return kReplayPath;
}

void FloorPass(benchmark::State& state, const TRulerCase* rulerCase, TFloorKind kind) {
  TFloorSide side(*rulerCase, kind);
  if (!side.Error().empty()) {
    state.SkipWithError(side.Error().c_str());
    return;
  }
  TimedPasses(state, BenchmarkName(FloorPath(kind), rulerCase->Name), side);
  state.counters["fills"] = static_cast<double>(side.Fills());
  state.counters["texts"] = static_cast<double>(side.Texts());
}

double Median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Times a pass of `a` and a pass of `b` in turn; reports the median time of
// each side's passes and their ratio (medians pass over the passes that
// another program's turn on the processor happened to lengthen).
void PairedPasses(benchmark::State& state, TSide& a, TSide& b) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> timesA, timesB;
  timesA.reserve(static_cast<std::size_t>(state.max_iterations));
  timesB.reserve(static_cast<std::size_t>(state.max_iterations));
  std::int64_t passes = 0;
  TAllocationWindow allocations;  // only so that Aside can leave the new page out
  TProfiledScope profiled{std::string(kPairPath)};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    a.Pass();
    const Clock::time_point t1 = Clock::now();
    b.Pass();
    const Clock::time_point t2 = Clock::now();
    timesA.push_back(std::chrono::duration<double>(t1 - t0).count());
    timesB.push_back(std::chrono::duration<double>(t2 - t1).count());
    if (++passes % kPassesPerPage == 0) {
      Aside(state, allocations, profiled, [&] {
        a.NewPage();
        b.NewPage();
      });
    }
  }
  if (timesA.empty()) return;
  const double medianA = Median(timesA), medianB = Median(timesB);
  state.counters[kFirstSideCounter] = medianA * 1e6;
  state.counters[kSecondSideCounter] = medianB * 1e6;
  if (medianB > 0) state.counters[kRatioCounter] = medianA / medianB;
}

void CairoAgainstFloor(benchmark::State& state, const TRulerCase* rulerCase, TFloorKind kind) {
  // The floor first: its rig puts the application's printer back before the
  // Cairo side installs its own for good.
  TFloorSide floor(*rulerCase, kind);
  if (!floor.Error().empty()) {
    state.SkipWithError(floor.Error().c_str());
    return;
  }
  TCairoSide cairo(*rulerCase);
  PairedPasses(state, cairo, floor);
}

void RecordingFarAgainstNear(benchmark::State& state) {
  TRecordingSide far(RulerCase("XMin1e12"));
  TRecordingSide near(RulerCase("XMin0"));
  PairedPasses(state, far, near);
}

}  // namespace

void RegisterPaintBenchmarks() {
  for (const TRulerCase& c : RulerCases()) {
    const TRulerCase* rulerCase = &c;
    Register(BenchmarkName(kRecordingPath, c.Name),
             [rulerCase](benchmark::State& state) { RecordingPass(state, rulerCase); });
    Register(BenchmarkName(kCairoPath, c.Name),
             [rulerCase](benchmark::State& state) { CairoPass(state, rulerCase); });
    for (TFloorKind kind : {TFloorKind::Picture, TFloorKind::Replay}) {
      Register(BenchmarkName(FloorPath(kind), c.Name),
               [rulerCase, kind](benchmark::State& state) { FloorPass(state, rulerCase, kind); });
    }
  }
  for (const TRulerCase& c : RulerCases()) {
    const TRulerCase* rulerCase = &c;
    for (TFloorKind kind : {TFloorKind::Picture, TFloorKind::Replay}) {
      Register(PairName(kCairoPath, FloorPath(kind), c.Name),
               [rulerCase, kind](benchmark::State& state) {
                 CairoAgainstFloor(state, rulerCase, kind);
               });
    }
  }
  for (const TRulerCase& c : PlacementCases()) {
    const TRulerCase* rulerCase = &c;
    Register(PairName(kCairoPath, kFloorPath, c.Name), [rulerCase](benchmark::State& state) {
      CairoAgainstFloor(state, rulerCase, TFloorKind::Picture);
    });
  }
  Register(PairName(kRecordingPath, kRecordingPath, "XMin1e12-XMin0"), RecordingFarAgainstNear);
  // The XMin cases against the least drawing of their text, the glyphs shaped
  // beforehand and shown by the fewest calls that give the same pixels.
  for (std::string_view caseName : {"XMin0", "XMin1e12"}) {
    const TRulerCase* rulerCase = &RulerCase(caseName);
    Register(BenchmarkName(kGlyphFloorPath, caseName), [rulerCase](benchmark::State& state) {
      FloorPass(state, rulerCase, TFloorKind::Glyphs);
    });
    Register(PairName(kCairoPath, kGlyphFloorPath, caseName), [rulerCase](benchmark::State& state) {
      CairoAgainstFloor(state, rulerCase, TFloorKind::Glyphs);
    });
  }
}

}  // namespace vkbench
