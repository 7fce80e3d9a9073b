// Several forms open at once, one window each: each window's own form,
// selection, undo history, title and recovery file; the clipboard shared;
// a form file open in one window only; the application ending with its
// last window.
#include <unistd.h>

#include <set>

#include "fixture.h"

namespace design_test {
namespace {

class DesignWindowsTest : public DesignTest {
 protected:
  // The saved text of the current window's form (saved to a file of its own).
  std::string SavedText(TDesign& design) {
    const fs::path file = Dir / ("text" + std::to_string(++FTexts) + ".vkform");
    EXPECT_EQ(design.Command("save " + file.string()), "ok");
    return ReadText(file);
  }
  int FTexts = 0;
};

// An edit and its undo in one window leave the other's form, history and
// title as they were, byte for byte; a ruler copied in one is pasted in the other.
TEST_F(DesignWindowsTest, EachWindowHasItsOwnFormAndUndoHistory) {
  const fs::path first = Dir / "first.vkform";
  const fs::path second = Dir / "second.vkform";
  fs::copy_file(kRulersForm, first);
  fs::copy_file(kRulersForm, second);
  auto design = Start({first.string()});
  EXPECT_EQ(design->Command("window"), "ok 1 of 1");
  EXPECT_EQ(design->Command("action app.new-window"), "ok app.new-window");
  EXPECT_EQ(design->Command("window"), "ok 2 of 2");
  EXPECT_EQ(design->Command("title"), "ok untitled - vkdesign");
  EXPECT_EQ(design->Command("windows"), "ok untitled - vkdesign; first.vkform - vkdesign");
  EXPECT_EQ(design->Command("grid 8 off"), "ok");
  EXPECT_EQ(design->Command("open " + second.string()), "ok 3 controls");
  EXPECT_EQ(design->Command("select InchRuler"), "ok");
  EXPECT_EQ(design->Command("edit XMax 12"), "ok 12");
  const std::string secondText = ReadText(second);

  // In the first window: its own selection and history.
  EXPECT_EQ(design->Command("window 1"), "ok 1 of 2");
  EXPECT_EQ(design->Command("selection"), "ok");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("edit XMax 7"), "ok 7");
  EXPECT_EQ(design->Command("title"), "ok *first.vkform - vkdesign");
  EXPECT_EQ(design->Command("undo"), "ok Change XMax of ValueRuler");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"Change XMax of ValueRuler\"");
  EXPECT_EQ(SavedText(*design), ReadText(kRulersForm));

  // The second window's form and history are as they were.
  EXPECT_EQ(design->Command("window 2"), "ok 2 of 2");
  EXPECT_EQ(design->Command("title"), "ok *second.vkform - vkdesign");
  EXPECT_EQ(design->Command("selection"), "ok InchRuler");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Change XMax of InchRuler\" redo=\"\"");
  const std::string edited = SavedText(*design);
  EXPECT_NE(edited, secondText);
  EXPECT_EQ(design->Command("undo"), "ok Change XMax of InchRuler");
  EXPECT_EQ(SavedText(*design), secondText);
  EXPECT_EQ(design->Command("redo"), "ok Change XMax of InchRuler");
  EXPECT_EQ(SavedText(*design), edited);

  // Copied in the first, pasted in the second: a step of the second only.
  EXPECT_EQ(design->Command("window 1"), "ok 1 of 2");
  EXPECT_EQ(design->Command("select MillimetreRuler"), "ok");
  EXPECT_EQ(design->Command("copy"), "ok");
  EXPECT_EQ(design->Command("window 2"), "ok 2 of 2");
  EXPECT_EQ(design->Command("paste"), "ok VRuler1");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Paste VRuler1\" redo=\"\"");
  EXPECT_EQ(design->Command("window 1"), "ok 1 of 2");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"Change XMax of ValueRuler\"");
  EXPECT_EQ(design->Command("outline"),
            "ok RulersForm: TForm, ValueRuler: THRuler, InchRuler: THRuler, "
            "*MillimetreRuler: TVRuler");
  EXPECT_EQ(design->Command("window 3"), "error: there is no window 3 (2 open)");
  EXPECT_EQ(design->Finish(), 0);
}

