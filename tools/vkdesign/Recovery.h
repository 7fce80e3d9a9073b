// Unsaved work kept against a crash, a kill or a power cut: a window's form
// text written (atomically) to a recovery file of that window in
// $XDG_STATE_HOME/vkdesign/ a few seconds after a change, removed once the
// form is saved, replaced or closed cleanly. The files of processes that are
// gone are offered at the next start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vkdesign {

class TRecovery {
 public:
  // The directory of the recovery files: $XDG_STATE_HOME/vkdesign
  // (~/.local/state/vkdesign).
  static std::filesystem::path Directory();

  // The recovery file of this process's window `window` (1, 2, ...).
  explicit TRecovery(int window);
  TRecovery(const TRecovery&) = delete;
  TRecovery& operator=(const TRecovery&) = delete;

  // Keeps `text`, the form of `source` (empty for a new form), as the
  // window's recovery file, whole or not at all. Raises vcl::Exception.
  void Keep(const std::string& text, const std::filesystem::path& source);
  // Removes the window's recovery file, if any.
  void Forget();

  // A recovery file left by a process that is gone.
  struct TLeft {
    std::filesystem::path File;
    std::filesystem::path Source;  // the form's own file; empty for a new form
    std::string Saved;             // when it was written, as local time text
    std::string Text;              // the form's text
  };
  // The files left by processes that are gone, the latest first. A file
  // that cannot be read is listed with an empty Text and left in place.
  static std::vector<TLeft> Left();
  static void Remove(const TLeft& left);

 private:
  std::filesystem::path FFile;
};

}  // namespace vkdesign
