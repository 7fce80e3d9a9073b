/*
 * Finds the monitor a widget is on, describes it, and chooses the pixels per inch and screen size
 * to work with. A calibrated figure from the application's provider comes first, then the figure
 * computed from the monitor's reported width, then a default. The source is recorded beside the
 * values, so a caller can tell which of the three was used.
 */
#include "vkrulers-gtk/MonitorScreen.h"

#include <cmath>
#include <utility>

#include "vcl/Arithmetic.h"

namespace vkrulers::gtk {
namespace {

constexpr double kMillimetresPerInch = 25.4;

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
    // 1920 pixels over 508 mm are 1920 / (508 / 25.4) = 96 pixels per inch. A monitor that reports
    // no width in millimetres leaves the figure unset.
    info.PixelsPerInch = geometry.width / (widthMM / kMillimetresPerInch);
  }
  const char* connector = gdk_monitor_get_connector(monitor);
  const char* maker = gdk_monitor_get_manufacturer(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  // The dashes stay when a part is missing: connector "DP-1" with no maker and model "X" gives
  // "DP-1--X".
  info.Id = std::string(connector ? connector : "") + "-" + (maker ? maker : "") + "-" +
            (model ? model : "");
  return info;
}

GdkMonitor* MonitorOf(GtkWidget* widget) {
  if (!widget) return nullptr;
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* monitor = nullptr;
  if (GtkNative* native = gtk_widget_get_native(widget)) {
    if (GdkSurface* surface = gtk_native_get_surface(native))
      monitor = gdk_display_get_monitor_at_surface(display, surface);
  }
  GListModel* monitors = gdk_display_get_monitors(display);
  // A widget that has no surface yet gets the first monitor listed; null is left for a null widget
  // or an empty list.
  if (!monitor && g_list_model_get_n_items(monitors) > 0) {
    monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    g_object_unref(monitor);  // the list keeps it
  }
  return monitor;
}

namespace {

// Set once by the application, before its windows show, like the other
// application-wide state.
TCalibrationProvider& Provider() {
  static TCalibrationProvider provider;
  return provider;
}

}  // namespace

void SetCalibrationProvider(TCalibrationProvider provider) {
  Provider() = std::move(provider);
}

std::optional<double> CalibratedPixelsPerInch(const TMonitorInfo& monitor) {
  const TCalibrationProvider& provider = Provider();
  if (!provider) return std::nullopt;
  return provider(monitor);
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
  // Calibrated figures pass the same bounds. NaN fails the range test and also compares unequal
  // here, so it too is reported as Default.
  if (bounded != ppi) values.Source = TScreenSource::Default;
  values.PixelsPerInch = static_cast<int>(vcl::Round(bounded));
  // Width and height fall back separately, each when the monitor gave no positive figure.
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
