// The ruler widgets in a real GTK main loop on an X server of their own
// (run by with-xvfb.sh): their pictures against `vkruler render`, the scale
// factor, notify, GtkBuilder, the marker under real pointer motion, resizing,
// printing, accessibility and bad input.
#include <gtest/gtest.h>

#include <fstream>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PngPixels.h"
#include "support/ProcessRun.h"
#include "vcl/FormStream.h"
#include "vcl/PaintContext.h"
#include "vcl/backends/CairoRender.h"
#include "vkrulers-gtk/MonitorScreen.h"
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers-gtk/vkrulers-gtk.hpp"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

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

// Runs the main loop until `done` holds, or for at most 30 s (a loaded or
// sanitized machine is slow); whether it holds.
bool IterateUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Iterate(1);
  }
  return true;
}

// Waits for the next frame of `widget`'s window to have been drawn: what
// the widget asked to draw before is drawn by then.
void FrameDrawn(GtkWidget* widget) {
  bool drawn = false;
  const guint tick = gtk_widget_add_tick_callback(
      widget,
      +[](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &drawn, nullptr);
  // The tick comes before the frame's drawing, which is done in the same iteration.
  if (!IterateUntil([&] { return drawn; })) {
    gtk_widget_remove_tick_callback(widget, tick);
    ADD_FAILURE() << "no frame was drawn";
  }
  Iterate(1);
}

// Draws `widget` again and waits for that frame.
void NextFrame(GtkWidget* widget) {
  gtk_widget_queue_draw(widget);
  FrameDrawn(widget);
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
    EXPECT_TRUE(IterateUntil([&] { return gtk_widget_get_mapped(Window); })) << "not shown";
    NextFrame(Window);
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
  // The paintable holds what the last frame drew; a change since drops that
  // until the next frame draws the widget again.
  const auto drawn = [&] {
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget),
                           gtk_widget_get_height(widget));
    g_object_unref(paintable);
    return gtk_snapshot_free_to_node(snapshot);
  };
  GskRenderNode* node = drawn();
  if (!node && gtk_widget_get_mapped(widget)) {
    NextFrame(widget);
    node = drawn();
  }
  const int w = gtk_widget_get_width(widget);
  const int h = gtk_widget_get_height(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * scale, h * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  if (node) gsk_render_node_draw(node, cr);
  cairo_destroy(cr);
  TPixels pixels = testsupport::PixelsOf(surface);
  if (const char* dump = g_getenv("VKRULERS_TEST_DUMP")) {
    static int n = 0;
    cairo_surface_write_to_png(surface, (std::string(dump) + std::to_string(n++) + ".png").c_str());
  }
  cairo_surface_destroy(surface);
  if (node) gsk_render_node_unref(node);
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

// At scale 1 the widget in the classic look shows exactly what `vkruler
// render` draws of a form holding the same ruler, for both classes and every
// property set of the table.
TEST_F(Widget, PictureEqualsRenderedForm) {
  const fs::path dir = fs::temp_directory_path() / ("vkrulers-gtk-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const TPictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.Label);
    GtkWidget* ruler = NewRuler(c.Horizontal);
    vk_ruler_set_classic(VK_RULER(ruler), TRUE);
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
  vk_ruler_set_classic(VK_RULER(ruler), TRUE);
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

// The range comes out the same whatever order its ends are set in: one by
// one, in g_object_new, inside freeze_notify, from a .ui file; in one call it
// costs one pass.
TEST_F(Widget, RangeInAnyOrder) {
  struct TOrder {
    const char* Label;
    std::function<GtkWidget*(double, double)> Make;
  };
  const auto builder = [](bool maxFirst) {
    return [maxFirst](double min, double max) {
      const std::string minText = "<property name=\"x-min\">" + std::to_string(min) + "</property>";
      const std::string maxText = "<property name=\"x-max\">" + std::to_string(max) + "</property>";
      const std::string ui = "<interface><object class=\"VkHRuler\" id=\"r\">" +
                             (maxFirst ? maxText + minText : minText + maxText) +
                             "</object></interface>";
      GtkBuilder* b = gtk_builder_new_from_string(ui.c_str(), -1);
      GtkWidget* r = GTK_WIDGET(g_object_ref_sink(gtk_builder_get_object(b, "r")));
      g_object_unref(b);
      return r;
    };
  };
  const std::vector<TOrder> orders = {
      {"new, max first",
       [](double min, double max) {
         return GTK_WIDGET(
             g_object_ref_sink(g_object_new(VK_TYPE_HRULER, "x-max", max, "x-min", min, nullptr)));
       }},
      {"new, min first",
       [](double min, double max) {
         return GTK_WIDGET(
             g_object_ref_sink(g_object_new(VK_TYPE_HRULER, "x-min", min, "x-max", max, nullptr)));
       }},
      {"frozen, max first",
       [](double min, double max) {
         GtkWidget* r = GTK_WIDGET(g_object_ref_sink(vk_hruler_new()));
         g_object_freeze_notify(G_OBJECT(r));
         g_object_set(r, "x-max", max, nullptr);
         g_object_set(r, "x-min", min, nullptr);
         g_object_thaw_notify(G_OBJECT(r));
         return r;
       }},
      {"ui, max first", builder(true)},
      {"ui, min first", builder(false)},
      {"one call, classic",
       [](double min, double max) {
         GtkWidget* r = GTK_WIDGET(g_object_ref_sink(vk_hruler_new()));
         vk_ruler_set_classic(VK_RULER(r), TRUE);
         // Shown: a ruler not shown yet draws once it is.
         TWindow window(r);
         const guint64 passes = vk_ruler_get_pass_count(VK_RULER(r));
         vk_ruler_set_range(VK_RULER(r), min, max);
         EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(r)), passes + 1);
         return r;
       }},
  };
  struct TRange {
    double Min, Max;
  };
  for (const TRange range : {TRange{-50, -10}, TRange{200, 300}, TRange{-3, 7.5}}) {
    for (const TOrder& order : orders) {
      SCOPED_TRACE(std::string(order.Label) + " " + std::to_string(range.Min) + " … " +
                   std::to_string(range.Max));
      GtkWidget* r = order.Make(range.Min, range.Max);
      double min = 0, max = 0;
      g_object_get(r, "x-min", &min, "x-max", &max, nullptr);
      EXPECT_EQ(min, range.Min);
      EXPECT_EQ(max, range.Max);
      vk_ruler_get_range(VK_RULER(r), &min, &max);
      EXPECT_EQ(min, range.Min);
      EXPECT_EQ(max, range.Max);
      g_object_unref(r);
    }
  }
  // A maximum that is not above the minimum is still widened to a unit, by
  // the pass it starts in the classic look.
  GtkWidget* r = GTK_WIDGET(g_object_ref_sink(vk_hruler_new()));
  vk_ruler_set_classic(VK_RULER(r), TRUE);
  vk_ruler_set_range(VK_RULER(r), 5, 5);
  double min = 0, max = 0;
  vk_ruler_get_range(VK_RULER(r), &min, &max);
  EXPECT_EQ(min, 5);
  EXPECT_EQ(max, 6);
  g_object_unref(r);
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
  ASSERT_TRUE(IterateUntil([&] { return gtk_widget_get_mapped(window); }));
  FrameDrawn(window);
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
  g_object_set(top, "classic", TRUE, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, nullptr);
  g_object_set(side, "classic", TRUE, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, "bottom-to-top",
               FALSE, nullptr);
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
  IterateUntil([&] { return vk_ruler_get_show_marker(VK_RULER(side)); });
  ASSERT_TRUE(vk_ruler_get_show_marker(VK_RULER(top)));
  ASSERT_TRUE(vk_ruler_get_show_marker(VK_RULER(side)));
  // The millimetre scale at 96 pixels per inch: 19 pixels (Round(96 / 5.08)) per 5 mm.
  // GTK hands coordinates on in single precision.
  EXPECT_NEAR(vk_ruler_get_position(VK_RULER(top)), 133 * 5.0 / 19, 1e-4);
  EXPECT_NEAR(vk_ruler_get_position(VK_RULER(side)), 97 * 5.0 / 19, 1e-4);
  FrameDrawn(top);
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
  IterateUntil([&] { return !vk_ruler_get_show_marker(VK_RULER(top)); });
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
    IterateUntil([&] { return gtk_widget_get_width(ruler) == width; });
    FrameDrawn(ruler);
    ASSERT_EQ(gtk_widget_get_width(ruler), width);
    EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes + (changes ? 1 : 0));
    EXPECT_EQ(vkrulers::gtk::HostedRuler(VK_HRULER(ruler)).Width(), width);
  }
  // Expanded across, the ruler is as thick as its allocation.
  gtk_widget_set_vexpand(ruler, TRUE);
  FrameDrawn(ruler);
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
  // While shown, the marker's place is told when the application is idle.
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
  // A channel or an alpha that is no number, sizes Pango takes for part of the family's name.
  for (const GdkRGBA& nan : {GdkRGBA{NAN, 0, 0, 1}, GdkRGBA{0, 0, 0, NAN}})
    g_object_set(ruler, "color", &nan, nullptr);
  for (const char* text : {"Sans 2147483647", "Sans -5", "Sans -5px,"})
    g_object_set(ruler, "font", text, nullptr);
  EXPECT_EQ(log.Count(G_LOG_LEVEL_WARNING), 13) << log.All();
  EXPECT_NE(log.All().find("\"-5\" is not a size"), std::string::npos) << log.All();
  EXPECT_EQ(Values(G_OBJECT(ruler)), before);
  // A family with a number in its name is still a family.
  g_object_set(ruler, "font", "Noto Sans CJK 7", nullptr);
  EXPECT_EQ(vkrulers::gtk::HostedRuler(VK_HRULER(ruler)).Font().Name(), "Noto Sans CJK");
  EXPECT_EQ(log.Count(G_LOG_LEVEL_WARNING), 13) << log.All();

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
    FrameDrawn(ruler);
    EXPECT_EQ(vkrulers::gtk::RulerScreen(VK_RULER(ruler)).PixelsPerInch, 150);
    EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes + 1);
    EXPECT_NE(Picture(ruler).Values, before.Values);
  }
  vkrulers::gtk::SetCalibrationProvider(nullptr);
  g_object_unref(monitor);
}

