// The programs of the build find their libraries through their own run
// paths, never through the folder they are started in.
#include <gmock/gmock.h>

#include "CliSupport.h"

namespace clitest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RunPathTest : public TScratch {};

// vkruler, the package library and the package (and its probe), started in a
// folder holding a libgcc_s.so.1 of its own: the system's is loaded. Asked to
// search that folder, the loader takes the planted one, which shows it
// would be seen.
TEST_F(RunPathTest, APlantedLibraryInTheCurrentFolderIsNotLoaded) {
  std::filesystem::copy_file(VKRULERS_PLANTED_LIBRARY, dir / "libgcc_s.so.1");
  const auto inFolder = [&](const std::string& environment, const std::string& arguments) {
    return RunProgram("/bin/sh",
                      {"-c", "cd \"$1\" && exec env " + environment + " \"$2\" " + arguments, "sh",
                       dir.string(), VKRULER_EXE});
  };
  for (const std::string arguments : {"--help", "palette"}) {
    SCOPED_TRACE(arguments);
    const TRun run = inFolder("", arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_THAT(run.Err, Not(HasSubstr("planted")));
  }
  const TRun searched = inFolder("LD_LIBRARY_PATH=.", "--help");
  EXPECT_NE(searched.Status, 0);
  EXPECT_THAT(searched.Err, HasSubstr("planted"));
}

}  // namespace
}  // namespace clitest
