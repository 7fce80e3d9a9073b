// The context menu of the form and its rulers, and the rulers' order on the
// form (bring to front, send to back), as a user's right-click gives them.
#include "fixture.h"

namespace design_test {
namespace {

TEST_F(DesignInputTest, TheContextMenuActsOnWhatWasRightClicked) {
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  // A right-click on a ruler selects it and shows what can be done to it.
  XDo(at(300, 60) + " click 3");
  EXPECT_EQ(Await(*design, "selection", "ok InchRuler"), "ok InchRuler");
  const std::string onRuler =
      "ok Cut on, Copy on, Paste on, Delete on, Arrange on, Bring to Front on, "
      "Send to Back on, Properties on";
  EXPECT_EQ(Await(*design, "context-menu", onRuler), onRuler);
  ClickAt(*design, "menu-item \"Bring to Front\"");
  const std::string front =
      "ok RulersForm: TForm, ValueRuler: THRuler, MillimetreRuler: TVRuler, *InchRuler: THRuler";
  EXPECT_EQ(Await(*design, "outline", front), front);
  EXPECT_EQ(design->Command("history"), "ok undo=\"Bring InchRuler to Front\" redo=\"\"");
  // Stored in the form's order: the file holds it last.
  const fs::path saved = Dir / "front.vkform";
  EXPECT_EQ(design->Command("save " + saved.string()), "ok");
  const std::string text = ReadText(saved);
  EXPECT_LT(text.find("object MillimetreRuler"), text.find("object InchRuler")) << text;
  // On the front ruler, only Send to Back changes the order; on the empty
  // form, what needs a ruler is off. Escape closes the menu.
  XDo(at(300, 60) + " click 3");
  const std::string last =
      "ok Cut on, Copy on, Paste on, Delete on, Arrange on, Bring to Front off, "
      "Send to Back on, Properties on";
  EXPECT_EQ(Await(*design, "context-menu", last), last);
  XDo("key Escape");
  EXPECT_EQ(Await(*design, "context-menu", "error: no context menu is shown"),
            "error: no context menu is shown");
  XDo(at(620, 250) + " click 3");
  EXPECT_EQ(Await(*design, "selection", "ok"), "ok");
  const std::string onForm =
      "ok Cut off, Copy off, Paste on, Delete off, Arrange on, Bring to Front off, "
      "Send to Back off, Properties on";
  EXPECT_EQ(Await(*design, "context-menu", onForm), onForm);
  // Properties: the inspector takes the keyboard.
  ClickAt(*design, "menu-item Properties");
  EXPECT_EQ(Await(*design, "context-menu", "error: no context menu is shown"),
            "error: no context menu is shown");
  EXPECT_EQ(design->Finish(), 0);
}

// Each change of the order is one step, undone and done again byte for byte.
TEST_F(DesignTest, BringToFrontAndSendToBackAreStepsOfTheFormsOrder) {
  auto design = Start({kRulersForm.string()});
  const TStep steps[] = {
      {{"select ValueRuler", "action win.bring-to-front"}, "Bring ValueRuler to Front"},
      {{"select MillimetreRuler ValueRuler", "action win.send-to-back"}, "Send 2 rulers to Back"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  // The selected ones keep their order among themselves.
  EXPECT_EQ(design->Command("outline"),
            "ok RulersForm: TForm, *MillimetreRuler: TVRuler, *ValueRuler: THRuler, "
            "InchRuler: THRuler");
  EXPECT_EQ(design->Command("action win.send-to-back"),
            "error: the action win.send-to-back is disabled");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
