#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vkrulers-atomic-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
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
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileAtomically(target, "new");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesTheOldFileAndNoTemporary) {
  const fs::path target = dir_ / "out.txt";
  WriteFileAtomically(target, "old");
  {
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
  // A directory in the way: the rename fails and the temporary goes.
  fs::create_directories(dir_ / "taken" / "child");
  EXPECT_THROW(WriteFileAtomically(dir_ / "taken", "x"), Exception);
  EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace vcl
