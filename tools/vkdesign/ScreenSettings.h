// The screen as the platform sees it, from the monitor the window is on, and
// the user's calibration of its resolution, kept in a settings file under the
// XDG config directory (vkdesign/settings.ini).
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vkdesign {

// The resolutions a calibration may give, in pixels per inch.
inline constexpr double kMinCalibratedPpi = 20;
inline constexpr double kMaxCalibratedPpi = 1200;

// What GDK says of a monitor.
struct TMonitorInfo {
  // Identifies the monitor in the settings: connector, maker and model.
  std::string Id;
  int Width = 0;  // in the pixels the form is drawn in
  int Height = 0;
  // From its width in pixels and in millimetres; none when GDK does not know the latter.
  std::optional<double> PixelsPerInch;
};

TMonitorInfo DescribeMonitor(GdkMonitor* monitor);

// The user's settings file.
class TSettings {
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

// Shows the calibration dialog for a screen of `ppi` pixels per inch: the
// user widens an on-screen millimetre ruler until it matches a real one.
// `done` gets the chosen resolution, or none for the monitor's own value;
// it is not called when the user cancels.
void RunCalibrationDialog(GtkWindow* parent, double ppi, std::optional<double> monitorPpi,
                          std::function<void(std::optional<double>)> done);

}  // namespace vkdesign
