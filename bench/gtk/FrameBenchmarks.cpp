// vkrulers_gtk_frame_bench: what real frames of canvas rulers cost, rendered
// by the window's own GSK renderer (gsk_renderer_render onto its surface),
// against one pass of a ruler. Runs on a display (scripts/bench-gtk.sh starts
// Xvfb; GSK_RENDERER chooses the renderer). Two VkHRulers 1920 pixels long
// follow one adjustment, in millimetres of a 300-pixel-per-inch document:
// - pass: one ruler's canvas pass and its node (its range changed, then its snapshot);
// - marker frame: both markers moved, both rulers snapshotted, the frame rendered;
// - scroll frame: the adjustment moved by 7 pixels, the same frame.
// - pass and drawing: that pass in a rendered frame of the ruler, less the plain frame;
// - plain frame: the same area as one colour node, what the renderer costs
//   whatever it draws (on the screen, GTK's upload of the frame to the X server).
// Frames are rendered into a texture (gsk_renderer_render_texture), or with
// --on-screen onto the window (gsk_renderer_render). Targets: under the Cairo
// renderer what the rulers add to a marker frame (the frame less the plain
// one) at most 0.1 of a pass; a scroll frame at most one pass plus its drawing
// per ruler (the plain frame plus twice the pass and drawing). Prints the figures; exits 0
// when the targets are met (or not Cairo: the figures only), 1 when one is
// missed, 2 when nothing could be measured.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vkrulers-gtk/vkrulers-gtk.h"

