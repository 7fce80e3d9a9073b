// vkrulers_gtk_bench: what a frame of a ruler widget costs against a Cairo
// pass of its ruler. Runs on a display (scripts/bench-gtk.sh starts Xvfb).
// Each case is a VkHRuler 1920 pixels long, 0 to 1000 in its own units, in a
// window on the screen:
// - Gtk/CairoPass: the hosted ruler's Paint on the widget's own Cairo image,
//   the image read afterwards.
// - Gtk/TextureUpload: that image turned into a GdkTexture.
// - Gtk/MarkerFrame: the marker moved, then the widget's snapshot (what GTK
//   asks of it for a frame); no ruler pass, which the run checks.
// - Gtk/PropertyFrame: x-max set (its setter's pass), then the snapshot, which
//   uploads the new picture once.
// - Pair/MarkerFrame-CairoPass, Pair/PropertyFrame-CairoPassUpload: both
//   sides of a target's ratio timed frame by frame in one loop, so that a
//   change in the load of a shared machine falls on both alike; the counter
//   `ratio` is the ratio of their median times.
// Targets (from the pairs): a marker frame at most 0.1 of a Cairo pass; a
// property frame at most 1.2 times a Cairo pass plus a texture upload. Exits
// 0 when both are met, 1 when one is missed, 2 when a case could not be measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PairedTimes.h"
#include "vcl/backends/CairoSurface.h"
#include "vkrulers-gtk/ImageTexture.h"
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers-gtk/vkrulers-gtk.hpp"

