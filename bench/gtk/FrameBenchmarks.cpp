// vkrulers_gtk_frame_bench: what rendered frames of canvas rulers cost
// against one pass of a ruler. Runs on a display (scripts/bench-gtk.sh starts
// Xvfb; GSK_RENDERER chooses the renderer). Two VkHRulers 1920 pixels long
// follow one adjustment, in millimetres of a 300-pixel-per-inch document; a
// third, alone, is set to the ranges they show, so that its passes draw what
// theirs do:
// - pass: the third ruler's pass and its node (a new range, then its
//   snapshot), of the whole ruler;
// - pass and drawing: a rendered frame of that ruler after a new range, less
//   the frame of a new stand-in picture of its size (a picture made
//   beforehand and kept as a node: what the frame costs whatever a widget
//   shows, and nothing to make);
// - marker frame: both markers moved, both rulers snapshotted, the frame
//   rendered; held against the same frame of stand-in pictures under two
//   marks moving alike;
// - scroll frame: the adjustment moved by 7 pixels, the same frame (each
//   ruler's pass shifts its last picture and draws the 7 pixels brought into
//   sight); held against a frame of two new stand-in pictures.
// Every frame is drawn by the window's own GSK renderer: whole, into a
// texture (gsk_renderer_render_texture), or with --on-screen onto the window
// (gsk_renderer_render with the frame's update area, empty, to which the
// renderer adds what differs from its last frame, as in GTK's own frames,
// until the X server has drawn it). Each round times one frame of each kind
// in turn, each kind in a window of its own.
//
// --classic gives the rulers their own look (the hosted ruler's pass).
//
// Targets, into a texture under the Cairo renderer: what the rulers add to a
// marker frame at most 0.1 of a pass; a scroll frame at most one pass plus
// its drawing per ruler (the frame of two new stand-ins plus twice the pass
// and drawing), 1.2 times that in the rulers' own look, which draws the
// whole ruler for a scroll. Exits 0 when they are met (or for figures only:
// another renderer, --on-screen), 1 when one is missed, 2 when nothing could
// be measured.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vkrulers-gtk/vkrulers-gtk.h"

namespace {

using TClock = std::chrono::steady_clock;

// Frames rendered onto the window rather than whole into a texture.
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

// A picture made beforehand and kept as one node, as a widget keeps its
// picture: the stand-in that the rulers' frames are compared with, which
// costs the frame what a new picture of that size costs, and nothing to make.
class TStandIn {
 public:
  TStandIn(GskRenderer* renderer, int width, int height, double grey) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_paint(cr);
    // Something in it, so that nothing takes it for one colour.
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int x = 0; x < width; x += 10) cairo_rectangle(cr, x, height - 8, 1, 8);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    if (GSK_IS_CAIRO_RENDERER(renderer)) {
      FNode = gsk_cairo_node_new(&bounds);
      cairo_t* node = gsk_cairo_node_get_draw_context(FNode);
      cairo_set_source_surface(node, image, 0, 0);
      cairo_paint(node);
      cairo_destroy(node);
    } else {
      GBytes* bytes = g_bytes_new(
          cairo_image_surface_get_data(image),
          static_cast<gsize>(cairo_image_surface_get_stride(image)) * static_cast<gsize>(height));
      GdkTexture* texture =
          gdk_memory_texture_new(width, height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                 static_cast<gsize>(cairo_image_surface_get_stride(image)));
      g_bytes_unref(bytes);
      FNode = gsk_texture_node_new(texture, &bounds);
      g_object_unref(texture);
    }
    cairo_surface_destroy(image);
  }
  ~TStandIn() { gsk_render_node_unref(FNode); }
  TStandIn(const TStandIn&) = delete;
  TStandIn& operator=(const TStandIn&) = delete;
  GskRenderNode* Node() const { return FNode; }

 private:
  GskRenderNode* FNode = nullptr;
};

