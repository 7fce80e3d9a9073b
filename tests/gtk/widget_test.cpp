// The ruler widgets in a real GTK main loop on an X server of their own
// (run by with-xvfb.sh): their pictures against `vkruler render`, the scale
// factor, notify, GtkBuilder, the marker under real pointer motion, resizing,
// printing, accessibility and bad input.
#include <gtest/gtest.h>

#include <fstream>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PngPixels.h"
#include "support/ProcessRun.h"
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers-gtk/vkrulers-gtk.hpp"

// From gdk/x11/gdkx.h, whose X11 headers' macros (Status, None) clash with ours.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace {

namespace fs = std::filesystem;
using testsupport::TPixels;

const fs::path kVkruler = VKRULER_EXE;

void Iterate(int rounds = 30) {
  for (int i = 0; i < rounds; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The GLib messages of one test: criticals and warnings are recorded, not printed.
struct TLogCapture {
  struct TMessage {
    GLogLevelFlags Level;
    std::string Text;
  };
  static std::vector<TMessage>& Messages() {
    static std::vector<TMessage> messages;
    return messages;
  }
  static GLogWriterOutput Writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
      for (gsize i = 0; i < n; ++i) {
        if (std::string_view(fields[i].key) == "MESSAGE") {
          const auto* text = static_cast<const char*>(fields[i].value);
          const std::string message =
              fields[i].length < 0 ? std::string(text) : std::string(text, fields[i].length);
          // Nothing here is about the rulers.
          if (message.find("session bus") != std::string::npos) return G_LOG_WRITER_HANDLED;
          Messages().push_back({level, message});
        }
      }
      return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, n, nullptr);
  }
  int Count(GLogLevelFlags level) const {
    int count = 0;
    for (const auto& m : Messages()) count += (m.Level & level) ? 1 : 0;
    return count;
  }
  std::string All() const {
    std::string all;
    for (const auto& m : Messages()) all += m.Text + "\n";
    return all;
  }
  TLogCapture() { Messages().clear(); }
  ~TLogCapture() { Messages().clear(); }
};

// A window holding `child`, shown and laid out.
struct TWindow {
  GtkWidget* Window = nullptr;
  explicit TWindow(GtkWidget* child, int width = -1, int height = -1) {
    Window = gtk_window_new();
    g_object_ref_sink(Window);
    gtk_window_set_decorated(GTK_WINDOW(Window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(Window), width, height);
    gtk_window_set_child(GTK_WINDOW(Window), child);
    gtk_window_present(GTK_WINDOW(Window));
    Iterate();
  }
  ~TWindow() {
    gtk_window_destroy(GTK_WINDOW(Window));
    g_object_unref(Window);
    Iterate(2);
  }
};

int ScaleFactor() {
  GdkDisplay* display = gdk_display_get_default();
  GListModel* monitors = gdk_display_get_monitors(display);
  auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
  const int scale = gdk_monitor_get_scale_factor(monitor);
  g_object_unref(monitor);
  return scale;
}

// The widget as the next frame shows it, in device pixels, through its
// paintable rendered with Cairo.
TPixels Picture(GtkWidget* widget) {
  const int w = gtk_widget_get_width(widget);
  const int h = gtk_widget_get_height(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, w, h);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * scale, h * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  if (node) gsk_render_node_draw(node, cr);
  cairo_destroy(cr);
  TPixels pixels = testsupport::PixelsOf(surface);
  cairo_surface_destroy(surface);
  if (node) gsk_render_node_unref(node);
  g_object_unref(paintable);
  return pixels;
}

// Sets a property from its text, as a .ui file would.
void SetFromText(GObject* object, const char* name, const char* text) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
  ASSERT_NE(spec, nullptr) << name;
  GtkBuilder* builder = gtk_builder_new();
  GValue value = G_VALUE_INIT;
  GError* error = nullptr;
  ASSERT_TRUE(gtk_builder_value_from_string(builder, spec, text, &value, &error))
      << name << "=" << text << ": " << (error ? error->message : "");
  g_object_set_property(object, name, &value);
  g_value_unset(&value);
  g_object_unref(builder);
}

