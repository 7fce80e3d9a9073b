#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

// The account the tests switch to as root, to meet the rules ordinary users meet.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

bool IsRoot() {
  return ::geteuid() == 0;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() /
           ("vkrulers-atomic-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Some tests take write permission from a folder, which would stop an ordinary user from
    // emptying it. The iterator enters a folder only on its next step, after the permissions are
    // back. Links are passed over because changing permissions would act on what they name.
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (!e.is_symlink() && e.is_directory())
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(dir_);
  }

  // A file that cannot be opened reads as "", the same as an empty one.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts one level only: a subdirectory or a link is one entry, whatever is behind it.
  std::size_t Entries(const fs::path& dir) const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  std::size_t Entries() const { return Entries(dir_); }

  // Runs `write` as an ordinary user: as kNobody in a child process when the
  // tests run as root, in place otherwise. The error it raised, or "".
  static std::string AsOrdinaryUser(const std::function<void()>& write) {
    if (!IsRoot()) return Attempt(write);
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFds[0]);
      // Sent back unchanged if giving up root fails, so that failure reaches the caller as an
      // error text and not as "".
      std::string message = "cannot become nobody";
      // The user id goes last: once it is given up, the process may no longer change its groups.
      if (::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0)
        message = Attempt(write);
      (void)!::write(pipeFds[1], message.data(), message.size());
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buf[512];
    // Reads until the child's end of the pipe is closed, which needs this process's own write end
    // closed first. Waiting for the child comes after, so a long message cannot block it on a full
    // pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) message.append(buf, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return message;
  }
  // Returns "" for success; an exception of another type passes through.
  static std::string Attempt(const std::function<void()>& write) {
    try {
      write();
      return "";
    } catch (const Exception& e) {
      return e.what();
    }
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheTargetOnlyOnCommit) {
  const fs::path target = dir_ / "out.txt";
  WriteFileAtomically(target, "old");
  {
    TAtomicFile file(target);
    file.Write("new content");
    EXPECT_EQ(Read(target), "old");  // not yet
    file.Commit();
  }
  EXPECT_EQ(Read(target), "new content");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
  const fs::path target = dir_ / "out.txt";
  WriteFileAtomically(target, "old");
  // Mode 0640: a new file put in the place of the old one has to be given these bits, as it would
  // not inherit them.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileAtomically(target, "new");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesTheOldFileAndNoTemporary) {
  const fs::path target = dir_ / "out.txt";
  WriteFileAtomically(target, "old");
  {
    // Leaves the scope without Commit(), so the destructor has to discard what was written.
    TAtomicFile file(target);
    file.Write("half");
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, UnwritablePlacesRaiseNamingTheFile) {
  const fs::path target = dir_ / "no-such-dir" / "out.txt";
  try {
    WriteFileAtomically(target, "x");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  // A directory in the way is refused, and nothing is left behind.
  fs::create_directories(dir_ / "taken" / "child");
  EXPECT_THROW(WriteFileAtomically(dir_ / "taken", "x"), Exception);
  // The one entry is "taken" itself; "no-such-dir" was not created along the way either.
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, LinksAreFollowedAndKept) {
  fs::create_directories(dir_ / "sub");
  WriteFileAtomically(dir_ / "sub" / "real", "old");
  // The first link is the one written through; further ones lie on the way to the file.
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links;  // name, what it names
  };
  // A relative link counts from the folder it is in. In the chain, c2 leads to c1 and c1 to
  // sub/../sub/real, which is sub/real.
  const TCase cases[] = {
      {"relative", {{"rel", "sub/real"}}},
      {"absolute", {{"abs", (dir_ / "sub" / "real").string()}}},
      {"chain", {{"c2", "c1"}, {"c1", "sub/../sub/real"}}},
  };
  for (const TCase& c : cases) {
    for (const auto& [name, to] : c.Links) fs::create_symlink(to, dir_ / name);
    const std::string content = std::string("through ") + c.Name;
    WriteFileAtomically(dir_ / c.Links.front().first, content);
    EXPECT_EQ(Read(dir_ / "sub" / "real"), content) << c.Name;
    for (const auto& [name, to] : c.Links) {
      EXPECT_TRUE(fs::is_symlink(dir_ / name)) << c.Name << ": " << name;
      EXPECT_EQ(fs::read_symlink(dir_ / name), to) << c.Name;
    }
  }
  // Only "real" is left in the folder of the file itself.
  EXPECT_EQ(Entries(dir_ / "sub"), 1u);

  // A link to nothing creates the file it names, as the shell does.
  fs::create_symlink("sub/new", dir_ / "dangling");
  WriteFileAtomically(dir_ / "dangling", "made");
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(Read(dir_ / "sub" / "new"), "made");

  // A loop is refused, not followed for ever, and creates nothing.
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  // Counted with both links in place, so that only a file made by the refused write would change
  // it.
  const std::size_t before = Entries();
  const std::string error = Attempt([&] { WriteFileAtomically(dir_ / "loop-a", "x"); });
  EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
  EXPECT_EQ(Entries(), before);
}

TEST_F(AtomicFileTest, AFileOfSeveralLinksIsWrittenForAllOfThem) {
  const fs::path first = dir_ / "first", second = dir_ / "second";
  // The longer old text shows whether writing in place also cuts the file: otherwise "new" would
  // be followed by the rest of it.
  WriteFileAtomically(first, "the old content, longer than the new");
  fs::create_hard_link(first, second);
  const auto inode = [](const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
  };
  // Both names share this inode. Renaming a new file over one name would part it from the other,
  // so the inode must stay.
  const ino_t before = inode(first);
  {
    TAtomicFile file(second);
    file.Write("half");
  }  // abandoned: neither name sees it
  EXPECT_EQ(Read(first), "the old content, longer than the new");
  WriteFileAtomically(second, "new");
  EXPECT_EQ(Read(first), "new");
  EXPECT_EQ(Read(second), "new");
  EXPECT_EQ(inode(first), before);
  EXPECT_EQ(inode(second), before);
  EXPECT_EQ(Entries(), 2u);
}

// Writing a file of several links in place waits for another writer's lock
// on it, so that the two copies never mix.
TEST_F(AtomicFileTest, WritingInPlaceWaitsForAnotherWritersLock) {
  const fs::path first = dir_ / "first", second = dir_ / "second";
  WriteFileAtomically(first, "the old content");
  fs::create_hard_link(first, second);
  const int held = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::thread writer([&] { WriteFileAtomically(second, "new"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Read(first), "the old content") << "written while another writer held the lock";
  ::close(held);  // the lock goes
  writer.join();
  EXPECT_EQ(Read(first), "new");
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFileTest, AFifoIsWrittenToNotReplaced) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Writing goes through this link, so following links and sparing the FIFO are tested together.
  fs::create_symlink("fifo", dir_ / "to-fifo");
  // The reader waits a few seconds at most, so that a FIFO replaced instead
  // of written fails the test rather than hanging it.
  const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(in, 0);
  std::string received;
  std::thread reader([&] {
    // Polling waits for the writer, while a read before it arrives would return 0 and look like
    // the end. Once the writer has closed, the read returns 0 and ends the loop.
    for (pollfd p{in, POLLIN, 0}; ::poll(&p, 1, 5000) > 0;) {
      char buf[256];
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, static_cast<std::size_t>(n));
    }
    ::close(in);
  });
  WriteFileAtomically(dir_ / "to-fifo", "through the pipe");
  // The reader thread fills the string without a lock, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-fifo"));
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFileTest, DevicesAreWrittenToNotReplaced) {
  if (!IsRoot()) GTEST_SKIP() << "making device nodes takes root";
  // Scratch nodes of /dev/null and /dev/full.
  const fs::path null = dir_ / "null", full = dir_ / "full";
  ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  fs::create_symlink("null", dir_ / "to-null");

  WriteFileAtomically(null, "gone");
  WriteFileAtomically(dir_ / "to-null", "gone");
  // This device refuses each write for lack of space, which tests the error path without filling a
  // disk.
  const std::string error = Attempt([&] { WriteFileAtomically(full, "no room"); });
  EXPECT_NE(error.find("cannot write " + full.string()), std::string::npos) << error;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;

  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-null"));
  EXPECT_EQ(Entries(), 3u);
}

// Who may write a file or its folder, as `cp` has it: mode bits bind
// ordinary users, not root. A file keeps its owner whoever writes it.
TEST_F(AtomicFileTest, WritesOnlyWhatTheUserMayWrite) {
  // Anyone may create files here, so the refusal to write "locked" can come only from the mode of
  // the file itself.
  fs::permissions(dir_, fs::perms::all);
  const fs::path locked = dir_ / "locked";
  WriteFileAtomically(locked, "old");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (IsRoot()) {
    // Nobody then owns the file, yet its mode 0444 denies writing to the owner too.
    ASSERT_EQ(::chown(locked.c_str(), kNobody, kNogroup), 0);
  }

  // Replaced through the folder it would be, were the file not checked first.
  std::string error = AsOrdinaryUser([&] { WriteFileAtomically(locked, "new"); });
  EXPECT_EQ(error, "cannot write " + locked.string() + ": Permission denied");
  EXPECT_EQ(Read(locked), "old");

  // A writable file in a folder that takes no temporary file.
  const fs::path closed = dir_ / "closed";
  fs::create_directories(closed);
  WriteFileAtomically(closed / "open", "old");
  fs::permissions(closed / "open", fs::perms::all);
  // Mode 0555: the folder can be searched and listed, but takes no new entries.
  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  error = AsOrdinaryUser([&] { WriteFileAtomically(closed / "open", "new"); });
  EXPECT_EQ(error, "cannot write " + (closed / "open").string() +
                       ": cannot create a temporary file in " + closed.string() +
                       ": Permission denied");
  EXPECT_EQ(Read(closed / "open"), "old");

  // What follows needs two accounts, one writing a file that belongs to the other.
  if (!IsRoot()) return;
  // Root writes the read-only file, as cp does, and it stays nobody's, read-only.
  WriteFileAtomically(locked, "by root");
  EXPECT_EQ(Read(locked), "by root");
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNogroup);
  // The mask drops the file type and keeps the permission bits with set-user-id, set-group-id and
  // sticky.
  EXPECT_EQ(st.st_mode & 07777, 0444u);

  // Nobody writes root's world-writable file, which stays root's.
  const fs::path shared = dir_ / "shared";
  WriteFileAtomically(shared, "old");
  fs::permissions(shared, fs::perms::all);
  error = AsOrdinaryUser([&] { WriteFileAtomically(shared, "by nobody"); });
  EXPECT_EQ(error, "");
  EXPECT_EQ(Read(shared), "by nobody");
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  // The three are "locked", "closed" and "shared".
  EXPECT_EQ(Entries(), 3u);
}

