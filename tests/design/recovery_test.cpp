// Unsaved work kept against a kill: the recovery file written a moment
// after a change, offered at the next start, removed at a clean close.
#include <unistd.h>

#include <fstream>

#include "fixture.h"

namespace design_test {
namespace {

TEST_F(DesignTest, AnEditSurvivesAKillAndIsOfferedAtTheNextStart) {
  const fs::path form = Dir / "work.vkform";
  fs::copy_file(kRulersForm, form);
  const fs::path edited = Dir / "edited.vkform";
  {
    auto design = Start({form.string()});
    EXPECT_EQ(design->Command("select ValueRuler"), "ok");
    EXPECT_EQ(design->Command("edit XMax 7"), "ok 7");
    EXPECT_EQ(design->Command("edit Name Kept"), "ok Kept");
    // The edit is kept a moment after it; the form file stays as it was.
    for (int i = 0; i < 300 && RecoveryFiles(Dir.Path).empty(); ++i) usleep(100000);
    ASSERT_EQ(RecoveryFiles(Dir.Path).size(), 1u);
    EXPECT_EQ(design->Command("save " + edited.string()), "ok");
    EXPECT_TRUE(RecoveryFiles(Dir.Path).empty()) << "saved: nothing to recover";
    EXPECT_EQ(design->Command("undo"), "ok Rename ValueRuler to Kept");
    EXPECT_EQ(design->Command("redo"), "ok Rename ValueRuler to Kept");
    EXPECT_EQ(design->Command("edit XMax 9"), "ok 9");
    for (int i = 0; i < 300 && RecoveryFiles(Dir.Path).empty(); ++i) usleep(100000);
    ASSERT_EQ(RecoveryFiles(Dir.Path).size(), 1u);
    design->Kill();
  }
  EXPECT_EQ(ReadText(form), ReadText(kRulersForm));
  {
    // Offered at the next start; dropping it keeps nothing.
    auto design = Start({form.string()});
    ASSERT_FALSE(design->Notes.empty());
    EXPECT_TRUE(design->Notes.back().starts_with(
        "recovery vkdesign ended without saving the changes to edited.vkform (kept at "))
        << design->Notes.back();
    // Taken: the form as it was, modified, under its file's name.
    EXPECT_EQ(design->Command("recovery take"),
              "ok recovered the unsaved changes to " + edited.string());
    EXPECT_EQ(design->Command("title"), "ok *edited.vkform - vkdesign");
    EXPECT_EQ(design->Command("select Kept"), "ok");
    EXPECT_EQ(design->Command("get XMax"), "ok 9");
    EXPECT_EQ(design->Command("recovery take"), "error: no recovery is offered");
    // Kept again for this run until it closes cleanly.
    EXPECT_EQ(RecoveryFiles(Dir.Path).size(), 1u);
    design->Kill();
  }
  {
    auto design = Start();
    ASSERT_FALSE(design->Notes.empty());
    EXPECT_EQ(design->Command("recovery drop"), "ok the unsaved changes were discarded");
    EXPECT_TRUE(RecoveryFiles(Dir.Path).empty());
    EXPECT_EQ(design->Command("edit Width 300"), "ok 300");
    for (int i = 0; i < 300 && RecoveryFiles(Dir.Path).empty(); ++i) usleep(100000);
    EXPECT_EQ(RecoveryFiles(Dir.Path).size(), 1u);
    // A clean close removes it.
    EXPECT_EQ(design->Finish(), 0);
  }
  EXPECT_TRUE(RecoveryFiles(Dir.Path).empty());
  auto design = Start();
  EXPECT_TRUE(design->Notes.empty());
  EXPECT_EQ(design->Command("recovery take"), "error: no recovery is offered");
  EXPECT_EQ(design->Finish(), 0);
}

// A recovery file that cannot be read as a form is reported and kept.
TEST_F(DesignTest, ARecoveryFileThatCannotBeReadIsKept) {
  const fs::path dir = Dir / "state" / "vkdesign";
  fs::create_directories(dir);
  std::ofstream(dir / "recovery-999999.ini")
      << "[recovery]\npid=999999\nboot=other\nsaved=2026-01-01 10:00:00\nform=object\n";
  auto design = Start();
  ASSERT_FALSE(design->Notes.empty());
  EXPECT_TRUE(design->Command("recovery take").starts_with("error: recovery-999999.ini:1:"));
  EXPECT_EQ(RecoveryFiles(Dir.Path).size(), 1u);
  EXPECT_EQ(design->Finish(), 0);
  EXPECT_EQ(RecoveryFiles(Dir.Path).size(), 1u);
}

}  // namespace
}  // namespace design_test
