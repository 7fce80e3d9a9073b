#include "vcl/AtomicFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& target, std::string_view what, int err) {
  std::string message = "cannot write " + target.string() + ": ";
  if (!what.empty()) message += std::string(what) + ": ";
  throw Exception(message + std::strerror(err));
}

// Symbolic links followed before giving up, as many as the kernel follows.
constexpr int kMaxLinks = 40;

fs::path FolderOf(const fs::path& file) {
  const fs::path dir = file.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// ---------------------------------------------------------------------------
// Temporary files removed on a signal. Their names wait in storage set aside
// beforehand, as a signal handler may neither allocate nor lock.

// The signals that end a process by default and that a program may get from
// outside while it writes: a user, a timer (alarm, timeout -s ALRM) or a
// reader that went away (SIGPIPE, for a write to a pipe around the file's).
constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGPIPE};

enum : int { kSlotFree, kSlotBusy, kSlotNamed };

struct TSlot {
  std::atomic<int> State{kSlotFree};
  // The process whose file it is: a child forked meanwhile, which has a copy
  // of the slots, leaves it alone.
  pid_t Owner = 0;
  char Path[PATH_MAX];
};

// More writes at once than this are rare; one beyond them is still written,
// but its temporary file is left behind by a signal.
TSlot gSlots[16];
struct sigaction gPrevious[NSIG];

static_assert(std::atomic<int>::is_always_lock_free);

int RememberTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(gSlots)); ++i) {
    int expected = kSlotFree;
    if (!gSlots[i].State.compare_exchange_strong(expected, kSlotBusy)) continue;
    gSlots[i].Owner = ::getpid();
    std::memcpy(gSlots[i].Path, path.c_str(), path.size() + 1);
    gSlots[i].State.store(kSlotNamed);
    return i;
  }
  return -1;
}

void ForgetTemporary(int& slot) {
  if (slot >= 0) gSlots[slot].State.store(kSlotFree);
  slot = -1;
}

void OnSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const pid_t self = ::getpid();
  for (TSlot& slot : gSlots) {
    if (slot.State.load() == kSlotNamed && slot.Owner == self) ::unlink(slot.Path);
  }
  const struct sigaction& previous = gPrevious[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    // Blocked while this handler runs, the signal raised again takes its
    // default action as the handler returns: the process ends by it.
    ::sigaction(signal, &previous, nullptr);
    ::raise(signal);
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
  errno = savedErrno;
}

// Holds back the handled signals in a step that must not be cut short.
class TSignalsHeld {
 public:
  TSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kHandledSignals) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &FPrevious);
  }
  ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
  sigset_t FPrevious;
};

// ---------------------------------------------------------------------------
// Where the content goes.

// What a target path leads to, its symbolic links followed.
struct TDestination {
  enum { NewFile, RegularFile, Other } Kind;
  fs::path File;  // the file the last link names
  struct stat Existing {};
};

// A link of /proc (/proc/self/fd/1, where /dev/stdout leads) names an open
// file, which may have no name at all: it is not followed by its text.
bool IsOpenFileLink(const fs::path& link) {
  struct statfs folder;
  return ::statfs(FolderOf(link).c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC;
}

TDestination Follow(const fs::path& target) {
  fs::path path = target;
  for (int links = 0;; ++links) {
    TDestination d{TDestination::NewFile, path};
    if (::lstat(path.c_str(), &d.Existing) != 0) {
      if (errno == ENOENT) return d;  // a link to nothing creates the file it names
      Fail(target, path == target ? "" : path.string(), errno);
    }
    if (S_ISREG(d.Existing.st_mode)) {
      d.Kind = TDestination::RegularFile;
      return d;
    }
    if (S_ISDIR(d.Existing.st_mode)) Fail(target, "", EISDIR);
    if (!S_ISLNK(d.Existing.st_mode) || IsOpenFileLink(path)) {
      d.Kind = TDestination::Other;
      return d;
    }
    if (links == kMaxLinks) Fail(target, "", ELOOP);
    std::error_code error;
    const fs::path text = fs::read_symlink(path, error);
    if (error) Fail(target, path.string(), error.value());
    path = text.is_absolute() ? text : path.parent_path() / text;
  }
}

}  // namespace