// A child process that is writing when a signal comes; the disposition the
// signal had before the handlers were installed tells how the child ends.
TEST_F(AtomicFileTest, ASignalRemovesTheTemporaryFile) {
  enum class TBefore { Default, Handler, Ignored };
  struct TCase {
    int Signal;
    TBefore Before;
  };
  const TCase cases[] = {{SIGTERM, TBefore::Default},
                         {SIGINT, TBefore::Default},
                         {SIGHUP, TBefore::Default},
                         {SIGINT, TBefore::Handler},
                         {SIGTERM, TBefore::Ignored}};
  const fs::path target = dir_ / "out.txt";
  WriteFileAtomically(target, "old");
  // Tells an exit by the test's own handler from an ordinary exit.
  constexpr int kHandlerStatus = 42;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.Signal)) + " " +
                 std::to_string(static_cast<int>(c.Before)));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      // Set before RemoveTemporaryFilesOnSignals(), which then finds it as the earlier
      // disposition.
      if (c.Before == TBefore::Handler) ::signal(c.Signal, [](int) { ::_exit(kHandlerStatus); });
      if (c.Before == TBefore::Ignored) ::signal(c.Signal, SIG_IGN);
      RemoveTemporaryFilesOnSignals();
      TAtomicFile file(target);
      file.Write("half");
      (void)!::write(ready[1], "!", 1);
      // The child must not return into the test framework, and pause() comes back after a handled
      // signal, hence the loop.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has written its half, so the signal cannot come too early. If the
    // child dies before that, the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(Entries(), 2u);
    ::kill(child, c.Signal);
    int status = 0;
    if (c.Before == TBefore::Ignored) {
      // Gives a child that wrongly reacts to the signal time to end.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // With WNOHANG, 0 means that the child is still running.
      EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "ended by an ignored signal";
      EXPECT_EQ(Entries(), 2u);
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // SIGKILL cannot be handled, so the child's temporary file stays and is removed here,
      // leaving the target alone.
      for (const auto& e : fs::directory_iterator(dir_)) {
        if (e.path() != target) fs::remove(e.path());
      }
      continue;
    }
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.Before == TBefore::Handler) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kHandlerStatus) << status;
    } else {
      // Removing the file must not swallow the signal: the parent still sees a death by that
      // signal, not an ordinary exit.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << status;
    }
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(Read(target), "old");
  }
}

// A child forked while a write is under way (such as a probe) and ended by a
// signal leaves its parent's temporary file alone.
TEST_F(AtomicFileTest, AForkedChildsSignalSparesItsParentsFile) {
  const fs::path target = dir_ / "out.txt";
  const pid_t writer = ::fork();
  if (writer == 0) {
    RemoveTemporaryFilesOnSignals();
    TAtomicFile file(target);
    // The child inherits the signal handlers and a copy of the open TAtomicFile, so its handler
    // could reach the parent's file.
    const pid_t child = ::fork();
    if (child == 0) {
      ::raise(SIGTERM);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Both must hold: the child died by the signal instead of reaching its _exit(0), and the file
    // is still there.
    const bool kept = WIFSIGNALED(status) && fs::exists(file.TempPath());
    ::_exit(kept ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  // Expectations that fail in a forked process do not reach this one, so the exit status carries
  // the result.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace vcl
