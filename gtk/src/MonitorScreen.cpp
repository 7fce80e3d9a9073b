/*
 * Works out the resolution a ruler is drawn at and keeps the user's calibrations in a settings
 * file. DescribeMonitor turns GDK's figures into a TMonitorInfo, whose Id is the key TSettings
 * looks calibrations up by. ScreenValuesOf then prefers the calibrated value, next the monitor's
 * own and last a default. A TSettings holds nothing from the file until Load has run, and problems
 * with the file or a value are thrown as vcl::Exception.
 */
#include "vkrulers-gtk/MonitorScreen.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "vcl/Arithmetic.h"
#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"
#include "vcl/PropertyText.h"

namespace vkrulers::gtk {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr const char* kCalibrationGroup = "calibration";

// A settings key: letters, digits and '-' only.
std::string KeyOf(const std::string& id) {
  // Lookup and saving both pass through here, so ids that differ only in replaced characters share
  // one calibration: "DP 1" and "DP-1" both give "DP-1".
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
  // A width of 0 mm means the size is unknown, and the resolution then stays unset. Otherwise 1920
  // pixels over 508 mm are 20 inches, hence 96 pixels per inch.
  if (widthMM > 0 && geometry.width > 0) {
    info.PixelsPerInch = geometry.width / (widthMM / kMillimetresPerInch);
  }
  const char* connector = gdk_monitor_get_connector(monitor);
  const char* maker = gdk_monitor_get_manufacturer(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  // The connector is part of the id, so one monitor on two ports has two calibrations. Parts GDK
  // does not know are left empty, but their dashes stay.
  info.Id = std::string(connector ? connector : "") + "-" + (maker ? maker : "") + "-" +
            (model ? model : "");
  return info;
}

std::filesystem::path TSettings::DefaultFile() {
  // Read each time rather than through GLib's cache, so that a test's
  // XDG_CONFIG_HOME counts.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path dir;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and the home
  // directory is used instead.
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
  // Clearing first means that a failed load leaves no values of an earlier one behind. A file that
  // does not exist is no error, just an empty set.
  FCalibrations.clear();
  FUnreadable = false;
  std::error_code error;
  if (!std::filesystem::exists(FFile, error)) return;
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  GError* gerror = nullptr;
  if (!g_key_file_load_from_file(keys.get(), FFile.c_str(), G_KEY_FILE_KEEP_COMMENTS, &gerror)) {
    const std::string why = gerror->message;
    g_error_free(gerror);
    // SetCalibratedPixelsPerInch refuses to write while this is set; only another Load resets it.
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
    // A bad value does not end the loop: the good ones are still taken, and only the first bad one
    // is reported, after the names are freed. A caller that catches the exception can go on with
    // what was loaded.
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
  // The change is made on a copy and taken over only after the file is written, so a failed write
  // leaves the calibrations in memory as they were.
  std::map<std::string, double> next = FCalibrations;
  if (ppi) {
    next[KeyOf(id)] = *ppi;
  } else {
    next.erase(KeyOf(id));
  }
  RewriteSettingsGroup(FFile, kCalibrationGroup, "calibration", [&](GKeyFile* keys) {
    for (const auto& [key, value] : next) {
      g_key_file_set_value(keys, kCalibrationGroup, key.c_str(), vcl::RealToText(value).c_str());
    }
  });
  FCalibrations = std::move(next);
}

void RewriteSettingsGroup(const std::filesystem::path& file, const char* group,
                          const std::string& what, const std::function<void(GKeyFile*)>& fill) {
  // The whole file again, keeping the groups of others (and of other versions).
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  }
  // With the old group gone, what fill writes is the group's whole content, so an erased
  // calibration disappears from the file too.
  g_key_file_remove_group(keys.get(), group, nullptr);
  fill(keys.get());
  gsize length = 0;
  gchar* text = g_key_file_to_data(keys.get(), &length, nullptr);
  const std::string data(text ? text : "", length);
  g_free(text);
  try {
    std::filesystem::create_directories(file.parent_path());
    vcl::WriteFileAtomically(file, data);
  } catch (const std::exception& e) {
    throw vcl::Exception("cannot keep the " + what + " in " + file.string() + ": " + e.what());
  }
}

GdkMonitor* MonitorOf(GtkWidget* widget) {
  if (!widget) return nullptr;
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* monitor = nullptr;
  // A widget outside a window has no native, and an unrealized one may have no surface. The
  // display's first monitor stands in then, and the result is null only if there is none. The
  // caller gets no reference of its own.
  if (GtkNative* native = gtk_widget_get_native(widget)) {
    if (GdkSurface* surface = gtk_native_get_surface(native))
      monitor = gdk_display_get_monitor_at_surface(display, surface);
  }
  GListModel* monitors = gdk_display_get_monitors(display);
  if (!monitor && g_list_model_get_n_items(monitors) > 0) {
    monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    g_object_unref(monitor);  // the list keeps it
  }
  return monitor;
}

TScreenValues ScreenValuesOf(const TMonitorInfo& monitor, std::optional<double> calibrated,
                             const vcl::TScreen& fallback) {
  TScreenValues values;
  values.Source = calibrated
                      ? TScreenSource::Calibrated
                      : (monitor.PixelsPerInch ? TScreenSource::Monitor : TScreenSource::Default);
  const double ppi =
      calibrated ? *calibrated : monitor.PixelsPerInch.value_or(kDefaultPixelsPerInch);
  // A monitor's own figure may be anything GDK reports; an absurd one is not a resolution.
  const double bounded =
      std::isfinite(ppi) && ppi >= 1 && ppi <= kMaxCalibratedPpi ? ppi : kDefaultPixelsPerInch;
  // A NaN also ends up here, since it differs from every number, so Source tells the truth about
  // where the figure came from.
  if (bounded != ppi) values.Source = TScreenSource::Default;
  // Fractions are lost here, for calibrated values as well: 96.4 becomes 96. The bound of 1 above
  // keeps the result from being 0.
  values.PixelsPerInch = static_cast<int>(vcl::Round(bounded));
  values.Width = monitor.Width > 0 ? monitor.Width : fallback.Width();
  values.Height = monitor.Height > 0 ? monitor.Height : fallback.Height();
  return values;
}

const char* SourceName(TScreenSource source) {
  switch (source) {
    case TScreenSource::Calibrated:
      return "calibrated";
    case TScreenSource::Monitor:
      return "monitor";
    case TScreenSource::Default:
      break;
  }
  return "default";
}

}  // namespace vkrulers::gtk