// Opening a form already open in another window shows that window and
// opens nothing twice, by File > Open Recent as by the test's open.
TEST_F(DesignWindowsTest, OpeningAFormOpenInAnotherWindowShowsThatWindow) {
  const fs::path form = Dir / "shared.vkform";
  fs::copy_file(kRulersForm, form);
  auto design = Start({form.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("edit XMax 7"), "ok 7");
  EXPECT_EQ(design->Command("action app.new-window"), "ok app.new-window");
  EXPECT_EQ(design->Command("action win.open-recent " + form.string()), "ok win.open-recent");
  EXPECT_EQ(design->Command("window"), "ok 1 of 2");
  EXPECT_EQ(design->Command("status"), "ok shared.vkform is open in this window");
  // Its unsaved edit is still there.
  EXPECT_EQ(design->Command("title"), "ok *shared.vkform - vkdesign");
  EXPECT_EQ(design->Command("get XMax"), "ok 7");
  EXPECT_EQ(design->Command("window 2"), "ok 2 of 2");
  EXPECT_EQ(design->Command("title"), "ok untitled - vkdesign");
  // Nor is it saved over from another window.
  EXPECT_EQ(design->Command("save " + form.string()),
            "error: " + form.string() + " is open in another window");
  EXPECT_EQ(ReadText(form), ReadText(kRulersForm));
  // The same file by another name of it.
  const std::string other = (Dir.Path / "." / "shared.vkform").string();
  EXPECT_EQ(design->Command("open " + other), "ok shown in window 1");
  EXPECT_EQ(design->Command("window"), "ok 1 of 2");
  EXPECT_EQ(design->Command("windows"), "ok *shared.vkform - vkdesign; untitled - vkdesign");
  EXPECT_EQ(design->Finish(), 0);
}

// Closing one of two windows closes that window only; closing the last ends
// the application.
TEST_F(DesignWindowsTest, ClosingOneOfTwoWindowsKeepsTheOtherOpen) {
  const fs::path form = Dir / "closed.vkform";
  fs::copy_file(kRulersForm, form);
  auto design = Start({form.string()});
  EXPECT_EQ(design->Command("action app.new-window"), "ok app.new-window");
  EXPECT_EQ(design->Command("place THRuler 20 20"), "ok HRuler1");
  EXPECT_EQ(design->Command("window 1"), "ok 1 of 2");
  EXPECT_EQ(design->Command("action win.close"), "ok win.close");
  EXPECT_EQ(design->Command("window"), "ok 1 of 1");
  EXPECT_EQ(design->Command("windows"), "ok *untitled - vkdesign");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Place HRuler1\" redo=\"\"");
  EXPECT_EQ(design->Command("undo"), "ok Place HRuler1");
  EXPECT_EQ(design->Command("modified"), "ok false");
  // A file closed is no more open: opened again, in this window.
  EXPECT_EQ(design->Command("open " + form.string()), "ok 3 controls");
  EXPECT_EQ(design->Command("action win.close"), "ok win.close");
  EXPECT_EQ(design->Finish(), 0);
}

// A kill with two modified windows leaves a recovery file for each; the
// next start offers both, and each taken opens in a window of its own.
TEST_F(DesignWindowsTest, AKillWithTwoModifiedWindowsOffersBothAtTheNextStart) {
  const fs::path form = Dir / "kept.vkform";
  fs::copy_file(kRulersForm, form);
  {
    auto design = Start({form.string()});
    EXPECT_EQ(design->Command("select ValueRuler"), "ok");
    EXPECT_EQ(design->Command("edit XMax 7"), "ok 7");
    EXPECT_EQ(design->Command("action app.new-window"), "ok app.new-window");
    EXPECT_EQ(design->Command("place TVRuler 20 20"), "ok VRuler1");
    for (int i = 0; i < 300 && RecoveryFiles(Dir.Path).size() < 2; ++i) usleep(100000);
    ASSERT_EQ(RecoveryFiles(Dir.Path).size(), 2u);
    design->Kill();
  }
  auto design = Start();
  ASSERT_EQ(design->Notes.size(), 2u);
  const std::set<std::string> offered(design->Notes.begin(), design->Notes.end());
  for (const char* name : {"kept.vkform", "a new form"}) {
    const std::string question =
        "recovery vkdesign ended without saving the changes to " + std::string(name) + " (kept at ";
    EXPECT_EQ(std::count_if(offered.begin(), offered.end(),
                            [&](const std::string& note) { return note.starts_with(question); }),
              1)
        << name;
  }
  EXPECT_TRUE(design->Command("recovery take").starts_with("ok recovered the unsaved changes to "));
  EXPECT_EQ(design->Command("window"), "ok 1 of 1");
  EXPECT_TRUE(design->Command("recovery take").starts_with("ok recovered the unsaved changes to "));
  EXPECT_EQ(design->Command("window"), "ok 2 of 2");
  EXPECT_EQ(design->Command("recovery take"), "error: no recovery is offered");
  const std::string titles = design->Command("windows");
  EXPECT_TRUE(titles == "ok *untitled - vkdesign; *kept.vkform - vkdesign" ||
              titles == "ok *kept.vkform - vkdesign; *untitled - vkdesign")
      << titles;
  // Each window's form as it was when killed.
  for (const char* n : {"1", "2"}) {
    EXPECT_EQ(design->Command(std::string("window ") + n), std::string("ok ") + n + " of 2");
    const std::string outline = design->Command("outline");
    if (design->Command("title") == "ok *kept.vkform - vkdesign") {
      EXPECT_EQ(design->Command("select ValueRuler"), "ok");
      EXPECT_EQ(design->Command("get XMax"), "ok 7");
    } else {
      EXPECT_EQ(outline, "ok *Form1: TForm, VRuler1: TVRuler") << outline;
    }
  }
  // Both kept again for this run, until it closes cleanly.
  for (int i = 0; i < 300 && RecoveryFiles(Dir.Path).size() < 2; ++i) usleep(100000);
  EXPECT_EQ(RecoveryFiles(Dir.Path).size(), 2u);
  EXPECT_EQ(design->Finish(), 0);
  EXPECT_TRUE(RecoveryFiles(Dir.Path).empty());
}