namespace {

GtkWidget* gRuler = nullptr;

void Iterate() {
  for (int i = 0; i < 20; ++i)
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// One frame's work of the widget: its snapshot, made into a render node.
void Snapshot() {
  GtkSnapshot* snapshot = gtk_snapshot_new();
  GTK_WIDGET_GET_CLASS(gRuler)->snapshot(gRuler, snapshot);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  benchmark::DoNotOptimize(node);
  if (node) gsk_render_node_unref(node);
}

// The hosted ruler's pass up to its last pixel on the widget's image: what
// the backend keeps waiting is drawn when the image is read, as a frame does.
void FramePass(vkrulers::THRuler& ruler) {
  ruler.Paint();
  if (vcl::TWinControl* host = ruler.Parent()) {
    if (auto surface = std::dynamic_pointer_cast<vcl::cairo::TCairoSurface>(host->Surface()))
      surface->Handle();
  }
}

void CairoPass(benchmark::State& state) {
  vkrulers::THRuler& ruler = vkrulers::gtk::HostedRuler(VK_HRULER(gRuler));
  for (auto _ : state) FramePass(ruler);
  Iterate();
}

void TextureUpload(benchmark::State& state) {
  cairo_surface_t* image = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, gtk_widget_get_width(gRuler), gtk_widget_get_height(gRuler));
  for (auto _ : state) {
    GdkTexture* texture = vkrulers::gtk::TextureFromImage(
        image, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    benchmark::DoNotOptimize(texture);
    g_object_unref(texture);
  }
  cairo_surface_destroy(image);
}

void MarkerFrame(benchmark::State& state) {
  vk_ruler_set_show_marker(VK_RULER(gRuler), TRUE);
  Snapshot();
  const guint64 passes = vk_ruler_get_pass_count(VK_RULER(gRuler));
  double position = 10;
  for (auto _ : state) {
    position = position == 10 ? 20 : 10;
    vk_ruler_set_position(VK_RULER(gRuler), position);
    Snapshot();
  }
  if (vk_ruler_get_pass_count(VK_RULER(gRuler)) != passes)
    state.SkipWithError("moving the marker drew the ruler");
  Iterate();
}

void PropertyFrame(benchmark::State& state) {
  const guint64 passes = vk_ruler_get_pass_count(VK_RULER(gRuler));
  double max = 0;
  g_object_get(gRuler, "x-max", &max, nullptr);
  for (auto _ : state) {
    max = max == 1000 ? 1001 : 1000;
    g_object_set(gRuler, "x-max", max, nullptr);
    Snapshot();
  }
  if (vk_ruler_get_pass_count(VK_RULER(gRuler)) - passes !=
      static_cast<guint64>(state.iterations()))
    state.SkipWithError("a property change did not draw the ruler once");
  Iterate();
}

using vkrulers_bench::Micros;
using vkrulers_bench::Report;
using vkrulers_bench::TClock;

void PairMarker(benchmark::State& state) {
  vkrulers::THRuler& ruler = vkrulers::gtk::HostedRuler(VK_HRULER(gRuler));
  vk_ruler_set_show_marker(VK_RULER(gRuler), TRUE);
  Snapshot();
  std::vector<double> frame, pass;
  double position = 10;
  guint64 passes = 0;
  for (auto _ : state) {
    position = position == 10 ? 20 : 10;
    const auto t0 = TClock::now();
    const guint64 before = vk_ruler_get_pass_count(VK_RULER(gRuler));
    vk_ruler_set_position(VK_RULER(gRuler), position);
    Snapshot();
    passes += vk_ruler_get_pass_count(VK_RULER(gRuler)) - before;
    const auto t1 = TClock::now();
    FramePass(ruler);
    const auto t2 = TClock::now();
    frame.push_back(Micros(t1 - t0));
    pass.push_back(Micros(t2 - t1));
    Snapshot();  // the pass's picture taken, outside the timing
  }
  if (passes != 0) state.SkipWithError("moving the marker drew the ruler");
  Report(state, frame, pass);
  Iterate();
}

void PairProperty(benchmark::State& state) {
  vkrulers::THRuler& ruler = vkrulers::gtk::HostedRuler(VK_HRULER(gRuler));
  cairo_surface_t* image = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, gtk_widget_get_width(gRuler), gtk_widget_get_height(gRuler));
  std::vector<double> frame, reference;
  double max = 0;
  g_object_get(gRuler, "x-max", &max, nullptr);
  for (auto _ : state) {
    max = max == 1000 ? 1001 : 1000;
    const auto t0 = TClock::now();
    g_object_set(gRuler, "x-max", max, nullptr);
    Snapshot();
    const auto t1 = TClock::now();
    FramePass(ruler);
    GdkTexture* texture = vkrulers::gtk::TextureFromImage(
        image, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    const auto t2 = TClock::now();
    g_object_unref(texture);
    frame.push_back(Micros(t1 - t0));
    reference.push_back(Micros(t2 - t1));
  }
  cairo_surface_destroy(image);
  Report(state, frame, reference);
  Iterate();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!gtk_init_check()) {
    std::fprintf(stderr, "vkrulers_gtk_bench: no display (run it through scripts/bench-gtk.sh)\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new();
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gRuler = vk_hruler_new();
  // The rulers' own look: the hosted ruler's pass is what is shown.
  g_object_set(gRuler, "classic", TRUE, "x-max", 1000.0, nullptr);
  gtk_widget_set_size_request(gRuler, 1920, -1);
  gtk_widget_set_halign(gRuler, GTK_ALIGN_START);
  gtk_box_append(GTK_BOX(box), gRuler);
  gtk_window_set_child(GTK_WINDOW(window), box);
  gtk_window_present(GTK_WINDOW(window));
  Iterate();
  g_usleep(200000);
  Iterate();

  benchmark::RegisterBenchmark("Gtk/CairoPass", CairoPass);
  benchmark::RegisterBenchmark("Gtk/TextureUpload", TextureUpload);
  benchmark::RegisterBenchmark("Gtk/MarkerFrame", MarkerFrame);
  benchmark::RegisterBenchmark("Gtk/PropertyFrame", PropertyFrame);
  benchmark::RegisterBenchmark("Pair/MarkerFrame-CairoPass", PairMarker);
  benchmark::RegisterBenchmark("Pair/PropertyFrame-CairoPassUpload", PairProperty);
  vkrulers_bench::TMedians reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  gtk_window_destroy(GTK_WINDOW(window));

  for (const std::string& e : reporter.Errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  auto at = [&](const char* name) {
    const auto it = reporter.Times.find(name);
    return it == reporter.Times.end() ? -1.0 : it->second;
  };
  const double pass = at("Gtk/CairoPass"), upload = at("Gtk/TextureUpload");
  const double marker = at("Gtk/MarkerFrame"), property = at("Gtk/PropertyFrame");
  if (!reporter.Errors.empty() || pass <= 0 || upload <= 0 || marker <= 0 || property <= 0) {
    std::fprintf(stderr, "vkrulers_gtk_bench: a case could not be measured\n");
    return 2;
  }
  auto ratio = [&](const char* name) {
    const auto it = reporter.Ratios.find(name);
    return it == reporter.Ratios.end() ? -1.0 : vkrulers_bench::Median(it->second);
  };
  const double markerRatio = ratio("Pair/MarkerFrame-CairoPass");
  const double propertyRatio = ratio("Pair/PropertyFrame-CairoPassUpload");
  if (markerRatio <= 0 || propertyRatio <= 0) {
    std::fprintf(stderr, "vkrulers_gtk_bench: a pair could not be measured\n");
    return 2;
  }
  std::printf("\n| target | measured | limit |\n| --- | ---: | ---: |\n");
  std::printf("| marker frame over a Cairo pass | %.4f | 0.1 |\n", markerRatio);
  std::printf("| property frame over a Cairo pass plus a texture upload | %.3f | 1.2 |\n",
              propertyRatio);
  std::printf(
      "\n(Cairo pass %.1f us, texture upload %.1f us, marker frame %.2f us, "
      "property frame %.1f us)\n",
      pass / 1e3, upload / 1e3, marker / 1e3, property / 1e3);
  return markerRatio <= 0.1 && propertyRatio <= 1.2 ? 0 : 1;
}