// Every property's value as text.
std::map<std::string, std::string> Values(GObject* object) {
  std::map<std::string, std::string> values;
  guint n = 0;
  GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &n);
  for (guint i = 0; i < n; ++i) {
    if (!(specs[i]->flags & G_PARAM_READABLE)) continue;
    if (!g_type_is_a(specs[i]->owner_type, VK_TYPE_RULER)) continue;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, specs[i]->value_type);
    g_object_get_property(object, specs[i]->name, &value);
    gchar* text = g_strdup_value_contents(&value);
    if (G_VALUE_HOLDS(&value, PANGO_TYPE_FONT_DESCRIPTION)) {
      g_free(text);
      text = pango_font_description_to_string(
          static_cast<PangoFontDescription*>(g_value_get_boxed(&value)));
    } else if (G_VALUE_HOLDS(&value, GDK_TYPE_RGBA)) {
      g_free(text);
      text = gdk_rgba_to_string(static_cast<GdkRGBA*>(g_value_get_boxed(&value)));
    }
    values[specs[i]->name] = text;
    g_free(text);
    g_value_unset(&value);
  }
  g_free(specs);
  return values;
}

// Counts notify per property name.
struct TNotifyCount {
  std::map<std::string, int> Counts;
  gulong Handler = 0;
  GObject* Object;
  explicit TNotifyCount(GObject* object) : Object(object) {
    Handler = g_signal_connect(object, "notify",
                               G_CALLBACK(+[](GObject*, GParamSpec* spec, gpointer data) {
                                 ++static_cast<TNotifyCount*>(data)->Counts[spec->name];
                               }),
                               this);
  }
  ~TNotifyCount() { g_signal_handler_disconnect(Object, Handler); }
};

// A property set of the picture table: the words of `vkruler render --set`
// and the same values as a .ui file writes them.
struct TSet {
  const char* Word;
  const char* Name;
  const char* Text;
};
struct TPictureCase {
  const char* Label;
  bool Horizontal;
  int Width, Height;
  std::vector<TSet> Sets;
};

const std::vector<TPictureCase>& PictureCases() {
  static const std::vector<TPictureCase> cases = {
      {"hruler defaults", true, 320, 33, {}},
      {"vruler defaults", false, 33, 240, {}},
      {"hruler range and decimals",
       true,
       400,
       40,
       {{"XMin=-1.5", "x-min", "-1.5"},
        {"XMax=2.5", "x-max", "2.5"},
        {"Decimals=1", "decimals", "1"},
        {"Height=40", "height", "40"}}},
      {"hruler millimetres at the bottom, colours of its own",
       true,
       500,
       33,
       {{"LengthUnits=luActualMM", "length-units", "actual-mm"},
        {"DivisionPlacement=dpBottom", "division-placement", "bottom"},
        {"Color=clNavy", "color", "#000080"},
        {"TicColor=clYellow", "tic-color", "#ffff00"},
        {"Font.Color=clYellow", "font-color", "#ffff00"}}},
      {"hruler inches right to left, bevels",
       true,
       420,
       33,
       {{"LengthUnits=luActualInches", "length-units", "actual-inches"},
        {"InchDivisions=16", "inch-divisions", "16"},
        {"LeftToRight=false", "left-to-right", "false"},
        {"BevelInner=bvLowered", "bevel-inner", "lowered"},
        {"BevelWidth=2", "bevel-width", "2"}}},
      {"vruler millimetres bottom to top, middle ticks, larger font",
       false,
       40,
       300,
       {{"LengthUnits=luActualMM", "length-units", "actual-mm"},
        {"BottomToTop=true", "bottom-to-top", "true"},
        {"DivisionPlacement=dpVMiddle", "division-placement", "v-middle"},
        {"Width=40", "width", "40"},
        {"Font.Size=8", "font", "arial 8"}}},
      {"vruler scientific labels, no border",
       false,
       33,
       260,
       {{"YMin=0", "y-min", "0"},
        {"YMax=0.000002", "y-max", "0.000002"},
        {"AutoLabelFormat=true", "auto-label-format", "true"},
        {"ShowBorder=false", "show-border", "false"}}},
  };
  return cases;
}

GtkWidget* NewRuler(bool horizontal) {
  return horizontal ? vk_hruler_new() : vk_vruler_new();
}

class Widget : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScaleFactor() != 1) GTEST_SKIP() << "for scale factor 1";
  }
};