// What a frame shows of one ruler's place: the ruler itself, or a stand-in
// with a one-pixel mark at `mark` (none when negative).
struct TPart {
  GtkWidget* Ruler = nullptr;  // the ruler, or the one whose place a stand-in takes
  const TStandIn* StandIn = nullptr;
  double Mark = -1;
};

// A frame of `parts`, one under the other, rendered by the renderer of `window`.
void RenderFrame(GtkWidget* window, const std::vector<TPart>& parts) {
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  float y = 0;
  for (const TPart& part : parts) {
    GtkWidget* r = part.Ruler;
    const auto h = static_cast<float>(gtk_widget_get_height(r));
    gtk_snapshot_save(snapshot);
    graphene_point_t at = GRAPHENE_POINT_INIT(0, y);
    gtk_snapshot_translate(snapshot, &at);
    if (part.StandIn) {
      gtk_snapshot_append_node(snapshot, part.StandIn->Node());
      if (part.Mark >= 0) {
        const GdkRGBA mark = {0.2f, 0.4f, 0.9f, 1};
        graphene_rect_t column = GRAPHENE_RECT_INIT(static_cast<float>(part.Mark), 0, 1, h);
        gtk_snapshot_append_color(snapshot, &mark, &column);
      }
    } else {
      GTK_WIDGET_GET_CLASS(r)->snapshot(r, snapshot);
    }
    gtk_snapshot_restore(snapshot);
    y += h;
  }
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (!node) return;
  if (!gOnScreen) {
    graphene_rect_t bounds;
    gsk_render_node_get_bounds(node, &bounds);
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    g_object_unref(texture);
  } else {
    // GTK's own frames pass the surface's update area, empty unless the X
    // server asked for pixels: the renderer adds what differs from the last
    // frame. The frame is done when the server has drawn it.
    cairo_region_t* update = cairo_region_create();
    gsk_renderer_render(renderer, node, update);
    cairo_region_destroy(update);
    gdk_display_sync(gdk_display_get_default());
  }
  gsk_render_node_unref(node);
}

guint64 Passes(const std::vector<GtkWidget*>& rulers) {
  guint64 n = 0;
  for (GtkWidget* r : rulers) n += vk_ruler_get_pass_count(VK_RULER(r));
  return n;
}

