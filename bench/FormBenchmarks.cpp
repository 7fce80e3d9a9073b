// Form files of 100 rulers: written as text and read back, and saved to and
// loaded from a file (which includes the file system's flush on saving).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "AllocationCounter.h"
#include "Benchmarks.h"
#include "CairoRig.h"
#include "vcl/FormStream.h"
#include "vkrulers/VkRulers.h"

namespace vkbench {
namespace {

// Also the item count per iteration in SetFormCounters, so rates read as rulers per second.
constexpr int kRulers = 100;

// A form with kRulers rulers, half of each kind, their properties varied so
// that most of them are written.
std::unique_ptr<vcl::TForm> HundredRulers() {
  auto form = std::make_unique<vcl::TForm>();
  form->SetName("Rulers");
  form->SetWidth(1920);
  form->SetHeight(1080);
  for (int i = 0; i < kRulers; ++i) {
    const std::string n = std::to_string(i);
    if (i % 2 == 0) {
      auto* r = new vkrulers::THRuler(form.get());
      r->SetName("HRuler" + n);
      r->SetLeft(40);
      r->SetTop(i * 10);
      r->SetWidth(1000 + i);
      // The range keeps its order for every i, with XMin at most 0 and XMax at least 1: ruler 0
      // gets 0 to 1, ruler 10 gets -15 to 103.5.
      r->SetXMin(-i * 1.5);
      r->SetXMax(i * 10.25 + 1);
      r->SetXDiv(i % 4 == 0 ? 0 : 0.5);
      // Only even i come here, yet i % 3 still takes all three values: 0, 2 and 4 give 0, 2 and 1.
      r->SetDivisionPlacement(static_cast<vkrulers::THRDivisionPlacement>(i % 3));
      r->SetLengthUnits(static_cast<vkrulers::TLengthUnits>(i % 3));
      if (i % 6 == 0) r->SetColor(vcl::clNavy);
      if (i % 10 == 0) r->SetTicColor(vcl::clYellow);
    } else {
      auto* r = new vkrulers::TVRuler(form.get());
      r->SetName("VRuler" + n);
      r->SetLeft(i * 10);
      r->SetTop(40);
      r->SetHeight(500 + i);
      r->SetYMin(i * 0.001);
      r->SetYMax(i * 3.0 + 1);
      r->SetBottomToTop(i % 3 == 0);
      r->SetDivisionPlacement(static_cast<vkrulers::TVRDivisionPlacement>(i % 3));
      r->SetLabelFormat(i % 5 == 0 ? vkrulers::lfScientific : vkrulers::lfFixed);
      // Stays within 4 to 16, since i % 13 runs from 0 to 12.
      r->SetInchDivisions(4 + i % 13);
    }
  }
  return form;
}

void SetFormCounters(benchmark::State& state, const std::string& text,
                     const TAllocationWindow& allocations) {
  state.counters["bytes"] = static_cast<double>(text.size());
  // The window spans all iterations, so its count is divided down to a mean per iteration.
  state.counters[kAllocationsCounter] =
      static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRulers);
}

void FormToTextBench(benchmark::State& state) {
  const auto form = HundredRulers();
  // Declared outside the loop because its final value supplies the byte count.
  std::string text;
  TAllocationWindow allocations;
  for (auto _ : state) {
    text = vcl::FormToText(*form);
    benchmark::DoNotOptimize(text.data());
  }
  SetFormCounters(state, text, allocations);
}

void FormFromTextBench(benchmark::State& state) {
  const std::string text = vcl::FormToText(*HundredRulers());
  TAllocationWindow allocations;
  for (auto _ : state) {
    // The form is destroyed at the end of each iteration, so the time covers freeing it as well as
    // reading it.
    auto form = vcl::FormFromText(text, "bench.vkform");
    benchmark::DoNotOptimize(form.get());
  }
  SetFormCounters(state, text, allocations);
}

// A scratch directory for the life of a benchmark.
struct TScratch {
  // Tied to the object's life, so the removal is also tried when a benchmark throws and Register
  // catches the error.
  std::filesystem::path Dir = MakeScratchDirectory();
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }
};

void SaveFormBench(benchmark::State& state) {
  const auto form = HundredRulers();
  const TScratch scratch;
  const std::filesystem::path path = scratch.Dir / "rulers.vkform";
  TAllocationWindow allocations;
  // Each iteration saves to the same path, so after the first one the file already exists.
  for (auto _ : state) vcl::SaveForm(*form, path);
  SetFormCounters(state, vcl::FormToText(*form), allocations);
}

void LoadFormBench(benchmark::State& state) {
  const auto form = HundredRulers();
  const TScratch scratch;
  const std::filesystem::path path = scratch.Dir / "rulers.vkform";
  // Written once before the window opens and the loop starts, so neither the count nor the time
  // includes this save.
  vcl::SaveForm(*form, path);
  TAllocationWindow allocations;
  for (auto _ : state) {
    auto loaded = vcl::LoadForm(path);
    benchmark::DoNotOptimize(loaded.get());
  }
  SetFormCounters(state, vcl::FormToText(*form), allocations);
}

}  // namespace

// Registration only stores the functions; each builds its own form when the library runs it, so no
// form carries over from one to the next.
void RegisterFormBenchmarks() {
  Register("Form/ToText", FormToTextBench);
  Register("Form/FromText", FormFromTextBench);
  Register("Form/SaveFile", SaveFormBench);
  Register("Form/LoadFile", LoadFormBench);
}

}  // namespace vkbench
