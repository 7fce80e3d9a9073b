// The CUPS libraries are loaded only by the commands that talk to a
// scheduler, through vkruler's CUPS module beside the platform library.
#include <gmock/gmock.h>

#include <filesystem>

#include "CliSupport.h"

namespace clitest {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class CupsModuleTest : public TScratch {};

// The shared objects the dynamic linker opens for `args`, from its own report.
TRun WithLoaderReport(const std::vector<std::string>& env, const std::vector<std::string>& args) {
  // env reads leading NAME=value arguments as settings for the child alone, so these must all come
  // before the executable. With LD_DEBUG=files the loader writes to standard error, which puts its
  // report in Err together with the program's own messages.
  std::vector<std::string> command{"LD_DEBUG=files"};
  command.insert(command.end(), env.begin(), env.end());
  command.push_back(VKRULER_EXE);
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram("env", command);
}

TEST_F(CupsModuleTest, OnlyTheCommandsThatTalkToASchedulerLoadCups) {
  // The dynamic section names the libraries linked directly; one that is loaded while running does
  // not show here, hence the loader reports below.
  const TRun readelf = RunProgram("readelf", {"-d", VKRULER_EXE});
  ASSERT_EQ(readelf.Status, 0) << readelf.Err;
  EXPECT_THAT(readelf.Out, Not(HasSubstr("cups")));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "--new", "THRuler", "-o", Path("r.png")},
        std::vector<std::string>{"print", "--new", "THRuler", "-o", Path("r.pdf")},
        std::vector<std::string>{"demo-form", "-o", Path("f.vkform")}}) {
    SCOPED_TRACE(args[0]);
    const TRun run = WithLoaderReport({}, args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Checked first because an empty report would let the next expectation pass without proving
    // anything.
    EXPECT_THAT(run.Err, HasSubstr("libvkrulers-platform")) << "the loader reported nothing";
    EXPECT_THAT(run.Err, Not(HasSubstr("cups")));
  }

#if VKRULER_HAS_CUPS
  // No scheduler answers on port 1: the command gets as far as asking.
  const TRun printers = WithLoaderReport({"CUPS_SERVER=127.0.0.1:1"}, {"printers"});
  EXPECT_EQ(printers.Status, 1);
  // The command fails in either case, so the loader's report is what shows that the library was
  // opened.
  EXPECT_THAT(printers.Err, HasSubstr("libcups.so"));
  EXPECT_THAT(printers.Err,
              HasSubstr("vkruler printers: cannot list the destinations: the scheduler at "
                        "CUPS_SERVER=127.0.0.1:1 cannot be reached"));
#endif
}

#if VKRULER_HAS_CUPS
// The libraries copied elsewhere without the module, and loaded from there.
TEST_F(CupsModuleTest, AMissingModuleIsNamedAndOtherCommandsStillRun) {
  const fs::path lib = fs::path(VKRULERS_BINARY_DIR) / "lib";
  for (const fs::directory_entry& entry : fs::directory_iterator(lib)) {
    // Takes versioned names such as libx.so.1 but not a plain libx.so. The iterator does not enter
    // subdirectories, so vkrulers/vkruler-cups.so stays behind.
    if (entry.path().filename().string().find(".so.") != std::string::npos) {
      // Links are copied as links, so a relative one leads to the copy beside it.
      fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::copy_symlinks);
    }
  }
  const std::string path = "LD_LIBRARY_PATH=" + dir.string();
  // The message must name this path in the scratch directory, so a module found in the build tree
  // would fail the test.
  const std::string module = (dir / "vkrulers/vkruler-cups.so").string();
  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  // Each expected text stops at the bracket, leaving the reason that follows uncompared.
  const TCase cases[] = {
      {{"printers"},
       "vkruler printers: vkruler cannot list destinations: its CUPS module " + module +
           " cannot be loaded ("},
      {{"print", "--new", "THRuler", "--printer", "lab"},
       "vkruler print: vkruler cannot send to --printer: its CUPS module " + module +
           " cannot be loaded ("},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{path, VKRULER_EXE};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunProgram("env", args);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
  }
  // Same library path as the failing commands, so only the command differs.
  const TRun render =
      RunProgram("env", {path, VKRULER_EXE, "render", "--new", "THRuler", "-o", Path("r.png")});
  EXPECT_EQ(render.Status, 0) << render.Err;
}
#endif

}  // namespace
}  // namespace clitest