// Widgets repaint on this thread while worker threads render forms, each
// worker with a screen of its own or the application's: every picture is the
// one painted with nothing else running. The widgets' monitor is calibrated
// to resolutions the application's screen does not have, so a host that put
// its monitor into the application's screen while painting would change what
// the worker on the application's screen draws.
TEST_F(Widget, RepaintsWhileWorkerThreadsRenderFormsWithScreensOfTheirOwn) {
  std::string pattern = (fs::temp_directory_path() / "vkrulers-gtk-threads-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const auto picture = [&](std::size_t worker, int round) {
    std::string name = "w";
    name += std::to_string(worker);
    name += '-';
    name += std::to_string(round);
    name += ".png";
    return dir / name;
  };

  // The workers' form: rulers in true units, whose ticks follow the screen's resolution.
  vkrulers::RegisterRulerClasses();
  std::string text;
  {
    vcl::TForm form;
    form.SetWidth(320);
    form.SetHeight(240);
    auto* h = new vkrulers::THRuler(&form);
    h->SetWidth(300);
    h->SetLengthUnits(vkrulers::luActualMM);
    auto* v = new vkrulers::TVRuler(&form);
    v->SetTop(40);
    v->SetHeight(200);
    v->SetLengthUnits(vkrulers::luActualInches);
    text = vcl::FormToText(form);
  }
  const std::optional<vcl::TScreen> screens[] = {std::nullopt, vcl::TScreen(1280, 1024, 72),
                                                 vcl::TScreen(2560, 1440, 144)};
  const auto render = [&](const fs::path& path, const std::optional<vcl::TScreen>& screen) {
    std::unique_ptr<vcl::TForm> form = vcl::FormFromText(text, "threads.vkform");
    if (screen) form->SetPaintContext(vcl::TPaintContext(*screen));
    vcl::cairo::RenderForm(*form, path);
  };
  std::vector<std::string> alone;
  for (std::size_t w = 0; w < std::size(screens); ++w) {
    render(picture(w, 0), screens[w]);
    alone.push_back(testsupport::ReadFile(picture(w, 0)));
    ASSERT_FALSE(alone.back().empty());
  }

  GdkMonitor* monitor =
      GDK_MONITOR(g_list_model_get_item(gdk_display_get_monitors(gdk_display_get_default()), 0));
  const std::string id = vkrulers::gtk::DescribeMonitor(monitor).Id;
  std::atomic<int> calibrated = 120;
  struct TProviderReset {
    ~TProviderReset() { vkrulers::gtk::SetCalibrationProvider(nullptr); }
  } reset;
  vkrulers::gtk::SetCalibrationProvider(
      [&](const vkrulers::gtk::TMonitorInfo& m) -> std::optional<double> {
        if (m.Id != id) return std::nullopt;
        return calibrated.load();
      });
  GtkWidget* h = vk_hruler_new();
  GtkWidget* v = vk_vruler_new();
  // Both looks: the classic one through the ruler's pass, the canvas one through its view.
  vk_ruler_set_classic(VK_RULER(h), TRUE);
  gtk_widget_set_size_request(h, 300, -1);
  gtk_widget_set_size_request(v, -1, 200);
  gtk_widget_set_halign(h, GTK_ALIGN_START);
  gtk_widget_set_halign(v, GTK_ALIGN_START);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), h);
  gtk_box_append(GTK_BOX(box), v);
  TWindow window(box);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.Window));

  // What the widgets show: a resolution for the monitor and the rulers' units.
  struct TState {
    int PixelsPerInch;
    VkLengthUnits H, V;
  };
  const TState states[] = {{120, VK_LENGTH_UNITS_ACTUAL_MM, VK_LENGTH_UNITS_ACTUAL_INCHES},
                           {150, VK_LENGTH_UNITS_ACTUAL_MM, VK_LENGTH_UNITS_ACTUAL_INCHES},
                           {150, VK_LENGTH_UNITS_ACTUAL_INCHES, VK_LENGTH_UNITS_ACTUAL_MM}};
  using TShown = std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>;
  const auto show = [&](const TState& state) {
    if (calibrated != state.PixelsPerInch) {
      calibrated = state.PixelsPerInch;
      g_signal_emit_by_name(surface, "enter-monitor", monitor);
    }
    g_object_set(h, "length-units", state.H, nullptr);
    g_object_set(v, "length-units", state.V, nullptr);
    FrameDrawn(h);
    return TShown(Picture(h).Values, Picture(v).Values);
  };
  std::vector<TShown> shown;
  for (const TState& state : states) shown.push_back(show(state));
  ASSERT_EQ(vkrulers::gtk::RulerScreen(VK_RULER(h)).PixelsPerInch, 150);
  ASSERT_NE(shown[0].first, shown[1].first) << "the monitor's resolution must show";
  ASSERT_NE(shown[0].second, shown[1].second) << "the monitor's resolution must show";
  ASSERT_NE(shown[1].second, shown[2].second) << "the units must show";
  // The screens the widgets paint with would change the application-screen
  // worker's picture, were they put into the application's screen.
  const vkrulers::gtk::TScreenValues own = vkrulers::gtk::RulerScreen(VK_RULER(h));
  for (const int ppi : {120, 150}) {
    render(dir / "swapped.png", vcl::TScreen(own.Width, own.Height, ppi));
    ASSERT_NE(testsupport::ReadFile(dir / "swapped.png"), alone[0]) << ppi;
  }

  constexpr int kMaxRounds = 40;
  std::atomic<bool> done = false;
  std::vector<int> rounds(std::size(screens), 0);
  std::vector<std::thread> workers;
  for (std::size_t w = 0; w < std::size(screens); ++w) {
    workers.emplace_back([&, w] {
      for (int round = 0; round < kMaxRounds && (round == 0 || !done); ++round) {
        render(picture(w, round), screens[w]);
        rounds[w] = round + 1;
      }
    });
  }
  // Pictures show a swapped screen only when a worker's pass starts inside
  // the swap; watching the application's screen throughout sees every one.
  int changedScreens = 0;
  std::thread watcher([&] {
    while (!done) {
      if (!(vcl::Screen() == vcl::TScreen())) ++changedScreens;
      std::this_thread::yield();
    }
  });
  const guint64 passes =
      vk_ruler_get_pass_count(VK_RULER(h)) + vk_ruler_get_pass_count(VK_RULER(v));
  int mismatches = 0;
  for (int cycle = 0; cycle < 4; ++cycle)
    for (std::size_t s = 0; s < std::size(states); ++s)
      if (show(states[s]) != shown[s]) ++mismatches;
  done = true;
  for (std::thread& worker : workers) worker.join();
  watcher.join();
  EXPECT_EQ(mismatches, 0) << "the widgets' pictures changed while workers rendered";
  EXPECT_EQ(changedScreens, 0) << "the application's screen changed while the widgets painted";
  EXPECT_GE(vk_ruler_get_pass_count(VK_RULER(h)) + vk_ruler_get_pass_count(VK_RULER(v)),
            passes + 4 * std::size(states) * 2)
      << "every change is a pass of its own";
  for (std::size_t w = 0; w < std::size(screens); ++w) {
    for (int round = 0; round < rounds[w]; ++round)
      EXPECT_TRUE(testsupport::ReadFile(picture(w, round)) == alone[w]) << picture(w, round);
  }
  EXPECT_EQ(vcl::Screen(), vcl::TScreen()) << "the application's screen is left alone";
  g_object_unref(monitor);
  fs::remove_all(dir);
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
    g_object_set(ruler, "classic", TRUE, "bevel-inner", VK_BEVEL_CUT_LOWERED, nullptr);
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