// At scale 1 the widget shows exactly what `vkruler render` draws of a form
// holding the same ruler, for both classes and every property set of the table.
TEST_F(Widget, PictureEqualsRenderedForm) {
  const fs::path dir = fs::temp_directory_path() / ("vkrulers-gtk-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const TPictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.Label);
    GtkWidget* ruler = NewRuler(c.Horizontal);
    for (const TSet& s : c.Sets) SetFromText(G_OBJECT(ruler), s.Name, s.Text);
    gtk_widget_set_size_request(ruler, c.Width, c.Height);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_halign(ruler, GTK_ALIGN_START);
    gtk_widget_set_valign(ruler, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(box), ruler);
    TWindow window(box);
    ASSERT_EQ(gtk_widget_get_width(ruler), c.Width);
    ASSERT_EQ(gtk_widget_get_height(ruler), c.Height);
    const TPixels shown = Picture(ruler);

    const fs::path png = dir / "expected.png";
    std::vector<std::string> args = {"render", "--new", c.Horizontal ? "THRuler" : "TVRuler"};
    for (const TSet& s : c.Sets) args.insert(args.end(), {"--set", s.Word});
    args.insert(args.end(), {"--set", "Width=" + std::to_string(c.Width), "--set",
                             "Height=" + std::to_string(c.Height), "-o", png.string()});
    const auto run = testsupport::RunProcess(kVkruler.string(), args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::optional<TPixels> expected = testsupport::ReadPng(png);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->Width, shown.Width);
    ASSERT_EQ(expected->Height, shown.Height);
    int differing = 0;
    for (int y = 0; y < shown.Height; ++y)
      for (int x = 0; x < shown.Width; ++x)
        if (shown.At(x, y) != expected->At(x, y) && differing++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": shown " << std::hex << shown.At(x, y)
                        << ", rendered " << expected->At(x, y);
    EXPECT_EQ(differing, 0);
  }
  fs::remove_all(dir);
}

// Each set notifies exactly the properties whose values changed, once each,
// the ones the ruler changes by itself included; an equal value notifies nothing.
TEST_F(Widget, NotifyOncePerChangedProperty) {
  struct TStep {
    const char* Name;
    const char* Text;
    std::vector<std::string> AlsoChanged;  // besides the property set
  };
  const std::vector<TStep> steps = {
      {"x-min", "500", {"x-max"}},           // the span guard moves x-max on the pass
      {"x-min", "500", {}},                  // the same value: nothing
      {"decimals", "3", {"auto-decimals"}},  // a decimals of its own ends the automatic ones
      {"auto-decimals", "true", {"decimals"}},
      {"x-max", "2000000", {"decimals"}},
      {"auto-label-format", "true", {"label-format"}},  // the long range's labels turn scientific
      {"tic-color", "#ff0000", {"auto-color"}},
      {"auto-color", "true", {"tic-color"}},  // the automatic colour is back on the pass
      {"height", "40", {}},
  };
  GtkWidget* ruler = vk_hruler_new();
  TWindow window(ruler, 400, -1);
  for (const TStep& step : steps) {
    SCOPED_TRACE(std::string(step.Name) + "=" + step.Text);
    const auto before = Values(G_OBJECT(ruler));
    const guint64 passes = vk_ruler_get_pass_count(VK_RULER(ruler));
    TNotifyCount notify(G_OBJECT(ruler));
    SetFromText(G_OBJECT(ruler), step.Name, step.Text);
    Iterate(5);
    const auto after = Values(G_OBJECT(ruler));
    std::map<std::string, int> changed;
    for (const auto& [name, value] : after)
      if (before.at(name) != value) changed[name] = 1;
    EXPECT_EQ(notify.Counts, changed);
    for (const std::string& name : step.AlsoChanged) EXPECT_EQ(changed.count(name), 1u) << name;
    if (changed.empty()) {
      EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes);
    }
  }
}

// A property set repaints the widget in the same frame: its picture changes.
TEST_F(Widget, SetRepaints) {
  GtkWidget* ruler = vk_vruler_new();
  TWindow window(ruler, -1, 300);
  const TPixels before = Picture(ruler);
  g_object_set(ruler, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, nullptr);
  Iterate(3);
  EXPECT_NE(Picture(ruler).Values, before.Values);
}