namespace {

using TClock = std::chrono::steady_clock;

// Frames rendered onto the window (through the X server) rather than into a texture.
bool gOnScreen = false;

void Iterate() {
  for (int i = 0; i < 20; ++i)
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median time in microseconds of `rounds` runs of `step`.
double Time(int rounds, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = TClock::now();
    step();
    times.push_back(std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
  }
  return Median(times);
}

// A frame of `rulers`: their snapshots, one under the other, rendered by
// `renderer`; with `plain`, the same area in one colour instead (what the
// renderer costs whatever it draws).
void RenderFrame(GskRenderer* renderer, const std::vector<GtkWidget*>& rulers, bool plain = false) {
  GtkSnapshot* snapshot = gtk_snapshot_new();
  float y = 0;
  for (GtkWidget* r : rulers) {
    if (plain) {
      const GdkRGBA grey = {0.9f, 0.9f, 0.9f, 1};
      graphene_rect_t area = GRAPHENE_RECT_INIT(0, y, static_cast<float>(gtk_widget_get_width(r)),
                                                static_cast<float>(gtk_widget_get_height(r)));
      gtk_snapshot_append_color(snapshot, &grey, &area);
      y += static_cast<float>(gtk_widget_get_height(r));
      continue;
    }
    gtk_snapshot_save(snapshot);
    graphene_point_t at = GRAPHENE_POINT_INIT(0, y);
    gtk_snapshot_translate(snapshot, &at);
    GTK_WIDGET_GET_CLASS(r)->snapshot(r, snapshot);
    gtk_snapshot_restore(snapshot);
    y += static_cast<float>(gtk_widget_get_height(r));
  }
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (!node) return;
  if (gOnScreen) {
    gsk_renderer_render(renderer, node, nullptr);
  } else {
    graphene_rect_t bounds;
    gsk_render_node_get_bounds(node, &bounds);
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    g_object_unref(texture);
  }
  gsk_render_node_unref(node);
}

}  // namespace

int main(int argc, char** argv) {
  gOnScreen = argc > 1 && std::string(argv[1]) == "--on-screen";
  if (!gtk_init_check()) {
    std::fprintf(stderr,
                 "vkrulers_gtk_frame_bench: no display (run it through scripts/bench-gtk.sh)\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new();
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkAdjustment* adjustment = gtk_adjustment_new(5000, 0, 100000, 1, 100, 1920);
  std::vector<GtkWidget*> rulers;
  for (int i = 0; i < 2; ++i) {
    GtkWidget* r = vk_hruler_new();
    g_object_set(r, "adjustment", adjustment, "unit", VK_DOCUMENT_UNIT_MILLIMETRES, "resolution",
                 300.0, nullptr);
    gtk_widget_set_size_request(r, 1920, -1);
    gtk_widget_set_halign(r, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(box), r);
    rulers.push_back(r);
  }
  // A third ruler, of its own range, for the passes.
  GtkWidget* alone = vk_hruler_new();
  gtk_widget_set_size_request(alone, 1920, -1);
  gtk_widget_set_halign(alone, GTK_ALIGN_START);
  gtk_box_append(GTK_BOX(box), alone);
  gtk_window_set_child(GTK_WINDOW(window), box);
  gtk_window_present(GTK_WINDOW(window));
  Iterate();
  g_usleep(200000);
  Iterate();
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
  if (!renderer) {
    std::fprintf(stderr, "vkrulers_gtk_frame_bench: the window has no renderer\n");
    return 2;
  }
  const bool cairo = GSK_IS_CAIRO_RENDERER(renderer);
  const std::string rendererName = G_OBJECT_TYPE_NAME(renderer);
  RenderFrame(renderer, rulers);
  constexpr int kRounds = 400;

  // One ruler's pass: a new range, then its snapshot (the pass and its node).
  double lower = 0;
  const guint64 alonePasses = vk_ruler_get_pass_count(VK_RULER(alone));
  const double pass = Time(kRounds, [&] {
    lower = lower == 0 ? 0.5 : 0;
    vk_ruler_set_range(VK_RULER(alone), lower, lower + 160);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    GTK_WIDGET_GET_CLASS(alone)->snapshot(alone, snapshot);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (node) gsk_render_node_unref(node);
  });
  const guint64 passesRun = vk_ruler_get_pass_count(VK_RULER(alone)) - alonePasses;
  // The same in a rendered frame: the pass and the drawing of its new picture,
  // less the frame of the same area in one colour.
  const std::vector<GtkWidget*> one = {alone};
  const double plainOne = Time(kRounds, [&] { RenderFrame(renderer, one, true); });
  const double passFrame = Time(kRounds, [&] {
    lower = lower == 0 ? 0.5 : 0;
    vk_ruler_set_range(VK_RULER(alone), lower, lower + 160);
    RenderFrame(renderer, one);
  });
  const double passAndDrawing = std::max(passFrame - plainOne, 0.0);

  const double plainFrame = Time(kRounds, [&] { RenderFrame(renderer, rulers, true); });
  for (GtkWidget* r : rulers) vk_ruler_set_show_marker(VK_RULER(r), TRUE);
  RenderFrame(renderer, rulers);
  guint64 before = 0;
  for (GtkWidget* r : rulers) before += vk_ruler_get_pass_count(VK_RULER(r));
  double position = 10;
  const double marker = Time(kRounds, [&] {
    position = position == 10 ? 20 : 10;
    for (GtkWidget* r : rulers) vk_ruler_set_position(VK_RULER(r), position);
    RenderFrame(renderer, rulers);
  });
  guint64 after = 0;
  for (GtkWidget* r : rulers) after += vk_ruler_get_pass_count(VK_RULER(r));
  const bool markerDrewNoRuler = after == before;

  double value = 5000;
  const double scroll = Time(kRounds, [&] {
    value = value == 5000 ? 5007 : 5000;
    gtk_adjustment_set_value(adjustment, value);
    RenderFrame(renderer, rulers);
  });
  guint64 scrolled = 0;
  for (GtkWidget* r : rulers) scrolled += vk_ruler_get_pass_count(VK_RULER(r));
  const bool scrollOnePassEach = scrolled - after == 2u * kRounds;
  gtk_window_destroy(GTK_WINDOW(window));

  if (pass <= 0 || marker <= 0 || passesRun != static_cast<guint64>(kRounds) ||
      !markerDrewNoRuler || !scrollOnePassEach) {
    std::fprintf(stderr,
                 "vkrulers_gtk_frame_bench: not measured: %llu passes for %d range changes, "
                 "marker frames %s, scroll frames %s\n",
                 static_cast<unsigned long long>(passesRun), kRounds,
                 markerDrewNoRuler ? "drew no ruler" : "drew rulers",
                 scrollOnePassEach ? "one pass per ruler" : "not one pass per ruler");
    return 2;
  }
  // What the rulers add to a frame: the frame less the same area in one colour.
  const double markerWork = std::max(marker - plainFrame, 0.0);
  const double markerRatio = markerWork / pass;
  const double scrollLimit = plainFrame + 2 * passAndDrawing;
  std::printf("renderer: %s, frames %s\n", rendererName.c_str(),
              gOnScreen ? "rendered onto the window" : "rendered into a texture");
  std::printf("| figure | measured | limit |\n| --- | ---: | ---: |\n");
  std::printf("| one ruler's pass (1920 px) | %.1f us | |\n", pass);
  std::printf("| one ruler's pass and the drawing of its picture in a frame | %.1f us | |\n",
              passAndDrawing);
  std::printf("| frame of the same area in one colour | %.1f us | |\n", plainFrame);
  std::printf("| marker frame of two rulers | %.1f us | |\n", marker);
  std::printf("| marker frame over a pass | %.3f | |\n", marker / pass);
  std::printf("| what the rulers add to a marker frame, over a pass | %.3f | %s |\n", markerRatio,
              cairo ? "0.1" : "-");
  std::printf("| scroll frame of two rulers | %.1f us | %.1f us |\n", scroll, scrollLimit);
  if (!cairo) return 0;
  return markerRatio <= 0.1 && scroll <= scrollLimit ? 0 : 1;
}
