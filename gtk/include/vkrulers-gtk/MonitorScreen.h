// The screen as the platform sees it, from the monitor a window is on, and
// the user's calibration of its resolution, kept in a settings file under the
// XDG config directory (vkdesign/settings.ini, which vkdesign writes). The
// ruler widgets and vkdesign both take their Screen from here.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "vcl/Screen.h"

#define VKRULERS_GTK_CXX_API __attribute__((visibility("default")))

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

// The user's settings file.
class VKRULERS_GTK_CXX_API TSettings {
 public:
  // $XDG_CONFIG_HOME/vkdesign/settings.ini (~/.config when the variable is unset).
  static std::filesystem::path DefaultFile();

  explicit TSettings(std::filesystem::path file = DefaultFile());

  // Reads the file; a missing file holds no settings. Raises vcl::Exception
  // naming the file and what is wrong for a file that cannot be read, and
  // then keeps no settings and refuses to write over the file.
  void Load();
  const std::filesystem::path& File() const { return FFile; }

  // The calibrated resolution of the monitor `id`, if the user calibrated it.
  std::optional<double> CalibratedPixelsPerInch(const std::string& id) const;
  // Keeps (or, with none, forgets) the calibration of monitor `id` and writes
  // the file whole or not at all. Raises vcl::Exception naming the file, the
  // settings unchanged, for a value outside the calibration range or a file
  // that cannot be written.
  void SetCalibratedPixelsPerInch(const std::string& id, std::optional<double> ppi);

 private:
  std::filesystem::path FFile;
  std::map<std::string, double> FCalibrations;
  bool FUnreadable = false;
};

// Writes the settings file `file` again, whole or not at all, with its group
// `group` replaced by what `fill` sets in it and every other group as it was.
// Raises vcl::Exception "cannot keep the WHAT in FILE: ..." when it cannot.
VKRULERS_GTK_CXX_API void RewriteSettingsGroup(const std::filesystem::path& file, const char* group,
                                               const std::string& what,
                                               const std::function<void(GKeyFile*)>& fill);

// The monitor `widget` is shown on: the one its window's surface is on, else
// the display's first monitor; null when the display has none.
VKRULERS_GTK_CXX_API GdkMonitor* MonitorOf(GtkWidget* widget);

// Where the resolution of a screen came from.
enum class TScreenSource { Calibrated, Monitor, Default };

// What the platform's Screen is set to for one monitor.
struct TScreenValues {
  int Width = 1920;
  int Height = 1080;
  int PixelsPerInch = 96;
  TScreenSource Source = TScreenSource::Default;
  friend bool operator==(const TScreenValues&, const TScreenValues&) = default;
};

// The screen of `monitor`: its size in pixels (those of `fallback` where GDK
// gives none) and its resolution, rounded: the calibration when there is one,
// else the monitor's own from its physical size, else kDefaultPixelsPerInch.
VKRULERS_GTK_CXX_API TScreenValues ScreenValuesOf(const TMonitorInfo& monitor,
                                                  std::optional<double> calibrated,
                                                  const vcl::TScreen& fallback);

// "calibrated", "monitor" or "default".
VKRULERS_GTK_CXX_API const char* SourceName(TScreenSource source);

}  // namespace vkrulers::gtk
