// Files written whole or not at all: the content goes to a temporary file
// beside the target and is renamed over it only when complete, so a failure
// leaves no half-written file and an existing file untouched.
#pragma once

#include "vcl/Export.h"

#include <filesystem>
#include <string_view>

namespace vcl {

class VCL_API TAtomicFile {
 public:
  // Creates the temporary file beside `target`; raises Exception naming the
  // target when the directory cannot take it.
  explicit TAtomicFile(std::filesystem::path target);
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~TAtomicFile();

  const std::filesystem::path& Target() const { return FTarget; }
  // Where the content is to be written before Commit.
  const std::filesystem::path& TempPath() const { return FTemp; }

  // Writes `data` to the temporary file (appending).
  void Write(std::string_view data);
  // Flushes the temporary file to disk and renames it over the target.
  void Commit();
  // Removes the temporary file now.
  void Discard();

 private:
  std::filesystem::path FTarget;
  std::filesystem::path FTemp;
  int FFd = -1;
  bool FDone = false;
};

// Replaces `target` with `content` as one complete file.
VCL_API void WriteFileAtomically(const std::filesystem::path& target, std::string_view content);

}  // namespace vcl