TEST_F(Widget, BuilderMakesBothRulers) {
  const char* ui = R"(<interface>
  <object class="GtkWindow" id="window">
    <property name="decorated">false</property>
    <child>
      <object class="GtkGrid">
        <child>
          <object class="VkHRuler" id="top">
            <property name="hexpand">true</property>
            <property name="length-units">actual-mm</property>
            <property name="division-placement">bottom</property>
            <property name="tic-color">navy</property>
            <property name="font">Liberation Sans 7</property>
            <layout><property name="column">1</property><property name="row">0</property></layout>
          </object>
        </child>
        <child>
          <object class="VkVRuler" id="side">
            <property name="vexpand">true</property>
            <property name="y-min">-5</property>
            <property name="y-max">5</property>
            <property name="bottom-to-top">true</property>
            <property name="width">40</property>
            <layout><property name="column">0</property><property name="row">1</property></layout>
          </object>
        </child>
      </object>
    </child>
  </object>
</interface>)";
  GtkBuilder* builder = gtk_builder_new_from_string(ui, -1);
  GObject* top = gtk_builder_get_object(builder, "top");
  GObject* side = gtk_builder_get_object(builder, "side");
  ASSERT_TRUE(VK_IS_HRULER(top));
  ASSERT_TRUE(VK_IS_VRULER(side));
  vkrulers::THRuler& h = vkrulers::gtk::HostedRuler(VK_HRULER(top));
  vkrulers::TVRuler& v = vkrulers::gtk::HostedRuler(VK_VRULER(side));
  EXPECT_EQ(h.LengthUnits(), vkrulers::luActualMM);
  EXPECT_EQ(h.DivisionPlacement(), vkrulers::dpBottom);
  EXPECT_EQ(h.TicColor(), vcl::clNavy);
  EXPECT_EQ(h.Font().Name(), "Liberation Sans");
  EXPECT_EQ(h.Font().Size(), 7);
  EXPECT_EQ(v.YMin(), -5);
  EXPECT_EQ(v.YMax(), 5);
  EXPECT_TRUE(v.BottomToTop());
  GtkWidget* window = GTK_WIDGET(gtk_builder_get_object(builder, "window"));
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
  gtk_window_present(GTK_WINDOW(window));
  Iterate();
  EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(side)), 40);
  EXPECT_EQ(gtk_widget_get_height(GTK_WIDGET(top)), 33);
  EXPECT_EQ(v.Height(), gtk_widget_get_height(GTK_WIDGET(side)));
  gtk_window_destroy(GTK_WINDOW(window));
  g_object_unref(builder);
}

// A ruler built from a .ui file with ten properties is drawn once, when it is
// first shown, and looks as one given the same properties one by one in code.
TEST_F(Widget, BuilderRulerWithTenPropertiesRunsOnePass) {
  const char* ui = R"(<interface>
  <object class="VkHRuler" id="ruler">
    <property name="length-units">custom</property>
    <property name="x-min">-20</property>
    <property name="x-max">180</property>
    <property name="x-div">5</property>
    <property name="left-to-right">false</property>
    <property name="division-placement">h-middle</property>
    <property name="color">#FFFFE0</property>
    <property name="bevel-width">2</property>
    <property name="show-border">false</property>
    <property name="font">Liberation Sans 7</property>
  </object>
</interface>)";
  GtkBuilder* builder = gtk_builder_new_from_string(ui, -1);
  GtkWidget* built = GTK_WIDGET(g_object_ref(gtk_builder_get_object(builder, "ruler")));
  g_object_unref(builder);
  EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(built)), 0u);
  GtkWidget* coded = vk_hruler_new();
  GdkRGBA light;
  gdk_rgba_parse(&light, "#FFFFE0");
  g_object_set(coded, "length-units", VK_LENGTH_UNITS_CUSTOM, "x-min", -20.0, "x-max", 180.0,
               "x-div", 5.0, "left-to-right", FALSE, "division-placement",
               VK_HR_DIVISION_PLACEMENT_H_MIDDLE, "color", &light, "bevel-width", 2, "show-border",
               FALSE, "font", "Liberation Sans 7", nullptr);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), built);
  gtk_box_append(GTK_BOX(box), coded);
  TWindow window(box, 300, -1);
  EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(built)), 1u);
  EXPECT_EQ(Picture(built).Values, Picture(coded).Values);
  g_object_unref(built);
}