// The keys: Ctrl+Shift+N opens a window, Ctrl+W closes the focused one, and
// asks first when its form has unsaved changes (Escape keeps it, Discard
// closes it); the other window stays.
TEST_F(DesignInputTest, WindowsOpenAndCloseByTheirKeysAskingAboutUnsavedChanges) {
  if (!Managed()) GTEST_SKIP() << kNoManager;
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  XDo("mousemove " + std::to_string(ox + 5) + " " + std::to_string(oy + 5) + " click 1");
  EXPECT_EQ(Await(*design, "inspected", "ok RulersForm: TForm"), "ok RulersForm: TForm");
  XDo("key ctrl+shift+n");
  ASSERT_EQ(Await(*design, "window", "ok 2 of 2"), "ok 2 of 2");
  EXPECT_EQ(design->Command("place THRuler 20 20"), "ok HRuler1");
  const std::string two = "ok *untitled - vkdesign; rulers.vkform - vkdesign";
  // The question is a window of its own (without a title) over the form's.
  const std::string asking = two + "; ";
  ASSERT_FALSE(AwaitFocus("*untitled - vkdesign").empty());
  XDo("key ctrl+w");
  ASSERT_EQ(Await(*design, "windows", asking), asking);
  ASSERT_FALSE(AwaitFocus("").empty());
  XDo("key Escape");
  EXPECT_EQ(Await(*design, "windows", two), two);
  EXPECT_EQ(design->Command("window"), "ok 2 of 2");
  ASSERT_FALSE(AwaitFocus("*untitled - vkdesign").empty());
  XDo("key ctrl+w");
  ASSERT_EQ(Await(*design, "windows", asking), asking);
  ASSERT_FALSE(AwaitFocus("").empty());
  XDo("key alt+d");
  EXPECT_EQ(Await(*design, "window", "ok 1 of 1"), "ok 1 of 1");
  EXPECT_EQ(design->Command("windows"), "ok rulers.vkform - vkdesign");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// Quit asks about each window's unsaved changes in turn: Escape on a
// question keeps every window, Discard on each ends the application.
TEST_F(DesignInputTest, QuitAsksAboutEachWindowsUnsavedChanges) {
  if (!Managed()) GTEST_SKIP() << kNoManager;
  auto design = Start();
  EXPECT_EQ(design->Command("place THRuler 20 20"), "ok HRuler1");
  EXPECT_EQ(design->Command("action app.new-window"), "ok app.new-window");
  EXPECT_EQ(design->Command("place TVRuler 20 20"), "ok VRuler1");
  const std::string two = "ok *untitled - vkdesign; *untitled - vkdesign";
  const std::string asking = two + "; ";
  EXPECT_EQ(design->Command("action app.quit"), "ok app.quit");
  ASSERT_EQ(Await(*design, "windows", asking), asking);
  ASSERT_FALSE(AwaitFocus("").empty());
  XDo("key Escape");
  EXPECT_EQ(Await(*design, "windows", two), two);
  // The first window's question was the one answered: that window is active again.
  EXPECT_EQ(Await(*design, "window", "ok 1 of 2"), "ok 1 of 2");
  EXPECT_EQ(design->Command("action app.quit"), "ok app.quit");
  ASSERT_EQ(Await(*design, "windows", asking), asking);
  const std::string first = AwaitFocus("");
  ASSERT_FALSE(first.empty());
  XDo("key alt+d");
  // The second window's question (which looks as the first did: another
  // window of the same titles takes the focus), then the end.
  ASSERT_FALSE(AwaitFocus("", first).empty());
  ASSERT_EQ(Await(*design, "windows", asking), asking);
  XDo("key alt+d");
  EXPECT_EQ(Await(*design, "windows", ""), "");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
