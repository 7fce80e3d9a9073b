// What keeps every ruler where the user can see and reach it: edits of its
// place and size within what the form shows, rulers a form file places off
// it found in the outline and brought back; and what a bad settings file or
// a test run must not do to the user's work.
#include <fstream>

#include "fixture.h"

namespace design_test {
namespace {

// Left, Top, Width and Height keep the ruler on the form the view shows:
// at least 4 of its pixels (all of a smaller one), a size of 1 to 32767.
TEST_F(DesignTest, PlaceAndSizeEditsKeepTheRulerOnTheForm) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");  // 40 8 580 33 on 640 x 260
  const struct {
    const char* Edit;
    const char* Answer;
  } cases[] = {
      {"Left -5000",
       "error: Left: -5000 would leave ValueRuler off the form, which is 640 pixels wide"},
      {"Left -576", "ok -576"},
      {"Left -577",
       "error: Left: -577 would leave ValueRuler off the form, which is 640 pixels wide"},
      {"Left 636", "ok 636"},
      {"Left 637",
       "error: Left: 637 would leave ValueRuler off the form, which is 640 pixels wide"},
      {"Top 257", "error: Top: 257 would leave ValueRuler off the form, which is 260 pixels high"},
      {"Width 0", "error: Width: 0 is outside 1 to 32767"},
      {"Width -10", "error: Width: -10 is outside 1 to 32767"},
      {"Height 40000", "error: Height: 40000 is outside 1 to 32767"},
      {"Width 3", "ok 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(design->Command(std::string("edit ") + c.Edit), c.Answer);
  EXPECT_EQ(design->Command("bounds"), "ok 636 8 3 33");
  EXPECT_EQ(design->Finish(), 0);
}

// A ruler a form file puts where the form cannot show it is loaded as the
// file has it, marked in the outline, selected there and brought back onto
// the form as one step.
TEST_F(DesignTest, ARulerOffTheFormIsFoundInTheOutlineAndBroughtBack) {
  const fs::path form = Dir / "far.vkform";
  std::ofstream(form) << "object Far: TForm\n  Width = 300\n  Height = 100\n"
                      << "  object HRuler1: THRuler\n    Left = 2147483647\n  end\n"
                      << "  object HRuler2: THRuler\n    Top = -90\n    Height = 20\n  end\nend\n";
  auto design = Start({form.string()});
  EXPECT_EQ(design->Command("outline"),
            "ok *Far: TForm, HRuler1: THRuler (off the form), HRuler2: THRuler (off the form)");
  EXPECT_EQ(design->Command("actions").find("win.bring-onto-form \"Bring _Onto the Form\" off") !=
                std::string::npos,
            true);
  EXPECT_EQ(design->Command("outline-click 1"), "ok");
  const TStep steps[] = {
      {{"action win.bring-onto-form"}, "Bring HRuler1 onto the Form"},
      {{"select HRuler2", "action win.bring-onto-form"}, "Bring HRuler2 onto the Form"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Command("bounds HRuler1"), "ok 100 0 200 33");
  EXPECT_EQ(design->Command("bounds HRuler2"), "ok 0 0 200 20");
  EXPECT_EQ(design->Command("outline"), "ok Far: TForm, HRuler1: THRuler, *HRuler2: THRuler");
  EXPECT_EQ(design->Command("action win.bring-onto-form"),
            "error: the action win.bring-onto-form is disabled");
  EXPECT_EQ(design->Finish(), 0);
}

// A settings file that cannot be read is shown at start, not only written
// to the error stream; the program starts with the defaults.
TEST_F(DesignTest, ABadSettingsFileIsShown) {
  const fs::path settings = Dir / "config" / "vkdesign" / "settings.ini";
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "[grid\nsize=8\n";
  auto design =
      std::make_unique<TDesign>(Server->Display, Dir / "config", std::vector<std::string>{});
  ASSERT_TRUE(design->WaitReady());
  ASSERT_EQ(design->Notes.size(), 1u);
  EXPECT_TRUE(design->Notes[0].starts_with("dialog The settings cannot be read: "))
      << design->Notes[0];
  EXPECT_NE(design->Notes[0].find(settings.string()), std::string::npos) << design->Notes[0];
  EXPECT_EQ(design->Command("grid"), "ok 8 on");
  EXPECT_EQ(design->Finish(), 0);
}

// The test interface: a latency run of edits where no XMax field is shown
// is refused and the program goes on; a test run lists the files it opens
// and saves for itself, not in the user's Open Recent list.
TEST_F(DesignTest, TheTestInterfaceRefusesWhatItCannotTimeAndKeepsNoRecentFiles) {
  const fs::path settings = Dir / "config" / "vkdesign" / "settings.ini";
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select MillimetreRuler"), "ok");
  EXPECT_EQ(design->Command("latency edit 3"),
            "error: the inspector shows no field XMax for MillimetreRuler");
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_TRUE(design->Command("latency edit 3").starts_with("ok work "));
  EXPECT_EQ(design->Command("save " + (Dir / "saved.vkform").string()), "ok");
  EXPECT_EQ(design->Command("recent"), "ok " + (Dir / "saved.vkform").string() + " " +
                                           kRulersForm.lexically_normal().string());
  EXPECT_EQ(design->Finish(), 0);
  EXPECT_EQ(ReadText(settings).find("recent"), std::string::npos) << ReadText(settings);
}

}  // namespace
}  // namespace design_test