// Real pointer motion over a tracked canvas (XTest through xdotool) puts both
// rulers' markers at the pointer's place in millimetres, drawn over the
// kept picture with no ruler pass; leaving hides them.
TEST_F(Widget, PointerMotionMovesMarkers) {
  const fs::path xdotool = testsupport::RunProcess("sh", {"-c", "command -v xdotool"}).Out.empty()
                               ? fs::path()
                               : fs::path("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  GtkWidget* grid = gtk_grid_new();
  GtkWidget* top = vk_hruler_new();
  GtkWidget* side = vk_vruler_new();
  GtkWidget* canvas = gtk_drawing_area_new();
  gtk_widget_set_hexpand(canvas, TRUE);
  gtk_widget_set_vexpand(canvas, TRUE);
  gtk_grid_attach(GTK_GRID(grid), top, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), side, 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), canvas, 1, 1, 1, 1);
  g_object_set(top, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, nullptr);
  g_object_set(side, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, "bottom-to-top", FALSE, nullptr);
  vk_ruler_track_widget(VK_RULER(top), canvas);
  vk_ruler_track_widget(VK_RULER(side), canvas);
  TWindow window(grid, 500, 400);
  const guint64 topPasses = vk_ruler_get_pass_count(VK_RULER(top));
  const guint64 sidePasses = vk_ruler_get_pass_count(VK_RULER(side));
  const TPixels plain = Picture(top);

  // 133 and 97 pixels into the canvas, which starts 33 pixels in on each axis.
  graphene_point_t at = GRAPHENE_POINT_INIT(133, 97), inWindow;
  ASSERT_TRUE(gtk_widget_compute_point(canvas, window.Window, &at, &inWindow));
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.Window));
  const auto xid = std::to_string(gdk_x11_surface_get_xid(surface));
  const auto moved = testsupport::RunProcess(
      "xdotool", {"mousemove", "--sync", "--window", xid, std::to_string(int(inWindow.x)),
                  std::to_string(int(inWindow.y))});
  ASSERT_EQ(moved.Status, 0) << moved.Err;
  for (int i = 0; i < 100 && !vk_ruler_get_show_marker(VK_RULER(side)); ++i) Iterate(1);
  ASSERT_TRUE(vk_ruler_get_show_marker(VK_RULER(top)));
  ASSERT_TRUE(vk_ruler_get_show_marker(VK_RULER(side)));
  // The millimetre scale at 96 pixels per inch: 19 pixels (Round(96 / 5.08)) per 5 mm.
  // GTK hands coordinates on in single precision.
  EXPECT_NEAR(vk_ruler_get_position(VK_RULER(top)), 133 * 5.0 / 19, 1e-4);
  EXPECT_NEAR(vk_ruler_get_position(VK_RULER(side)), 97 * 5.0 / 19, 1e-4);
  Iterate(5);
  EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(top)), topPasses);
  EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(side)), sidePasses);

  // On its pixels: the column of the marker only, in the highlight colour.
  const TPixels marked = Picture(top);
  for (int x = 0; x < marked.Width; ++x) {
    const bool differs = marked.At(x, 10) != plain.At(x, 10);
    EXPECT_EQ(differs, x == 133) << "column " << x;
  }
  const TPixels sideMarked = Picture(side);
  EXPECT_NE(sideMarked.At(16, 97), 0u);
  EXPECT_EQ(sideMarked.At(16, 97), marked.At(133, 10));

  // Out of the canvas, over the side ruler: the markers go.
  const auto left = testsupport::RunProcess(
      "xdotool", {"mousemove", "--sync", "--window", xid, "5", std::to_string(int(inWindow.y))});
  ASSERT_EQ(left.Status, 0) << left.Err;
  for (int i = 0; i < 100 && vk_ruler_get_show_marker(VK_RULER(top)); ++i) Iterate(1);
  EXPECT_FALSE(vk_ruler_get_show_marker(VK_RULER(top)));
  EXPECT_FALSE(vk_ruler_get_show_marker(VK_RULER(side)));
  EXPECT_EQ(Picture(top).Values, plain.Values);
}

// Resizing the window (through the X server, as a user or a window manager
// does) draws the ruler once per new size; the size it already has, never.
TEST_F(Widget, OnePassPerNewSize) {
  GtkWidget* ruler = vk_hruler_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), ruler);
  TWindow window(box, 300, 60);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.Window));
  const auto xid = std::to_string(gdk_x11_surface_get_xid(surface));
  for (int width : {350, 420, 420, 380}) {
    SCOPED_TRACE(width);
    const guint64 passes = vk_ruler_get_pass_count(VK_RULER(ruler));
    const bool changes = gtk_widget_get_width(ruler) != width;
    const auto resized = testsupport::RunProcess(
        "xdotool", {"windowsize", "--sync", xid, std::to_string(width), "60"});
    ASSERT_EQ(resized.Status, 0) << resized.Err;
    for (int i = 0; i < 100 && gtk_widget_get_width(ruler) != width; ++i) Iterate(1);
    Iterate(5);
    ASSERT_EQ(gtk_widget_get_width(ruler), width);
    EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes + (changes ? 1 : 0));
    EXPECT_EQ(vkrulers::gtk::HostedRuler(VK_HRULER(ruler)).Width(), width);
  }
  // Expanded across, the ruler is as thick as its allocation.
  gtk_widget_set_vexpand(ruler, TRUE);
  Iterate(10);
  EXPECT_EQ(vkrulers::gtk::HostedRuler(VK_HRULER(ruler)).Height(), 60);
  EXPECT_EQ(vkrulers::gtk::HostedRuler(VK_HRULER(ruler)).Height(), gtk_widget_get_height(ruler));
}