namespace {

// --- the canvas scale ---

// The rows of `p` (device pixels) that the labels' ink covers: dark pixels in
// columns where no tick stands.
int LabelInkRows(const TPixels& p) {
  const int tickRow = p.Height - 4;
  int top = p.Height, bottom = -1;
  for (int x = 0; x < p.Width; ++x) {
    const auto dark = [&](int y) { return ((p.At(x, y) >> 8) & 0xff) < 128; };
    if (dark(tickRow)) continue;
    for (int y = 0; y < tickRow; ++y) {
      if (!dark(y)) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return bottom < top ? 0 : bottom - top + 1;
}

double Luminance(std::uint32_t rgb) {
  return (0.2126 * ((rgb >> 16) & 0xff) + 0.7152 * ((rgb >> 8) & 0xff) + 0.0722 * (rgb & 0xff)) /
         255;
}

// The mean luminance of the picture, and that of its pixels that differ most from it.
struct TTones {
  double Background, Marks;
};
TTones TonesOf(const TPixels& p) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t v : p.Values) ++counts[v & 0xffffff];
  std::uint32_t common = 0;
  int most = 0;
  for (const auto& [v, n] : counts)
    if (n > most) most = n, common = v;
  const double background = Luminance(common);
  double marks = background;
  for (const auto& [v, n] : counts)
    if (std::fabs(Luminance(v) - background) > std::fabs(marks - background)) marks = Luminance(v);
  return {background, marks};
}

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScaleFactor() != 1) GTEST_SKIP() << "for scale factor 1";
  }
};