// A window of its own for each kind of frame: a renderer compares a frame
// with the last one it drew.
GtkWidget* NewWindow(const std::vector<GtkWidget*>& children) {
  GtkWidget* window = gtk_window_new();
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  for (GtkWidget* child : children) gtk_box_append(GTK_BOX(box), child);
  gtk_window_set_child(GTK_WINDOW(window), box);
  gtk_window_present(GTK_WINDOW(window));
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  bool classic = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--on-screen") {
      gOnScreen = true;
    } else if (arg == "--classic") {
      classic = true;
    } else {
      std::fprintf(stderr,
                   "vkrulers_gtk_frame_bench: unknown argument %s (--on-screen, --classic)\n",
                   argv[i]);
      return 2;
    }
  }
  if (!gtk_init_check()) {
    std::fprintf(stderr,
                 "vkrulers_gtk_frame_bench: no display (run it through scripts/bench-gtk.sh)\n");
    return 2;
  }
  GtkAdjustment* adjustment = gtk_adjustment_new(5000, 0, 100000, 1, 100, 1920);
  const auto newRuler = [&] {
    GtkWidget* r = vk_hruler_new();
    g_object_set(r, "classic", classic, nullptr);
    gtk_widget_set_size_request(r, 1920, -1);
    gtk_widget_set_halign(r, GTK_ALIGN_START);
    return r;
  };
  std::vector<GtkWidget*> rulers;
  for (int i = 0; i < 2; ++i) {
    GtkWidget* r = newRuler();
    g_object_set(r, "adjustment", adjustment, "unit", VK_DOCUMENT_UNIT_MILLIMETRES, "resolution",
                 300.0, nullptr);
    rulers.push_back(r);
  }
  GtkWidget* alone = newRuler();
  // Rulers that only give the stand-ins' windows their size.
  GtkWidget* places[3] = {newRuler(), newRuler(), newRuler()};
  GtkWidget* rulersWindow = NewWindow(rulers);
  GtkWidget* aloneWindow = NewWindow({alone});
  GtkWidget* oneStandInWindow = NewWindow({places[0]});
  GtkWidget* markerStandInWindow = NewWindow({places[1], newRuler()});
  GtkWidget* scrollStandInWindow = NewWindow({places[2], newRuler()});
  GtkWidget* windows[] = {rulersWindow, aloneWindow, oneStandInWindow, markerStandInWindow,
                          scrollStandInWindow};
  Iterate();
  g_usleep(200000);
  Iterate();
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(rulersWindow));
  if (!renderer) {
    std::fprintf(stderr, "vkrulers_gtk_frame_bench: the window has no renderer\n");
    return 2;
  }
  const bool cairo = GSK_IS_CAIRO_RENDERER(renderer);
  const std::string rendererName = G_OBJECT_TYPE_NAME(renderer);
  constexpr int kRounds = 400;

  // The ranges the rulers show at the two places of the scroll.
  std::pair<double, double> shown[2];
  for (int i = 0; i < 2; ++i) {
    gtk_adjustment_set_value(adjustment, i == 0 ? 5000 : 5007);
    vk_ruler_get_range(VK_RULER(rulers[0]), &shown[i].first, &shown[i].second);
  }
  gtk_adjustment_set_value(adjustment, 5000);
  // The third ruler's two ranges: the first of those, and the second zoomed
  // by a thousandth, so that each of its passes draws the whole ruler (a
  // scroll by whole pixels shifts the last picture instead).
  const double span = shown[1].second - shown[1].first;
  const std::pair<double, double> ranges[2] = {shown[0],
                                               {shown[1].first, shown[1].first + span * 1.001}};
  for (GtkWidget* r : rulers) vk_ruler_set_show_marker(VK_RULER(r), TRUE);
  const double markerPlaces[2] = {10, 20};
  double columns[2];
  for (int i = 0; i < 2; ++i)
    columns[i] = std::floor(vk_ruler_value_to_pixel(VK_RULER(rulers[0]), markerPlaces[i]));
  const int width = gtk_widget_get_width(alone), height = gtk_widget_get_height(alone);
  const TStandIn standIns[2] = {{renderer, width, height, 0.9}, {renderer, width, height, 0.8}};
  const std::vector<TPart> both = {{rulers[0]}, {rulers[1]}};
  RenderFrame(rulersWindow, both);

  // Each round times one frame of each kind in turn, so that a change in the
  // load of a shared machine falls on all of them alike:
  // - the alone ruler's pass and node (a new range, its snapshot), no frame;
  // - a frame of it with a new range, and the frame of its place with a new stand-in;
  // - a marker frame of the two rulers, and of their stand-ins under moving marks;
  // - a scroll frame of the two rulers, and of their places with new stand-ins.
  std::vector<double> pass, passFrame, plainOne, marker, markerPlain, scroll, scrollPlain;
  const auto time = [](std::vector<double>& into, const std::function<void()>& step) {
    const auto t0 = TClock::now();
    step();
    into.push_back(std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
  };
  const guint64 alonePasses = vk_ruler_get_pass_count(VK_RULER(alone));
  guint64 markerPasses = 0, scrollPasses = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int turn = round % 2;
    time(pass, [&] {
      vk_ruler_set_range(VK_RULER(alone), ranges[0].first, ranges[0].second);
      GtkSnapshot* snapshot = gtk_snapshot_new();
      GTK_WIDGET_GET_CLASS(alone)->snapshot(alone, snapshot);
      GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
      if (node) gsk_render_node_unref(node);
    });
    time(passFrame, [&] {
      vk_ruler_set_range(VK_RULER(alone), ranges[1].first, ranges[1].second);
      RenderFrame(aloneWindow, {{alone}});
    });
    time(plainOne, [&] { RenderFrame(oneStandInWindow, {{places[0], &standIns[turn]}}); });
    guint64 before = Passes(rulers);
    time(marker, [&] {
      for (GtkWidget* r : rulers) vk_ruler_set_position(VK_RULER(r), markerPlaces[turn]);
      RenderFrame(rulersWindow, both);
    });
    markerPasses += Passes(rulers) - before;
    time(markerPlain, [&] {
      RenderFrame(markerStandInWindow, {{places[1], &standIns[0], columns[turn]},
                                        {places[1], &standIns[0], columns[turn]}});
    });
    before = Passes(rulers);
    time(scroll, [&] {
      gtk_adjustment_set_value(adjustment, turn ? 5000 : 5007);
      RenderFrame(rulersWindow, both);
    });
    scrollPasses += Passes(rulers) - before;
    time(scrollPlain, [&] {
      RenderFrame(scrollStandInWindow,
                  {{places[2], &standIns[turn]}, {places[2], &standIns[turn]}});
    });
  }
  const guint64 passesRun = vk_ruler_get_pass_count(VK_RULER(alone)) - alonePasses;
  for (GtkWidget* w : windows) gtk_window_destroy(GTK_WINDOW(w));

  if (passesRun != 2u * kRounds || markerPasses != 0 || scrollPasses != 2u * kRounds) {
    std::fprintf(stderr,
                 "vkrulers_gtk_frame_bench: not measured: %llu passes for %d range changes, "
                 "marker frames %s, scroll frames %s\n",
                 static_cast<unsigned long long>(passesRun), 2 * kRounds,
                 markerPasses == 0 ? "drew no ruler" : "drew rulers",
                 scrollPasses == 2u * kRounds ? "one pass per ruler" : "not one pass per ruler");
    return 2;
  }
  const double passTime = Median(pass);
  const double passAndDrawing = std::max(Median(passFrame) - Median(plainOne), 0.0);
  const double markerTime = Median(marker), markerPlainTime = Median(markerPlain);
  const double scrollTime = Median(scroll), scrollPlainTime = Median(scrollPlain);
  const double markerWork = std::max(markerTime - markerPlainTime, 0.0);
  const double markerRatio = markerWork / passTime;
  // The rulers' own look draws the whole ruler for a scroll (its labels
  // depend on the first tick in sight): its frame after a change keeps the
  // earlier target of 1.2 times the pass and what showing it costs.
  const double scrollLimit = (classic ? 1.2 : 1.0) * (scrollPlainTime + 2 * passAndDrawing);
  const bool targets = cairo && !gOnScreen;
  std::printf("renderer: %s, %s look, frames %s\n", rendererName.c_str(),
              classic ? "the rulers' own" : "canvas",
              gOnScreen ? "rendered onto the window (what changed since the last frame)"
                        : "rendered whole into a texture");
  std::printf("| figure | measured | limit |\n| --- | ---: | ---: |\n");
  std::printf("| one ruler's pass (1920 px) | %.1f us | |\n", passTime);
  std::printf(
      "| frame of one ruler after a pass, less that of a new stand-in picture | %.1f us | |\n",
      passAndDrawing);
  std::printf("| marker frame of two rulers | %.1f us | |\n", markerTime);
  std::printf("| the same with stand-in pictures under moving marks | %.1f us | |\n",
              markerPlainTime);
  if (targets)
    std::printf("| what the rulers add to a marker frame, over a pass | %.3f | 0.1 |\n",
                markerRatio);
  else
    std::printf("| what the rulers add to a marker frame | %.1f us | |\n", markerWork);
  std::printf("| frame of two new stand-in pictures | %.1f us | |\n", scrollPlainTime);
  if (targets)
    std::printf("| scroll frame of two rulers | %.1f us | %.1f us |\n", scrollTime, scrollLimit);
  else
    std::printf("| scroll frame of two rulers | %.1f us | |\n", scrollTime);
  if (!targets) return 0;
  return markerRatio <= 0.1 && scrollTime <= scrollLimit ? 0 : 1;
}