TEST_F(Widget, AccessibleDescriptionFollowsProperties) {
  GtkWidget* ruler = vk_hruler_new();
  TWindow window(ruler, 300, -1);
  EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(ruler), GTK_ACCESSIBLE_ROLE_IMG));
  auto check = [&](const char* text) {
    char* error = gtk_test_accessible_check_property(GTK_ACCESSIBLE(ruler),
                                                     GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text);
    EXPECT_EQ(error, nullptr) << error;
    g_free(error);
  };
  check("Horizontal ruler from 0 to 100");
  g_object_set(ruler, "x-min", -2.5, nullptr);
  check("Horizontal ruler from -2.5 to 100");
  g_object_set(ruler, "length-units", VK_LENGTH_UNITS_ACTUAL_INCHES, "position", 1.25,
               "show-marker", TRUE, nullptr);
  check("Horizontal ruler in inches, marker at 1.25 in");
  // While shown, the marker's place is told with the next frame.
  vk_ruler_set_position(VK_RULER(ruler), 2.5);
  Iterate(5);
  check("Horizontal ruler in inches, marker at 2.5 in");
  g_object_set(ruler, "show-marker", FALSE, nullptr);
  check("Horizontal ruler in inches");
}

TEST_F(Widget, PrintsThroughThePlatformPrinter) {
  const fs::path dir =
      fs::temp_directory_path() / ("vkrulers-gtk-print-" + std::to_string(getpid()));
  fs::create_directories(dir);
  GtkWidget* ruler = g_object_ref_sink(vk_vruler_new());
  GError* error = nullptr;
  ASSERT_TRUE(vk_rulers_use_pdf_printer((dir / "ruler.pdf").c_str(), &error));
  EXPECT_TRUE(vk_ruler_print(VK_RULER(ruler), 1, 1, &error)) << error->message;
  EXPECT_EQ(testsupport::ReadFile(dir / "ruler.pdf").substr(0, 5), "%PDF-");
  // A printer whose file cannot be written: a GError that names it.
  ASSERT_TRUE(vk_rulers_use_pdf_printer((dir / "missing" / "ruler.pdf").c_str(), &error));
  EXPECT_FALSE(vk_ruler_print(VK_RULER(ruler), 1, 1, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain, VK_RULER_ERROR);
  EXPECT_NE(std::string(error->message).find("missing"), std::string::npos) << error->message;
  g_clear_error(&error);
  g_object_unref(ruler);
  fs::remove_all(dir);
}

// Bad input is a critical or a warning that names it, and changes nothing.
TEST_F(Widget, BadInputWarnsAndChangesNothing) {
  GtkWidget* ruler = vk_hruler_new();
  TWindow window(ruler, 300, -1);
  const auto before = Values(G_OBJECT(ruler));
  TLogCapture log;
  vk_ruler_track_widget(VK_RULER(ruler), nullptr);
  vk_ruler_untrack_widget(VK_RULER(ruler), nullptr);
  vk_ruler_track_widget(nullptr, ruler);
  GtkWidget* stranger = g_object_ref_sink(gtk_label_new(""));
  vk_ruler_untrack_widget(VK_RULER(ruler), stranger);  // never tracked
  vk_ruler_set_position(VK_RULER(ruler), NAN);
  EXPECT_EQ(log.Count(G_LOG_LEVEL_CRITICAL), 5) << log.All();

  const GdkRGBA translucent = {1, 0, 0, 0.5};
  g_object_set(ruler, "color", &translucent, nullptr);
  g_object_set(ruler, "tic-color", nullptr, nullptr);
  PangoFontDescription* pixels = pango_font_description_from_string("Sans 12px");
  g_object_set(ruler, "font-desc", pixels, nullptr);
  pango_font_description_free(pixels);
  PangoFontDescription* fraction = pango_font_description_from_string("Sans 6.5");
  g_object_set(ruler, "font-desc", fraction, nullptr);
  pango_font_description_free(fraction);
  g_object_set(ruler, "x-max", NAN, nullptr);
  g_object_set(ruler, "decimals", 256, nullptr);
  g_object_set(ruler, "position", INFINITY, nullptr);
  g_object_set(ruler, "width", 10, nullptr);  // the length follows the allocation
  EXPECT_EQ(log.Count(G_LOG_LEVEL_WARNING), 8) << log.All();
  EXPECT_EQ(Values(G_OBJECT(ruler)), before);

  // A tracked widget that is finalized is tracked no more; a ruler that goes
  // takes its controllers off the widgets it tracked.
  GtkWidget* canvas = g_object_ref_sink(gtk_drawing_area_new());
  GtkWidget* other = vk_vruler_new();
  g_object_ref_sink(other);
  vk_ruler_track_widget(VK_RULER(ruler), canvas);
  vk_ruler_track_widget(VK_RULER(other), canvas);
  vk_ruler_track_widget(VK_RULER(other), stranger);
  g_object_unref(canvas);
  // Destroyed while still referenced: untracked then; tracking it again is a critical.
  GtkWidget* label = g_object_ref_sink(gtk_label_new(""));
  GtkWidget* holder = gtk_window_new();
  gtk_window_set_child(GTK_WINDOW(holder), label);
  vk_ruler_track_widget(VK_RULER(ruler), label);
  gtk_window_destroy(GTK_WINDOW(holder));
  g_object_run_dispose(G_OBJECT(label));
  vk_ruler_untrack_widget(VK_RULER(ruler), label);  // no longer tracked: a critical
  EXPECT_EQ(log.Count(G_LOG_LEVEL_CRITICAL), 6) << log.All();
  g_object_unref(label);
  vk_ruler_untrack_widget(VK_RULER(other), stranger);
  vk_ruler_track_widget(VK_RULER(other), stranger);
  g_object_unref(other);
  GListModel* controllers = gtk_widget_observe_controllers(stranger);
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
    EXPECT_STRNE(gtk_event_controller_get_name(controller), "vk-ruler-tracking");
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  g_object_unref(stranger);
  EXPECT_EQ(log.Count(G_LOG_LEVEL_CRITICAL), 6) << log.All();
}

// The screen of a monitor: the calibration first, then its physical size,
// then 96 pixels per inch; its size where GDK gives one.
TEST(MonitorScreen, ResolutionFromCalibrationSizeOrDefault) {
  using vkrulers::gtk::TMonitorInfo;
  using vkrulers::gtk::TScreenSource;
  struct TCase {
    TMonitorInfo Monitor;
    std::optional<double> Calibrated;
    int Width, PixelsPerInch;
    TScreenSource Source;
  };
  const vcl::TScreen fallback;
  const TCase cases[] = {
      {{"a", 2560, 1440, 108.79}, std::nullopt, 2560, 109, TScreenSource::Monitor},
      {{"a", 2560, 1440, 108.79}, 120.4, 2560, 120, TScreenSource::Calibrated},
      {{"b", 1280, 800, std::nullopt}, std::nullopt, 1280, 96, TScreenSource::Default},
      {{"c", 0, 0, std::nullopt}, std::nullopt, fallback.Width(), 96, TScreenSource::Default},
      // A physical size GDK got wrong (a few millimetres): not taken as a resolution.
      {{"d", 1920, 1080, 9000.0}, std::nullopt, 1920, 96, TScreenSource::Default},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Monitor.Id);
    const auto values = vkrulers::gtk::ScreenValuesOf(c.Monitor, c.Calibrated, fallback);
    EXPECT_EQ(values.Width, c.Width);
    EXPECT_EQ(values.PixelsPerInch, c.PixelsPerInch);
    EXPECT_EQ(values.Source, c.Source);
  }
  // The Xvfb monitor tells its size: 1920 pixels on 508 mm. Without a
  // provider the widgets read no settings file, not even vkdesign's.
  const fs::path config =
      fs::temp_directory_path() / ("vkrulers-gtk-xdg-" + std::to_string(getpid()));
  fs::create_directories(config / "vkdesign");
  {
    GdkMonitor* first =
        GDK_MONITOR(g_list_model_get_item(gdk_display_get_monitors(gdk_display_get_default()), 0));
    std::string key = vkrulers::gtk::DescribeMonitor(first).Id;
    for (char& c : key)
      if (!g_ascii_isalnum(c)) c = '-';
    g_object_unref(first);
    std::ofstream(config / "vkdesign" / "settings.ini") << "[calibration]\n" << key << "=150\n";
  }
  const std::string previous = g_getenv("XDG_CONFIG_HOME") ? g_getenv("XDG_CONFIG_HOME") : "";
  g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
  {
    GtkWidget* ruler = vk_hruler_new();
    TWindow window(ruler, 300, -1);
    const auto shown = vkrulers::gtk::RulerScreen(VK_RULER(ruler));
    EXPECT_EQ(shown.Width, 1920);
    EXPECT_EQ(shown.PixelsPerInch, 96);
    EXPECT_EQ(shown.Source, TScreenSource::Monitor);
  }
  if (previous.empty())
    g_unsetenv("XDG_CONFIG_HOME");
  else
    g_setenv("XDG_CONFIG_HOME", previous.c_str(), TRUE);
  fs::remove_all(config);
  // The calibration the application provides for this monitor is the widgets';
  // another monitor keeps its own size.
  GdkMonitor* monitor =
      GDK_MONITOR(g_list_model_get_item(gdk_display_get_monitors(gdk_display_get_default()), 0));
  const std::string id = vkrulers::gtk::DescribeMonitor(monitor).Id;
  double calibrated = 120;
  vkrulers::gtk::SetCalibrationProvider(
      [&](const vkrulers::gtk::TMonitorInfo& m) -> std::optional<double> {
        if (m.Id != id) return std::nullopt;
        return calibrated;
      });
  {
    GtkWidget* ruler = vk_hruler_new();
    g_object_set(ruler, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, nullptr);
    TWindow window(ruler, 300, -1);
    const auto shown = vkrulers::gtk::RulerScreen(VK_RULER(ruler));
    EXPECT_EQ(shown.PixelsPerInch, 120);
    EXPECT_EQ(shown.Source, TScreenSource::Calibrated);
    // The window enters a monitor of another resolution (here the same monitor
    // calibrated anew, as GDK tells a move): one pass for it, another picture.
    calibrated = 150;
    const TPixels before = Picture(ruler);
    const guint64 passes = vk_ruler_get_pass_count(VK_RULER(ruler));
    g_signal_emit_by_name(gtk_native_get_surface(GTK_NATIVE(window.Window)), "enter-monitor",
                          monitor);
    Iterate(5);
    EXPECT_EQ(vkrulers::gtk::RulerScreen(VK_RULER(ruler)).PixelsPerInch, 150);
    EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes + 1);
    EXPECT_NE(Picture(ruler).Values, before.Values);
  }
  vkrulers::gtk::SetCalibrationProvider(nullptr);
  g_object_unref(monitor);
}