// Bound to an adjustment, a ruler follows scroll and zoom steps by itself,
// one pass each in the frame after it, and maps values to its pixels as the
// canvas does; its range says what is in sight.
TEST_F(Canvas, FollowsAnAdjustmentWithOnePassPerStep) {
  GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 20000, 1, 100, 800);
  GtkWidget* ruler = vk_hruler_new();
  g_object_set(ruler, "adjustment", adjustment, "unit", VK_DOCUMENT_UNIT_MILLIMETRES, "resolution",
               300.0, "origin", 40.0, nullptr);
  gtk_widget_set_size_request(ruler, 800, -1);
  TWindow window(ruler);
  const double perMm = 300 / 25.4;
  double scale = 1;
  for (int step = 0; step < 100; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const guint64 passes = vk_ruler_get_pass_count(VK_RULER(ruler));
    if (step % 3 == 2) {
      // A zoom about the ruler's start, as an editor does it: scale, then the scroll.
      scale *= step % 2 ? 1.25 : 0.8;
      const double value = gtk_adjustment_get_value(adjustment);
      g_object_set(ruler, "scale", scale, nullptr);
      gtk_adjustment_configure(adjustment, value * 1.01, 0, 20000 * scale, 1, 100, 800);
    } else {
      gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) + 37);
    }
    NextFrame(ruler);
    ASSERT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes + 1);
    const double value = gtk_adjustment_get_value(adjustment);
    // Pixel p shows (value + p - origin) / (scale × pixels per mm).
    for (double p : {0.0, 123.0, 799.0})
      EXPECT_NEAR(vk_ruler_pixel_to_value(VK_RULER(ruler), p), (value + p - 40) / (scale * perMm),
                  1e-9);
    EXPECT_NEAR(vk_ruler_value_to_pixel(VK_RULER(ruler), 10), 10 * scale * perMm - value + 40,
                1e-9);
    double min = 0, max = 0;
    vk_ruler_get_range(VK_RULER(ruler), &min, &max);
    EXPECT_NEAR(min, (value - 40) / (scale * perMm), 1e-9);
    EXPECT_NEAR(max, (value + 800 - 40) / (scale * perMm), 1e-9);
  }
  // A frame with no change draws no ruler.
  const guint64 passes = vk_ruler_get_pass_count(VK_RULER(ruler));
  NextFrame(ruler);
  EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes);
}

