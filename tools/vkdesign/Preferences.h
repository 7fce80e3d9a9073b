// vkdesign's own preferences, kept in the settings file beside the screen's
// calibration: the grid's size and whether it is drawn ([grid]), and the form
// files last opened or saved ([recent]).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vkdesign {

struct TGridPreferences {
  static constexpr int kMinSize = 2;
  static constexpr int kMaxSize = 100;
  int Size = 8;
  bool Visible = true;
};

class TPreferences {
 public:
  explicit TPreferences(std::filesystem::path file);

  // Reads the file; a missing file or group holds the defaults. Raises
  // vcl::Exception naming the file and what is wrong; the defaults are used
  // then, and a file that cannot be read is never written over.
  void Load();
  const TGridPreferences& Grid() const { return FGrid; }
  // Keeps `grid`, writing the file whole or not at all (its other groups as
  // they are). Raises vcl::Exception, nothing changed, when it cannot.
  void SetGrid(const TGridPreferences& grid);

  // The form files last opened or saved, the latest first.
  static constexpr std::size_t kMaxRecent = 8;
  const std::vector<std::string>& Recent() const { return FRecent; }
  // Puts `file` first in the list and keeps it in the file (unless told not
  // to); raises vcl::Exception as SetGrid.
  void AddRecent(const std::string& file);
  // Whether AddRecent writes the file: a test run lists its files for
  // itself, leaving the user's list alone.
  void SetKeepRecent(bool keep) { FKeepRecent = keep; }

 private:
  std::filesystem::path FFile;
  TGridPreferences FGrid;
  std::vector<std::string> FRecent;
  bool FUnreadable = false;
  bool FKeepRecent = true;
};

}  // namespace vkdesign
