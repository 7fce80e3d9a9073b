#include "ScreenSettings.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"
#include "vcl/PropertyText.h"

namespace vkdesign {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr const char* kCalibrationGroup = "calibration";
// The length of the ruler the calibration dialog shows.
constexpr double kCalibrationLengthMM = 100;

// A settings key: letters, digits and '-' only.
std::string KeyOf(const std::string& id) {
  std::string key;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    key += plain ? c : '-';
  }
  return key.empty() ? "screen" : key;
}

bool InRange(double ppi) {
  return std::isfinite(ppi) && ppi >= kMinCalibratedPpi && ppi <= kMaxCalibratedPpi;
}

std::string RangeText() {
  return vcl::RealToText(kMinCalibratedPpi) + " to " + vcl::RealToText(kMaxCalibratedPpi);
}

}  // namespace

TMonitorInfo DescribeMonitor(GdkMonitor* monitor) {
  TMonitorInfo info;
  if (!monitor) return info;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  info.Width = geometry.width;
  info.Height = geometry.height;
  const int widthMM = gdk_monitor_get_width_mm(monitor);
  if (widthMM > 0 && geometry.width > 0) {
    info.PixelsPerInch = geometry.width / (widthMM / kMillimetresPerInch);
  }
  const char* connector = gdk_monitor_get_connector(monitor);
  const char* maker = gdk_monitor_get_manufacturer(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  info.Id = std::string(connector ? connector : "") + "-" + (maker ? maker : "") + "-" +
            (model ? model : "");
  return info;
}

std::filesystem::path TSettings::DefaultFile() {
  // Read each time rather than through GLib's cache, so that a test's
  // XDG_CONFIG_HOME counts.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path dir;
  if (config && *config && std::filesystem::path(config).is_absolute()) {
    dir = config;
  } else {
    const char* home = std::getenv("HOME");
    dir = std::filesystem::path(home && *home ? home : g_get_home_dir()) / ".config";
  }
  return dir / "vkdesign" / "settings.ini";
}

TSettings::TSettings(std::filesystem::path file) : FFile(std::move(file)) {}

void TSettings::Load() {
  FCalibrations.clear();
  FUnreadable = false;
  std::error_code error;
  if (!std::filesystem::exists(FFile, error)) return;
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  GError* gerror = nullptr;
  if (!g_key_file_load_from_file(keys.get(), FFile.c_str(), G_KEY_FILE_KEEP_COMMENTS, &gerror)) {
    const std::string why = gerror->message;
    g_error_free(gerror);
    FUnreadable = true;
    throw vcl::Exception(FFile.string() + ": " + why + "; the calibration is not used or saved");
  }
  if (!g_key_file_has_group(keys.get(), kCalibrationGroup)) return;
  gsize count = 0;
  gchar** names = g_key_file_get_keys(keys.get(), kCalibrationGroup, &count, nullptr);
  std::string bad;
  for (gsize i = 0; i < count; ++i) {
    gchar* text = g_key_file_get_value(keys.get(), kCalibrationGroup, names[i], nullptr);
    const std::optional<double> ppi = vcl::RealFromText(text ? text : "");
    if (ppi && InRange(*ppi)) {
      FCalibrations[names[i]] = *ppi;
    } else if (bad.empty()) {
      bad = std::string("[") + kCalibrationGroup + "] " + names[i] + " = " +
            vcl::QuotedText(text ? text : "") + " is not a resolution from " + RangeText() +
            " pixels per inch";
    }
    g_free(text);
  }
  g_strfreev(names);
  if (!bad.empty()) throw vcl::Exception(FFile.string() + ": " + bad + "; that value is not used");
}

std::optional<double> TSettings::CalibratedPixelsPerInch(const std::string& id) const {
  const auto it = FCalibrations.find(KeyOf(id));
  if (it == FCalibrations.end()) return std::nullopt;
  return it->second;
}

void TSettings::SetCalibratedPixelsPerInch(const std::string& id, std::optional<double> ppi) {
  if (ppi && !InRange(*ppi)) {
    throw vcl::Exception(vcl::RealToText(*ppi) + " pixels per inch is not a resolution from " +
                         RangeText());
  }
  if (FUnreadable) {
    throw vcl::Exception("cannot keep the calibration: " + FFile.string() +
                         " cannot be read, and writing it would lose what it holds");
  }
  std::map<std::string, double> next = FCalibrations;
  if (ppi) {
    next[KeyOf(id)] = *ppi;
  } else {
    next.erase(KeyOf(id));
  }
  // The whole file again, keeping the groups of other versions if any.
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  std::error_code error;
  if (std::filesystem::exists(FFile, error)) {
    g_key_file_load_from_file(keys.get(), FFile.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  }
  g_key_file_remove_group(keys.get(), kCalibrationGroup, nullptr);
  for (const auto& [key, value] : next) {
    g_key_file_set_value(keys.get(), kCalibrationGroup, key.c_str(),
                         vcl::RealToText(value).c_str());
  }
  gsize length = 0;
  gchar* text = g_key_file_to_data(keys.get(), &length, nullptr);
  const std::string data(text ? text : "", length);
  g_free(text);
  try {
    std::filesystem::create_directories(FFile.parent_path());
    vcl::WriteFileAtomically(FFile, data);
  } catch (const std::exception& e) {
    throw vcl::Exception("cannot keep the calibration in " + FFile.string() + ": " + e.what());
  }
  FCalibrations = std::move(next);
}

namespace {

struct TCalibration {
  GtkWidget* Window = nullptr;
  GtkWidget* Area = nullptr;
  GtkWidget* Spin = nullptr;
  std::function<void(std::optional<double>)> Done;
};

// A millimetre ruler of kCalibrationLengthMM at the spin button's resolution.
void DrawRuler(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* c = static_cast<TCalibration*>(data);
  const double ppi = gtk_spin_button_get_value(GTK_SPIN_BUTTON(c->Spin));
  const double perMM = ppi / kMillimetresPerInch;
  cairo_set_source_rgb(cr, 1, 1, 0.85);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  const double x0 = 10.5;
  for (int mm = 0; mm <= kCalibrationLengthMM; ++mm) {
    const double x = std::floor(x0 + mm * perMM) + 0.5;
    if (x > width) break;
    const double length =
        mm % 10 == 0 ? height * 0.6 : (mm % 5 == 0 ? height * 0.4 : height * 0.25);
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, length);
    if (mm % 10 == 0) {
      const std::string label = std::to_string(mm / 10);
      cairo_move_to(cr, x + 2, height - 6);
      cairo_show_text(cr, label.c_str());
    }
  }
  cairo_stroke(cr);
}

}  // namespace

void RunCalibrationDialog(GtkWindow* parent, double ppi, std::optional<double> monitorPpi,
                          std::function<void(std::optional<double>)> done) {
  auto* c = new TCalibration;
  c->Done = std::move(done);
  c->Window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(c->Window), "Calibrate the screen");
  gtk_window_set_transient_for(GTK_WINDOW(c->Window), parent);
  gtk_window_set_modal(GTK_WINDOW(c->Window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(c->Window), 700, -1);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_margin_start(box, 12);
  gtk_widget_set_margin_end(box, 12);
  gtk_widget_set_margin_top(box, 12);
  gtk_widget_set_margin_bottom(box, 12);
  std::ostringstream intro;
  intro << "Hold a real ruler against the screen and change the resolution until the "
        << "centimetres below match it. The rulers on the form then measure true lengths.";
  if (monitorPpi) {
    intro << "\nThe monitor reports " << vcl::RealToText(std::round(*monitorPpi * 10) / 10)
          << " pixels per inch.";
  }
  GtkWidget* label = gtk_label_new(intro.str().c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_append(GTK_BOX(box), label);

  c->Spin = gtk_spin_button_new_with_range(kMinCalibratedPpi, kMaxCalibratedPpi, 0.1);
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(c->Spin), 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(c->Spin), ppi);
  c->Area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(c->Area), 48);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(c->Area), DrawRuler, c, nullptr);
  gtk_box_append(GTK_BOX(box), c->Area);
  g_signal_connect_swapped(c->Spin, "value-changed", G_CALLBACK(gtk_widget_queue_draw), c->Area);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(row), gtk_label_new("Pixels per inch:"));
  gtk_box_append(GTK_BOX(row), c->Spin);
  GtkWidget* spacer = gtk_label_new("");
  gtk_widget_set_hexpand(spacer, TRUE);
  gtk_box_append(GTK_BOX(row), spacer);
  GtkWidget* reset = gtk_button_new_with_label("Monitor's value");
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  GtkWidget* save = gtk_button_new_with_label("Save");
  gtk_widget_add_css_class(save, "suggested-action");
  gtk_box_append(GTK_BOX(row), reset);
  gtk_box_append(GTK_BOX(row), cancel);
  gtk_box_append(GTK_BOX(row), save);
  gtk_box_append(GTK_BOX(box), row);
  gtk_window_set_child(GTK_WINDOW(c->Window), box);

  g_signal_connect(
      c->Window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { delete static_cast<TCalibration*>(data); }), c);
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     gtk_window_destroy(GTK_WINDOW(static_cast<TCalibration*>(data)->Window));
                   }),
                   c);
  g_signal_connect(reset, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     auto* cal = static_cast<TCalibration*>(data);
                     auto done = cal->Done;
                     gtk_window_destroy(GTK_WINDOW(cal->Window));
                     if (done) done(std::nullopt);
                   }),
                   c);
  g_signal_connect(save, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     auto* cal = static_cast<TCalibration*>(data);
                     const double value = gtk_spin_button_get_value(GTK_SPIN_BUTTON(cal->Spin));
                     auto done = cal->Done;
                     gtk_window_destroy(GTK_WINDOW(cal->Window));
                     if (done) done(value);
                   }),
                   c);
  gtk_window_present(GTK_WINDOW(c->Window));
}

}  // namespace vkdesign