// Scrolled by k pixels, the part of the ruler still in sight is the same
// picture shifted by k pixels, labels included; and so for a vertical ruler.
TEST_F(Canvas, ScrollShiftsThePicture) {
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    GtkAdjustment* adjustment = gtk_adjustment_new(1000, 0, 100000, 1, 100, 700);
    GtkWidget* ruler = NewRuler(horizontal);
    g_object_set(ruler, "adjustment", adjustment, "unit", VK_DOCUMENT_UNIT_POINTS, "scale", 1.5,
                 nullptr);
    gtk_widget_set_size_request(ruler, horizontal ? 700 : -1, horizontal ? -1 : 700);
    TWindow window(ruler);
    const TPixels before = Picture(ruler);
    for (int k : {1, 13, 250}) {
      gtk_adjustment_set_value(adjustment, 1000 + k);
      NextFrame(ruler);
      const TPixels after = Picture(ruler);
      int differing = 0, labelled = 0;
      const int length = horizontal ? after.Width : after.Height;
      const int breadth = horizontal ? after.Height : after.Width;
      for (int a = 0; a + k < length; ++a) {
        for (int b = 0; b < breadth; ++b) {
          const std::uint32_t was =
              (horizontal ? before.At(a + k, b) : before.At(b, a + k)) & 0xffffff;
          const std::uint32_t now = (horizontal ? after.At(a, b) : after.At(b, a)) & 0xffffff;
          if (was != now && differing++ < 3)
            ADD_FAILURE() << "scrolled by " << k << ": pixel " << a << "," << b << std::hex
                          << " was " << was << ", is " << now;
          // Labels: dark marks in the third of the ruler away from the ticks' edge.
          if (b < breadth / 3 && Luminance(now) < 0.5) ++labelled;
        }
      }
      EXPECT_EQ(differing, 0) << "scrolled by " << k;
      EXPECT_GT(labelled, 100) << "scrolled by " << k;
    }
    // Whether a scroll shifts the last picture or draws it all, the picture
    // is the one a ruler started at that place shows: also from and to places
    // between whole pixels, and across 10000 points, where the labels grow a
    // digit and may take another step.
    for (double value : {1013.0, 1250.0, 1250.5, 1251.5, 1255.0, 19290.0, 19310.0, 19311.0}) {
      gtk_adjustment_set_value(adjustment, value);
      NextFrame(ruler);
      const TPixels scrolled = Picture(ruler);
      GtkWidget* fresh = NewRuler(horizontal);
      g_object_set(fresh, "adjustment", gtk_adjustment_new(value, 0, 100000, 1, 100, 700), "unit",
                   VK_DOCUMENT_UNIT_POINTS, "scale", 1.5, nullptr);
      gtk_widget_set_size_request(fresh, horizontal ? 700 : -1, horizontal ? -1 : 700);
      TWindow other(fresh);
      NextFrame(fresh);
      const TPixels expected = Picture(fresh);
      ASSERT_EQ(scrolled.Width, expected.Width);
      ASSERT_EQ(scrolled.Height, expected.Height);
      EXPECT_TRUE(scrolled.Values == expected.Values) << "at " << value;
    }
  }
}

