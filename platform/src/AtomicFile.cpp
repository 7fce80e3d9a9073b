#include "vcl/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"

namespace vcl {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& target, std::string_view what, int err) {
  throw Exception("cannot write " + target.string() + ": " + std::string(what) + ": " +
                  std::strerror(err));
}

}  // namespace

TAtomicFile::TAtomicFile(std::filesystem::path target) : FTarget(std::move(target)) {
  if (FTarget.empty()) throw Exception("cannot write a file without a name");
  std::filesystem::path dir = FTarget.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / ("." + FTarget.filename().string() + ".XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  FFd = ::mkstemp(buf.data());
  if (FFd < 0) Fail(FTarget, "cannot create a temporary file", errno);
  FTemp = buf.data();
  // mkstemp creates the file for its owner only: a file that is replaced keeps
  // its permissions, a new one gets the usual ones.
  struct stat existing;
  if (::stat(FTarget.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(FFd, existing.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(FFd, 0666 & ~mask);
  }
}

TAtomicFile::~TAtomicFile() {
  if (!FDone) Discard();
}

void TAtomicFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(FFd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(FTarget, "write failed", errno);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TAtomicFile::Commit() {
  if (FDone) throw Exception("cannot write " + FTarget.string() + ": already finished");
  if (::fsync(FFd) != 0) Fail(FTarget, "cannot flush", errno);
  if (::close(FFd) != 0) {
    FFd = -1;
    Fail(FTarget, "cannot close", errno);
  }
  FFd = -1;
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail(FTarget, "cannot replace", errno);
  FDone = true;
  // The rename lasts through a crash only once the directory is on disk too.
  std::filesystem::path dir = FTarget.parent_path();
  if (dir.empty()) dir = ".";
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void TAtomicFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  FDone = true;
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view content) {
  TAtomicFile file(target);
  file.Write(content);
  file.Commit();
}

}  // namespace vcl