TAtomicFile::TAtomicFile(fs::path target) : FTarget(std::move(target)) {
  if (FTarget.empty()) throw Exception("cannot write a file without a name");
  const TDestination d = Follow(FTarget);
  FFile = d.File;
  if (d.Kind == TDestination::Other) {
    // A device, FIFO or socket, or an open file: written as the shell would.
    FWay = TWay::Direct;
    do {
      FFd = ::open(FTarget.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    } while (FFd < 0 && errno == EINTR);
    if (FFd < 0) Fail(FTarget, "", errno);
    return;
  }
  if (d.Kind == TDestination::NewFile) {
    CreateTemporary(FFile);
    // mkstemp creates the file for its owner only: a new file gets the usual
    // permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(FFd, 0666 & ~mask);
    return;
  }
  // An existing file is written only by those who may write it (and by root,
  // whom its mode does not stop), not replaced through its folder.
  if (::faccessat(AT_FDCWD, FFile.c_str(), W_OK, AT_EACCESS) != 0) Fail(FTarget, "", errno);
  CreateTemporary(FFile);
  const struct stat& old = d.Existing;
  // A replacement is the same file to those who use it: its mode, owner and
  // group. Its other names would keep the old content, and a file owned by
  // someone else cannot be given to them: such files are written over.
  FWay = old.st_nlink > 1 ? TWay::Overwrite : TWay::Replace;
  if (FWay == TWay::Replace && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(FFd, old.st_uid, old.st_gid) != 0) {
    FWay = TWay::Overwrite;
  }
  if (FWay == TWay::Replace) ::fchmod(FFd, old.st_mode & 07777);
}

void TAtomicFile::CreateTemporary(const fs::path& beside) {
  const fs::path dir = FolderOf(beside);
  // A name of the longest kind still leaves room for the temporary's marks.
  const std::string name = beside.filename().string().substr(0, 200);
  std::string pattern = (dir / ("." + name + ".XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // A signal between creating the file and noting its name would leave it.
  TSignalsHeld held;
  FFd = ::mkstemp(buf.data());
  if (FFd < 0) Fail(FTarget, "cannot create a temporary file in " + dir.string(), errno);
  ::fcntl(FFd, F_SETFD, FD_CLOEXEC);
  FTemp = buf.data();
  FSlot = RememberTemporary(FTemp.string());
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
  if (FWay == TWay::Overwrite) {
    OverwriteInPlace();
    Discard();
    return;
  }
  // Devices and FIFOs cannot be flushed, and say so; that is not a failure.
  if (::fsync(FFd) != 0 && !(FWay == TWay::Direct && (errno == EINVAL || errno == EROFS)))
    Fail(FTarget, "cannot flush", errno);
  const int closed = ::close(FFd);
  FFd = -1;
  if (closed != 0) Fail(FTarget, "cannot close", errno);
  if (FWay == TWay::Direct) {
    FDone = true;
    return;
  }
  if (::rename(FTemp.c_str(), FFile.c_str()) != 0) Fail(FTarget, "cannot replace", errno);
  ForgetTemporary(FSlot);
  FDone = true;
  // The rename lasts through a crash only once the folder is on disk too.
  const int dirFd = ::open(FolderOf(FFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void TAtomicFile::OverwriteInPlace() {
  struct stat content;
  if (::fstat(FFd, &content) != 0) Fail(FTarget, "", errno);
  const off_t size = content.st_size;
  const int out = ::open(FFile.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (out < 0) Fail(FTarget, "", errno);
  struct TClose {
    int Fd;
    ~TClose() {
      if (Fd >= 0) ::close(Fd);
    }
  } closer{out};
  // Another writer of the same file (through another of its names, or the
  // same) copies its content in under the same lock: each copy is whole, and
  // the file ends as one of them, never a mix. The lock goes with the file's
  // closing.
  while (::flock(out, LOCK_EX) != 0) {
    if (errno != EINTR) Fail(FTarget, "cannot lock it", errno);
  }
  // Once begun, the copy is finished: the target is never left half old.
  TSignalsHeld held;
  // The room is taken before the old content is touched, so that a full disk
  // refuses the new content and leaves the old.
  if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    Fail(FTarget, "no room for the new content", errno);
  }
  std::vector<char> buf(1 << 16);
  for (off_t at = 0; at < size;) {
    const ssize_t n = ::pread(FFd, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(FTarget, "cannot read the temporary file", n < 0 ? errno : EIO);
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          ::pwrite(out, buf.data() + done, static_cast<std::size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) Fail(FTarget, "write failed", errno);
      done += w;
    }
    at += n;
  }
  if (::ftruncate(out, size) != 0) Fail(FTarget, "write failed", errno);
  if (::fsync(out) != 0) Fail(FTarget, "cannot flush", errno);
  closer.Fd = -1;
  if (::close(out) != 0) Fail(FTarget, "cannot close", errno);
}

void TAtomicFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  ForgetTemporary(FSlot);
  FDone = true;
}

void WriteFileAtomically(const fs::path& target, std::string_view content) {
  TAtomicFile file(target);
  file.Write(content);
  file.Commit();
}

void RemoveTemporaryFilesOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kHandledSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kHandledSignals) {
      struct sigaction current {};
      ::sigaction(signal, nullptr, &current);
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
      gPrevious[signal] = current;
      ::sigaction(signal, &action, nullptr);
    }
    // A write past the file size limit (ulimit -f) fails with EFBIG, "File
    // too large", like any other failed write, instead of killing the process
    // by SIGXFSZ and leaving the temporary file; a handler of the program's
    // own is left alone.
    struct sigaction current {};
    ::sigaction(SIGXFSZ, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
      ::signal(SIGXFSZ, SIG_IGN);
    }
  });
}

}  // namespace vcl