// A dark theme gives a dark background and light ticks and labels, at once
// when the theme changes; a colour the application sets gets ticks that read on it.
TEST_F(Canvas, TakesTheThemeAndKeepsItsMarksReadable) {
  GtkWidget* ruler = vk_hruler_new();
  gtk_widget_set_size_request(ruler, 400, -1);
  TWindow window(ruler);
  GtkSettings* settings = gtk_settings_get_default();
  const TTones light = TonesOf(Picture(ruler));
  EXPECT_GT(light.Background, 0.7);
  EXPECT_LT(light.Marks, 0.3);
  g_object_set(settings, "gtk-theme-name", "Adwaita", "gtk-application-prefer-dark-theme", TRUE,
               nullptr);
  NextFrame(ruler);
  const TTones dark = TonesOf(Picture(ruler));
  EXPECT_LT(dark.Background, 0.3);
  EXPECT_GT(dark.Marks, 0.7);
  g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  NextFrame(ruler);
  EXPECT_EQ(TonesOf(Picture(ruler)).Background, light.Background);

  const GdkRGBA darkGrey = {0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1};
  g_object_set(ruler, "color", &darkGrey, nullptr);
  NextFrame(ruler);
  const TTones own = TonesOf(Picture(ruler));
  EXPECT_NEAR(own.Background, Luminance(0x202020), 0.01);
  EXPECT_GT(own.Marks, 0.9);
}

// Labels grow with GTK's text scale, at once: twice the font resolution
// makes them twice as high. The height at scale 1 is printed for the test
// at scale 2.
TEST_F(Canvas, LabelsFollowTheTextScale) {
  GtkWidget* ruler = vk_hruler_new();
  vk_ruler_set_range(VK_RULER(ruler), 0, 400);
  gtk_widget_set_size_request(ruler, 400, -1);
  TWindow window(ruler);
  const int rows = LabelInkRows(Picture(ruler));
  ASSERT_GT(rows, 4);
  std::printf("label ink rows: %d\n", rows);
  GtkSettings* settings = gtk_settings_get_default();
  int dpi = 0;
  g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
  if (dpi <= 0) dpi = 96 * 1024;
  g_object_set(settings, "gtk-xft-dpi", 2 * dpi, nullptr);
  NextFrame(ruler);
  const TPixels large = Picture(ruler);
  EXPECT_NEAR(LabelInkRows(large), 2 * rows, 2) << "at twice the text scale";
  // The ruler grows across with its labels.
  EXPECT_GT(gtk_widget_get_height(ruler), 33);
  g_object_set(settings, "gtk-xft-dpi", dpi, nullptr);
  NextFrame(ruler);
  EXPECT_EQ(LabelInkRows(Picture(ruler)), rows);
}

