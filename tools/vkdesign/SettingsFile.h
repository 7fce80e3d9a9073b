// vkdesign's settings file, $XDG_CONFIG_HOME/vkdesign/settings.ini: groups of
// keys that the screen's calibration ([calibration]) and the preferences
// (Preferences.h) each keep, each read with the one loader and written back
// with the file's other groups as they are.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vkdesign {

using TKeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

// The keys of `file`; none for a missing file. Raises vcl::Exception "FILE:
// why; the WHAT not used or saved" (`what` being, say, "preferences are") for
// a file that cannot be read.
std::optional<TKeyFile> LoadSettingsFile(const std::filesystem::path& file,
                                         const std::string& what);

// Writes the settings file `file` again, whole or not at all, with its group
// `group` replaced by what `fill` sets in it and every other group as it was.
// Raises vcl::Exception "cannot keep the WHAT in FILE: ..." when it cannot.
void RewriteSettingsGroup(const std::filesystem::path& file, const char* group,
                          const std::string& what, const std::function<void(GKeyFile*)>& fill);

// The user's calibration of each monitor's resolution.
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

}  // namespace vkdesign
