// vkdesign's own preferences, kept in the group [grid] of the settings file
// beside the screen's calibration: the grid's size and whether it is drawn.
#pragma once

#include <filesystem>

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

 private:
  std::filesystem::path FFile;
  TGridPreferences FGrid;
  bool FUnreadable = false;
};

}  // namespace vkdesign
