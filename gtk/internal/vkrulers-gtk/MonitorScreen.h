// The screen as the platform sees it, from the monitor a window is on, and
// the calibration of its resolution that the application provides. The ruler
// widgets and vkdesign both take their screen from here.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "vcl/Screen.h"
#include "vkrulers-gtk/ScreenValues.h"

namespace vkrulers::gtk {

// The resolutions a calibration may give, in pixels per inch.
inline constexpr double kMinCalibratedPpi = 20;
inline constexpr double kMaxCalibratedPpi = 1200;
// The resolution of a monitor that does not tell its physical size.
inline constexpr double kDefaultPixelsPerInch = 96;

// What GDK says of a monitor.
struct TMonitorInfo {
  // Identifies the monitor in the settings: connector, maker and model.
  std::string Id;
  int Width = 0;  // in the pixels the form is drawn in
  int Height = 0;
  // From its width in pixels and in millimetres; none when GDK does not know the latter.
  std::optional<double> PixelsPerInch;
};

VKRULERS_GTK_CXX_API TMonitorInfo DescribeMonitor(GdkMonitor* monitor);

// Where the ruler widgets take a monitor's calibrated resolution from: a
// function the application may set (vkdesign sets one that reads its
// settings file), asked whenever a widget's window enters a monitor. None set,
// or none given for a monitor, the widgets use the monitor's own size.
using TCalibrationProvider = std::function<std::optional<double>(const TMonitorInfo& monitor)>;
// Sets the provider (an empty one takes it away). Set it on the main thread
// before windows with rulers show.
VKRULERS_GTK_CXX_API void SetCalibrationProvider(TCalibrationProvider provider);
// What the provider gives for `monitor`; none without a provider.
VKRULERS_GTK_CXX_API std::optional<double> CalibratedPixelsPerInch(const TMonitorInfo& monitor);

// The monitor `widget` is shown on: the one its window's surface is on, else
// the display's first monitor; null when the display has none.
VKRULERS_GTK_CXX_API GdkMonitor* MonitorOf(GtkWidget* widget);

// The screen of `monitor`: its size in pixels (those of `fallback` where GDK
// gives none) and its resolution, rounded: the calibration when there is one,
// else the monitor's own from its physical size, else kDefaultPixelsPerInch.
VKRULERS_GTK_CXX_API TScreenValues ScreenValuesOf(const TMonitorInfo& monitor,
                                                  std::optional<double> calibrated,
                                                  const vcl::TScreen& fallback);

// "calibrated", "monitor" or "default".
VKRULERS_GTK_CXX_API const char* SourceName(TScreenSource source);

}  // namespace vkrulers::gtk
