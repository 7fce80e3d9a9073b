// How the work grows: a Cairo pass with the ruler's length and with the
// labels it draws, and forms read from text and rendered to a PNG file with
// the rulers they hold. The report fits a line to each series.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Benchmarks.h"
#include "CairoRig.h"
#include "Profiling.h"
#include "vcl/FormStream.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#include "vkrulers/VkRulers.h"

namespace vkbench {
namespace {

// A default horizontal ruler `length` pixels long, painted on a PNG surface
// of its size, the surface read after every pass as a frame's is.
void LengthPass(benchmark::State& state, std::int32_t length) {
  vcl::TForm form;
  form.SetWidth(length);
  form.SetHeight(33);
  auto* ruler = new vkrulers::THRuler(&form);
  ruler->SetWidth(length);
  auto surface = std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, length,
                                                             ruler->Height());
  form.SetSurface(surface);
  ruler->Paint();
  TProfiledScope profiled(GrowthName(kGrowthLengthPath, length));
  for (auto _ : state) {
    ruler->Paint();
    surface->Handle();
    profiled.CountPass();
  }
  form.SetSurface(nullptr);
}

// A 1920-pixel ruler from 0 to 2 × labels in steps of 1: a label at every
// second tick.
void LabelsPass(benchmark::State& state, std::int32_t labels) {
  vcl::TForm form;
  form.SetWidth(1920);
  form.SetHeight(33);
  auto* ruler = new vkrulers::THRuler(&form);
  ruler->SetWidth(1920);
  ruler->SetXMax(2.0 * labels - 1);
  ruler->SetXDiv(1);
  auto surface = std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, 1920, 33);
  form.SetSurface(surface);
  ruler->Paint();
  TProfiledScope profiled(GrowthName(kGrowthLabelsPath, labels));
  for (auto _ : state) {
    ruler->Paint();
    surface->Handle();
    profiled.CountPass();
  }
  form.SetSurface(nullptr);
}

// A form of 2000 × 3300 pixels with `rulers` default horizontal rulers laid
// out ten across and a hundred down; past a thousand they lie over the first.
std::unique_ptr<vcl::TForm> GridOfRulers(int rulers) {
  auto form = std::make_unique<vcl::TForm>();
  form->SetName("Grid");
  form->SetWidth(kGridWidth);
  form->SetHeight(kGridHeight);
  for (int i = 0; i < rulers; ++i) {
    auto* r = new vkrulers::THRuler(form.get());
    r->SetName("Ruler" + std::to_string(i));
    r->SetLeft((i % 10) * 200);
    r->SetTop(((i / 10) % 100) * 33);
  }
  return form;
}

void FormRead(benchmark::State& state, int rulers) {
  const std::string text = vcl::FormToText(*GridOfRulers(rulers));
  for (auto _ : state) {
    auto form = vcl::FormFromText(text, "grid.vkform");
    benchmark::DoNotOptimize(form.get());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

// The form drawn and written to a PNG file, as `vkruler render` does.
void FormRender(benchmark::State& state, int rulers) {
  const auto form = GridOfRulers(rulers);
  const std::filesystem::path scratch = MakeScratchDirectory();
  const std::filesystem::path path = scratch / "grid.png";
  for (auto _ : state) vcl::cairo::RenderForm(*form, path);
  std::error_code error;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, error));
  std::filesystem::remove_all(scratch, error);
}

}  // namespace

void RegisterGrowthBenchmarks() {
  for (std::int32_t length : kGrowthLengths) {
    Register(GrowthName(kGrowthLengthPath, length),
             [length](benchmark::State& state) { LengthPass(state, length); });
  }
  for (std::int32_t labels : kGrowthLabels) {
    Register(GrowthName(kGrowthLabelsPath, labels),
             [labels](benchmark::State& state) { LabelsPass(state, labels); });
  }
  for (std::int32_t rulers : kGrowthRulers) {
    Register(GrowthName(kGrowthReadPath, rulers),
             [rulers](benchmark::State& state) { FormRead(state, rulers); });
    Register(GrowthName(kGrowthRenderPath, rulers),
             [rulers](benchmark::State& state) { FormRender(state, rulers); });
  }
}

}  // namespace vkbench