// Any change of style that changes the picture draws it again, also a CSS
// background alone with the same colours and font; what the passes keep of
// a style (the font's texts, the background) gives the picture a ruler
// started in that style has, and the first one again when the style is undone.
TEST_F(Canvas, EveryChangeOfStyleIsDrawnAsAFreshRulerDrawsIt) {
  const auto newRuler = [](bool horizontal) {
    GtkWidget* r = NewRuler(horizontal);
    vk_ruler_set_range(VK_RULER(r), -35, 565);
    gtk_widget_set_size_request(r, horizontal ? 600 : -1, horizontal ? -1 : 600);
    return r;
  };
  struct TStyleCase {
    const char* Name;
    const char* Css;
  };
  const TStyleCase cases[] = {
      {"background image alone",
       "ruler { background-image: linear-gradient(to right, #fdd, #ddf); }"},
      {"background colour alone", "ruler.canvas { background-color: #d8e8d8; }"},
      {"font", "ruler { font: 15px Serif; }"},
      {"colour and font size", "ruler { color: #803000; font-size: 7px; }"},
  };
  GdkDisplay* display = gdk_display_get_default();
  for (bool horizontal : {true, false}) {
    GtkWidget* ruler = newRuler(horizontal);
    TWindow window(ruler);
    const TPixels first = Picture(ruler);
    for (const TStyleCase& c : cases) {
      SCOPED_TRACE(std::string(horizontal ? "horizontal, " : "vertical, ") + c.Name);
      GtkCssProvider* css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(css, c.Css, -1);
      gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css),
                                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      NextFrame(ruler);
      const TPixels styled = Picture(ruler);
      EXPECT_NE(styled.Values, first.Values) << "the change is not shown";
      {
        GtkWidget* fresh = newRuler(horizontal);
        TWindow other(fresh);
        NextFrame(fresh);
        const TPixels expected = Picture(fresh);
        EXPECT_EQ(styled.Width, expected.Width);
        EXPECT_EQ(styled.Height, expected.Height);
        EXPECT_TRUE(styled.Values == expected.Values) << "differs from a ruler started so";
      }
      gtk_style_context_remove_provider_for_display(display, GTK_STYLE_PROVIDER(css));
      g_object_unref(css);
      NextFrame(ruler);
      EXPECT_TRUE(Picture(ruler).Values == first.Values) << "not as before once undone";
    }
  }
}

// A highlighted range shades its pixels only, with no pass.
TEST_F(Canvas, HighlightShadesItsRangeWithoutAPass) {
  GtkWidget* ruler = vk_hruler_new();
  vk_ruler_set_range(VK_RULER(ruler), 0, 400);
  gtk_widget_set_size_request(ruler, 400, -1);
  TWindow window(ruler);
  const TPixels plain = Picture(ruler);
  const guint64 passes = vk_ruler_get_pass_count(VK_RULER(ruler));
  vk_ruler_set_highlight(VK_RULER(ruler), 250, 100);
  NextFrame(ruler);
  const TPixels shaded = Picture(ruler);
  EXPECT_EQ(vk_ruler_get_pass_count(VK_RULER(ruler)), passes);
  for (int x = 0; x < 400; x += 7) {
    const bool inside = x >= 100 && x < 250;
    EXPECT_EQ(shaded.At(x, 3) != plain.At(x, 3), inside) << "column " << x;
  }
  vk_ruler_unset_highlight(VK_RULER(ruler));
  NextFrame(ruler);
  EXPECT_EQ(Picture(ruler).Values, plain.Values);
}

