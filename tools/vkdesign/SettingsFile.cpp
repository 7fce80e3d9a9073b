/*
 * Reads and writes the monitors' calibrated resolutions as keys of one group in a GLib key file
 * that other groups share. Load fills the map in memory, lookups go to that map alone, and a
 * change goes to the file first and to the map only once the write succeeds. Monitor ids pass
 * through KeyOf on lookup and on change, so both must keep using it. Load also decides whether
 * later changes may touch the file, so it belongs before the first of them.
 */
#include "SettingsFile.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"
#include "vcl/PropertyText.h"
#include "vkrulers-gtk/MonitorScreen.h"

namespace vkdesign {
namespace {

using vkrulers::gtk::kMaxCalibratedPpi;
using vkrulers::gtk::kMinCalibratedPpi;

constexpr const char* kCalibrationGroup = "calibration";

// A settings key: letters, digits and '-' only.
std::string KeyOf(const std::string& id) {
  std::string key;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    key += plain ? c : '-';
  }
  return key.empty() ? "screen" : key;
}

// Both ends of the range count; NaN and infinities do not.
bool InRange(double ppi) {
  return std::isfinite(ppi) && ppi >= kMinCalibratedPpi && ppi <= kMaxCalibratedPpi;
}

std::string RangeText() {
  return vcl::RealToText(kMinCalibratedPpi) + " to " + vcl::RealToText(kMaxCalibratedPpi);
}

}  // namespace

std::optional<TKeyFile> LoadSettingsFile(const std::filesystem::path& file,
                                         const std::string& what) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  TKeyFile keys(g_key_file_new(), g_key_file_free);
  GError* gerror = nullptr;
  if (!g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_KEEP_COMMENTS, &gerror)) {
    // Copied first, because freeing the error frees its message.
    const std::string why = gerror->message;
    g_error_free(gerror);
    // The caller's text brings its own verb: "calibration is" ends the message as "the calibration
    // is not used or saved".
    throw vcl::Exception(file.string() + ": " + why + "; the " + what + " not used or saved");
  }
  return keys;
}

std::filesystem::path TSettings::DefaultFile() {
  // Read each time rather than through GLib's cache, so that a test's
  // XDG_CONFIG_HOME counts.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path dir;
  // An empty or relative value counts as unset.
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
  // Set ahead of the call because that may throw; the flag then stays true and
  // SetCalibratedPixelsPerInch refuses to write.
  FUnreadable = true;  // until the file is read
  const std::optional<TKeyFile> file = LoadSettingsFile(FFile, "calibration is");
  // Cleared before the values are judged, so one bad value does not block later changes.
  FUnreadable = false;
  if (!file) return;
  GKeyFile* keys = file->get();
  if (!g_key_file_has_group(keys, kCalibrationGroup)) return;
  gsize count = 0;
  gchar** names = g_key_file_get_keys(keys, kCalibrationGroup, &count, nullptr);
  std::string bad;
  for (gsize i = 0; i < count; ++i) {
    gchar* text = g_key_file_get_value(keys, kCalibrationGroup, names[i], nullptr);
    const std::optional<double> ppi = vcl::RealFromText(text ? text : "");
    if (ppi && InRange(*ppi)) {
      FCalibrations[names[i]] = *ppi;
    } else if (bad.empty()) {
      // Only the first bad value is reported, and only after the loop, so that the good ones are
      // all kept and the names are freed before the throw.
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
  // Changed in a copy, so a failed write leaves the settings in memory as they were.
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
    // A load error is dropped here and the rewrite goes on, so callers must rule out an unreadable
    // file first, as the FUnreadable check does.
    g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  }
  // Emptied before filling, so a key that `fill` does not set, such as a forgotten calibration,
  // leaves the file.
  g_key_file_remove_group(keys.get(), group, nullptr);
  fill(keys.get());
  gsize length = 0;
  gchar* text = g_key_file_to_data(keys.get(), &length, nullptr);
  const std::string data(text ? text : "", length);
  g_free(text);
  try {
    // The directory may not exist before the first save; a failure to create it is reported like a
    // failed write.
    std::filesystem::create_directories(file.parent_path());
    vcl::WriteFileAtomically(file, data);
  } catch (const std::exception& e) {
    throw vcl::Exception("cannot keep the " + what + " in " + file.string() + ": " + e.what());
  }
}

}  // namespace vkdesign