class Scale2 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScaleFactor() != 2) GTEST_SKIP() << "for GDK_SCALE=2";
  }
};

// At scale 2 every pixel of a tick row is a 2 x 2 block of device pixels at
// twice its place in the picture of scale 1.
TEST_F(Scale2, TicksCoverWholeDevicePixels) {
  const fs::path png =
      fs::temp_directory_path() / ("vkrulers-gtk-s2-" + std::to_string(getpid()) + ".png");
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "THRuler" : "TVRuler");
    GtkWidget* ruler = NewRuler(horizontal);
    g_object_set(ruler, "bevel-inner", VK_BEVEL_CUT_LOWERED, nullptr);
    const int w = horizontal ? 300 : 33, h = horizontal ? 33 : 300;
    gtk_widget_set_size_request(ruler, w, h);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_halign(ruler, GTK_ALIGN_START);
    gtk_widget_set_valign(ruler, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(box), ruler);
    TWindow window(box);
    ASSERT_EQ(gtk_widget_get_scale_factor(ruler), 2);
    const TPixels shown = Picture(ruler);
    ASSERT_EQ(shown.Width, 2 * w);
    const auto run = testsupport::RunProcess(
        kVkruler.string(), {"render", "--new", horizontal ? "THRuler" : "TVRuler", "--set",
                            "BevelInner=bvLowered", "--set", "Width=" + std::to_string(w), "--set",
                            "Height=" + std::to_string(h), "-o", png.string()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::optional<TPixels> single = testsupport::ReadPng(png);
    ASSERT_TRUE(single);
    // The tick rows (or columns): the outer 5 pixels across, where no label stands.
    int ticks = 0;
    for (int along = 0; along < (horizontal ? w : h); ++along) {
      for (int across = 0; across < 5; ++across) {
        const int x = horizontal ? along : across, y = horizontal ? across : along;
        const std::uint32_t c = single->At(x, y);
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            ASSERT_EQ(shown.At(2 * x + dx, 2 * y + dy), c) << x << "," << y;
        ticks += c == 0 ? 1 : 0;
      }
    }
    EXPECT_GT(ticks, 10);
    // The labels are drawn at the device's resolution, not enlarged: in the
    // rest of the ruler some 2 x 2 blocks hold more than one colour.
    int finer = 0;
    for (int along = 0; along < (horizontal ? w : h); ++along) {
      for (int across = 5; across < (horizontal ? h : w) - 5; ++across) {
        const int x = horizontal ? along : across, y = horizontal ? across : along;
        const std::uint32_t c = shown.At(2 * x, 2 * y);
        if (shown.At(2 * x + 1, 2 * y) != c || shown.At(2 * x, 2 * y + 1) != c ||
            shown.At(2 * x + 1, 2 * y + 1) != c)
          ++finer;
      }
    }
    EXPECT_GT(finer, 20);
  }
  fs::remove(png);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_setenv("GTK_A11Y", "test", TRUE);
  gtk_init();
  g_log_set_writer_func(TLogCapture::Writer, nullptr, nullptr);
  return RUN_ALL_TESTS();
}