// A guide dragged with real pointer events from the ruler into a tracked
// canvas is reported at the document position under the pointer; dragged
// back onto the ruler, it is removed.
TEST_F(Canvas, GuidesAreDraggedOffTheRulerAndBack) {
  if (testsupport::RunProcess("sh", {"-c", "command -v xdotool"}).Out.empty())
    GTEST_SKIP() << "xdotool is not installed";
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* ruler = vk_hruler_new();
  GtkWidget* canvas = gtk_drawing_area_new();
  gtk_widget_set_size_request(canvas, 600, 300);
  gtk_box_append(GTK_BOX(box), ruler);
  gtk_box_append(GTK_BOX(box), canvas);
  vk_ruler_set_range(VK_RULER(ruler), -100, 500);
  vk_ruler_track_widget(VK_RULER(ruler), canvas);
  struct TEvents {
    std::vector<std::pair<std::string, double>> List;
  } events;
  for (const char* name : {"guide-added", "guide-moved", "guide-removed"}) {
    g_signal_connect_data(ruler, name,
                          G_CALLBACK(+[](GtkWidget*, guint, double position, gpointer data) {
                            auto* e = static_cast<TEvents*>(data);
                            e->List.emplace_back("", position);
                          }),
                          &events, nullptr, G_CONNECT_DEFAULT);
  }
  g_signal_connect(ruler, "guide-added", G_CALLBACK(+[](GtkWidget*, guint, double, gpointer data) {
                     static_cast<TEvents*>(data)->List.back().first = "added";
                   }),
                   &events);
  g_signal_connect(ruler, "guide-removed",
                   G_CALLBACK(+[](GtkWidget*, guint, double, gpointer data) {
                     static_cast<TEvents*>(data)->List.back().first = "removed";
                   }),
                   &events);
  int changes = 0;
  g_signal_connect(ruler, "guides-changed",
                   G_CALLBACK(+[](GtkWidget*, gpointer data) { ++*static_cast<int*>(data); }),
                   &changes);
  TWindow window(box);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.Window));
  const auto xid = std::to_string(gdk_x11_surface_get_xid(surface));
  const auto at = [&](GtkWidget* w, double x, double y) {
    graphene_point_t p = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y)), out;
    EXPECT_TRUE(gtk_widget_compute_point(w, window.Window, &p, &out));
    return std::pair{std::to_string(int(out.x)), std::to_string(int(out.y))};
  };
  // The button presses and releases the window has had: input is handled in
  // order, so once a button event has arrived, so has the motion before it.
  int buttons = 0;
  GtkEventController* counter = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(counter, GTK_PHASE_CAPTURE);
  g_signal_connect(counter, "event",
                   G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
                     const GdkEventType type = gdk_event_get_event_type(event);
                     if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE)
                       ++*static_cast<int*>(data);
                     return FALSE;
                   }),
                   &buttons);
  gtk_widget_add_controller(window.Window, counter);
  int sent = 0;
  const auto xdo = [&](std::vector<std::string> args) {
    const auto run = testsupport::RunProcess("xdotool", args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    Iterate(1);
  };
  const auto button = [&](const char* action) {
    xdo({action, "1"});
    ++sent;
    EXPECT_TRUE(IterateUntil([&] { return buttons == sent; })) << action << " did not arrive";
  };
  const auto move = [&](GtkWidget* w, double x, double y) {
    const auto [wx, wy] = at(w, x, y);
    xdo({"mousemove", "--sync", "--window", xid, wx, wy});
  };
  // Out of the ruler at x = 150 of the ruler, down into the canvas at x = 240.
  move(ruler, 150, 10);
  button("mousedown");
  move(ruler, 152, 20);
  move(canvas, 200, 40);
  move(canvas, 240, 100);
  button("mouseup");
  guint n = 0;
  const double* guides = vk_ruler_get_guides(VK_RULER(ruler), &n);
  ASSERT_EQ(n, 1u);
  // 600 pixels over -100 … 500: pixel 240 shows 140.
  EXPECT_NEAR(guides[0], 140, 1e-3);
  ASSERT_FALSE(events.List.empty());
  EXPECT_EQ(events.List.front().first, "added");
  EXPECT_NEAR(events.List.back().second, 140, 1e-3);

  // Pressed on its mark and dragged back onto the ruler: removed.
  events.List.clear();
  move(ruler, 240, 12);
  button("mousedown");
  move(canvas, 300, 50);
  move(ruler, 320, 12);
  button("mouseup");
  vk_ruler_get_guides(VK_RULER(ruler), &n);
  EXPECT_EQ(n, 0u);
  ASSERT_FALSE(events.List.empty());
  EXPECT_EQ(events.List.back().first, "removed");
  EXPECT_GE(changes, 3);  // one after each signal of the three kinds
}

// The canvas labels are sized in widget pixels: at scale 2 their ink is
// twice as many device pixels high as at scale 1.
TEST_F(Scale2, CanvasLabelsAreTwiceAsHigh) {
  const auto single =
      testsupport::RunProcess("env", {"GDK_SCALE=1", fs::read_symlink("/proc/self/exe").string(),
                                      "--gtest_filter=Canvas.LabelsFollowTheTextScale"});
  ASSERT_EQ(single.Status, 0) << single.Out << single.Err;
  const std::size_t at = single.Out.find("label ink rows: ");
  ASSERT_NE(at, std::string::npos) << single.Out;
  const int rows = std::stoi(single.Out.substr(at + 16));
  GtkWidget* ruler = vk_hruler_new();
  vk_ruler_set_range(VK_RULER(ruler), 0, 400);
  gtk_widget_set_size_request(ruler, 400, -1);
  TWindow window(ruler);
  ASSERT_EQ(gtk_widget_get_scale_factor(ruler), 2);
  const TPixels shown = Picture(ruler);
  ASSERT_EQ(shown.Width, 800);
  EXPECT_NEAR(LabelInkRows(shown), 2 * rows, 1);
}

}  // namespace
