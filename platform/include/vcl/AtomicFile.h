// Files written whole or not at all. Every output of the project goes through
// TAtomicFile, which treats the target as `cp` and the shell do, but never
// leaves a half-written file:
// - a symbolic link is followed (a chain too) and the file it names is
//   written, the link kept; a link to nothing creates the file it names;
// - a new file, or an existing regular file, gets the content in a hidden
//   temporary file beside it, put in its place only when complete; an
//   existing file keeps its mode, owner and group, and one with several hard
//   links (or whose owner a replacement could not keep) is written over in
//   place from the complete temporary file, so that every name sees it,
//   under an exclusive flock on the file, so that two writers never mix;
// - anything else that exists (a device, a FIFO, standard output through
//   /dev/stdout) is written to directly;
// - an existing file the user may not write is refused, as `cp` refuses it.
#pragma once

#include "vcl/Export.h"

#include <filesystem>
#include <string_view>

namespace vcl {

class VCL_API TAtomicFile {
 public:
  // Opens the way to `target`: creates the temporary file beside the file
  // it names, or opens a device or FIFO. Raises Exception naming the target
  // and the cause when it cannot be written.
  explicit TAtomicFile(std::filesystem::path target);
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~TAtomicFile();

  const std::filesystem::path& Target() const { return FTarget; }
  // The temporary file the content goes to before Commit; empty when the
  // target is written directly.
  const std::filesystem::path& TempPath() const { return FTemp; }

  // Appends `data`.
  void Write(std::string_view data);
  // Flushes the content to disk and puts it in the target's place.
  void Commit();
  // Abandons the content: removes the temporary file now.
  void Discard();

 private:
  // How the content reaches the target: a temporary file renamed over it, a
  // temporary file copied into it, or straight into it.
  enum class TWay { Replace, Overwrite, Direct };

  void CreateTemporary(const std::filesystem::path& beside);
  void OverwriteInPlace();

  std::filesystem::path FTarget;
  // The regular file that gets the content, the target's links followed.
  std::filesystem::path FFile;
  std::filesystem::path FTemp;
  TWay FWay = TWay::Replace;
  int FFd = -1;
  int FSlot = -1;  // where the temporary's name waits for a signal
  bool FDone = false;
};

// Replaces `target` with `content` as one complete file.
VCL_API void WriteFileAtomically(const std::filesystem::path& target, std::string_view content);

// Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM and SIGPIPE remove the
// temporary files of the writes under way before the signal takes its usual
// course: a handler that was installed before runs after, a signal that is
// ignored stays ignored, and one left to its default action ends the process
// with it. SIGXFSZ, when left to its default, is ignored, so that a write
// past the file size limit fails as a write ("File too large") and its
// temporary file goes. For programs that leave these signals to the system,
// such as a command.
VCL_API void RemoveTemporaryFilesOnSignals();

}  // namespace vcl
