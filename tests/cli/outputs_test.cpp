// What the commands' outputs do to what they name: devices and standard
// output are written to, not replaced, and an interrupted command leaves
// no temporary file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "CliSupport.h"

namespace clitest {
namespace {

using ::testing::HasSubstr;

class OutputsTest : public TScratch {};

// Every kind of output, into scratch nodes of /dev/null and /dev/full.
TEST_F(OutputsTest, DevicesAreWrittenToAndTheirErrorsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "making device nodes takes root";
  struct TCase {
    std::string Command, Extension;
  };
  const TCase cases[] = {
      {"demo-form", ".vkform"}, {"render", ".png"}, {"render", ".svg"}, {"print", ".pdf"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command + " " + c.Extension);
    const std::string null = Path("null" + c.Extension), full = Path("full" + c.Extension);
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);

    TRun run = RunVkruler({c.Command, "-o", null});
    EXPECT_EQ(run.Status, 0) << run.Err;
    run = RunVkruler({c.Command, "-o", full});
    EXPECT_EQ(run.Status, 1);
    EXPECT_THAT(run.Err, HasSubstr(full));
    EXPECT_THAT(run.Err, HasSubstr("No space left on device"));

    struct stat st {};
    for (const std::string& device : {null, full}) {
      ASSERT_EQ(::stat(device.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode)) << device << " was replaced";
      std::filesystem::remove(device);
    }
    EXPECT_THAT(Entries(), ::testing::IsEmpty());
  }
}

// A device or a FIFO need not be named for its type: render takes it from
// --format, print writes PDF to it under any name. A name that says no type,
// without --format, is refused.
TEST_F(OutputsTest, DevicesAndFifosTakeTheTypeTheyAreGiven) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct TCase {
    std::vector<std::string> Args;
    std::string Starts;  // how the content read from the FIFO starts
  } cases[] = {
      {{"render", "--format", "png", "-o", fifo}, "\x89PNG"},
      {{"render", "--format", "svg", "-o", fifo}, "<?xml"},
      {{"print", "-o", fifo}, "%PDF-"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    std::string read;
    std::thread reader([&] { read = ReadFile(fifo); });
    const TRun run = RunVkruler(c.Args);
    reader.join();
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(read.substr(0, c.Starts.size()), c.Starts);
    std::vector<std::string> toNull = c.Args;
    toNull.back() = "/dev/null";
    EXPECT_EQ(RunVkruler(toNull).Status, 0);
  }
  const TRun untyped = RunVkruler({"render", "-o", "/dev/null"});
  EXPECT_EQ(untyped.Status, 2);
  EXPECT_THAT(untyped.Err, HasSubstr("or --format png|svg must give it"));
  EXPECT_THAT(Entries(), ::testing::ElementsAre("fifo"));
}

// Through a link of its own to /proc/self/fd/1, as /dev/stdout is: the form
// reaches standard output whole, and the note of what was written goes to
// standard error, so as not to join it.
TEST_F(OutputsTest, StandardOutputGetsTheContentAlone) {
  std::filesystem::create_symlink("/proc/self/fd/1", dir / "stdout");
  const TRun expected = RunVkruler({"demo-form", "-o", "-"});
  const TRun run = RunVkruler({"demo-form", "-o", Path("stdout")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, expected.Out);
  EXPECT_THAT(run.Err, HasSubstr("wrote " + Path("stdout")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "stdout"));
}

// Two commands writing one file of two names at once: each exits 0, and the
// file is the whole picture of one of them, never a mix of the two. Both are
// started while the test holds the file's lock, as a third writer would: they
// wait for it, without touching the file, and then write one after the other.
TEST_F(OutputsTest, TwoWritersOfOneHardLinkedFileLeaveOneWholePicture) {
  const std::string first = Path("first.svg"), second = Path("second.svg");
  const auto render = [](const std::string& width, const std::string& out) {
    return std::vector<std::string>{"render", "--new",      "THRuler", "--set", "Width=" + width,
                                    "--set",  "Height=400", "-o",      out};
  };
  // The two pictures, apart, to compare with.
  const std::string narrow = Path("narrow.svg"), wide = Path("wide.svg");
  ASSERT_EQ(RunVkruler(render("3000", narrow)).Status, 0);
  ASSERT_EQ(RunVkruler(render("6000", wide)).Status, 0);
  const std::string expected[] = {ReadFile(narrow), ReadFile(wide)};
  ASSERT_NE(expected[0].size(), expected[1].size());
  WriteFile(first, "old");
  std::filesystem::create_hard_link(first, second);

  const int held = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  pid_t pids[2] = {};
  int index = 0;
  for (auto args : {render("3000", first), render("6000", second)}) {
    args.insert(args.begin(), VKRULER_EXE);
    pids[index++] = testsupport::StartQuietly(args);
  }
  for (const pid_t pid : pids) ASSERT_GT(pid, 0);
  // Each has its picture complete in its temporary file well before this.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(ReadFile(first), "old") << "written while another writer held the lock";
  for (const pid_t pid : pids) EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "it did not wait";
  ::close(held);
  for (const pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string written = ReadFile(first);
  EXPECT_TRUE(written == expected[0] || written == expected[1])
      << "a mix of " << written.size() << " bytes";
  EXPECT_EQ(ReadFile(second), written);
  EXPECT_THAT(Entries(),
              ::testing::ElementsAre("first.svg", "narrow.svg", "second.svg", "wide.svg"));
}

// Past the file size limit (ulimit -f) a write fails as any other does: status
// 1 with the cause, no temporary file left and the earlier file kept, not a
// death by SIGXFSZ.
TEST_F(OutputsTest, AFileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile) {
  for (const std::string output : {"big.svg", "big.png"}) {
    SCOPED_TRACE(output);
    WriteFile(Path(output), "old");
    const TRun run =
        RunProgram("/bin/sh", {"-c",
                               "ulimit -f 64 && exec \"$0\" render --new THRuler --set Width=30000 "
                               "--set Height=2000 --set LengthUnits=luActualMM -o \"$1\"",
                               VKRULER_EXE, Path(output)});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_THAT(run.Err,
                HasSubstr("cannot write " + Path(output) + ": write failed: File too large"));
    EXPECT_THAT(Entries(), ::testing::ElementsAre(output));
    EXPECT_EQ(ReadFile(Path(output)), "old");
    std::filesystem::remove(Path(output));
  }
}

// A picture large enough to take a while, interrupted once its temporary
// file appears.
TEST_F(OutputsTest, AnInterruptedCommandLeavesNoTemporaryFile) {
  WriteFile(Path("big.vkform"),
            "object F: TForm\n  Width = 8192\n  Height = 8192\n"
            "  object R: THRuler\n    Width = 8192\n    Height = 8192\n  end\nend\n");
  for (const int signal : {SIGTERM, SIGINT, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(Path("big.png"), "old");
    const std::string output = Path("big.png"), form = Path("big.vkform");
    const pid_t pid = testsupport::StartQuietly({VKRULER_EXE, "render", form, "-o", output});
    ASSERT_GT(pid, 0);

    bool seen = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < give_up) {
      seen = Entries().size() == 3;
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(seen) << "no temporary file appeared";
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_THAT(Entries(), ::testing::ElementsAre("big.png", "big.vkform"));
    EXPECT_EQ(ReadFile(output), "old");
  }
}

}  // namespace
}  // namespace clitest
