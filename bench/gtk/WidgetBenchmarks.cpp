// vkrulers_gtk_bench: what the parts of a frame of a ruler widget in the
// rulers' own look cost. Runs on a display (scripts/bench-gtk.sh starts Xvfb).
// Each case is a VkHRuler 1920 pixels long, 0 to 1000 in its own units, in a
// window on the screen:
// - Gtk/CairoPass: the hosted ruler's Paint on the widget's own Cairo image,
//   the image read afterwards.
// - Gtk/TextureUpload: that image turned into a GdkTexture (what a frame
//   under GL takes of a new picture).
// - Gtk/MarkerSnapshot: the marker moved, then the widget's snapshot (its
//   part of a frame, not the frame: vkrulers_gtk_frame_bench renders
//   frames); no ruler pass, which the run checks.
// - Gtk/PropertySnapshot: x-max set (its setter's pass), then the snapshot,
//   which makes the new picture's node once.
// Figures only: the targets are held against rendered frames. Exits 0 when
// every case was measured, 2 when one could not be.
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

void MarkerSnapshot(benchmark::State& state) {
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

void PropertySnapshot(benchmark::State& state) {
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
  benchmark::RegisterBenchmark("Gtk/MarkerSnapshot", MarkerSnapshot);
  benchmark::RegisterBenchmark("Gtk/PropertySnapshot", PropertySnapshot);
  vkrulers_bench::TMedians reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  gtk_window_destroy(GTK_WINDOW(window));

  for (const std::string& e : reporter.Errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  if (!reporter.Errors.empty() || reporter.Times.empty()) {
    std::fprintf(stderr, "vkrulers_gtk_bench: a case could not be measured\n");
    return 2;
  }
  return 0;
}
