// vkdesign's actions: each a GAction of the application or the window with
// its accelerators, enabled only when it has something to act on, reached
// by the application's accelerators from real key events.
#include <gtest/gtest.h>

#include <csignal>

#include <map>
#include <sstream>

#include "fixture.h"
#include "support.h"

namespace design_test {
namespace {

// The `actions` answer: each action's menu label, accelerators and state.
std::map<std::string, std::string> Actions(TDesign& design) {
  const std::string answer = design.Command("actions");
  EXPECT_TRUE(answer.starts_with("ok ")) << answer;
  std::map<std::string, std::string> actions;
  std::istringstream in(answer.substr(3));
  for (std::string entry; std::getline(in, entry, ';');) {
    if (entry.starts_with(" ")) entry.erase(0, 1);
    const std::size_t space = entry.find(' ');
    actions[entry.substr(0, space)] = space == std::string::npos ? "" : entry.substr(space + 1);
  }
  return actions;
}

TEST_F(DesignTest, EveryActionHasItsAcceleratorsAndActsOnlyOnWhatThereIs) {
  auto design = Start();
  // GNOME's keys; what needs a ruler or a step is off on a new form.
  const std::map<std::string, std::string> atStart = {
      {"win.new", "\"_New\" <Control>n on"},
      {"win.open", "\"_Open…\" <Control>o on"},
      {"win.save", "\"_Save\" <Control>s on"},
      {"win.save-as", "\"Save _As…\" <Shift><Control>s on"},
      {"win.print", "\"_Print…\" <Control>p on"},
      {"win.close", "\"_Close\" <Control>w on"},
      {"app.quit", "\"_Quit\" <Control>q on"},
      {"win.undo", "\"_Undo\" <Control>z off"},
      {"win.redo", "\"_Redo\" <Shift><Control>z <Control>y off"},
      {"win.cut", "\"Cu_t\" <Control>x off"},
      {"win.copy", "\"_Copy\" <Control>c off"},
      {"win.paste", "\"_Paste\" <Control>v on"},
      {"win.delete", "\"_Delete\" off"},
      {"app.preferences", "\"Pr_eferences\" <Control>comma on"},
      {"win.show-help-overlay", "\"_Keyboard Shortcuts\" <Control>question <Control>F1 on"},
      {"win.open-recent", "on"},
  };
  std::map<std::string, std::string> actions = Actions(*design);
  for (const auto& [name, expected] : atStart) EXPECT_EQ(actions[name], expected) << name;
  // The menus got their items once the first frame was drawn, before any command.
  EXPECT_EQ(design->Command("menus"), "ok File 11, Edit 8, Arrange 13, Screen 1, View 5, Help 1");

  // A disabled, unknown or wrongly called action refuses and changes nothing.
  const std::pair<const char*, const char*> refused[] = {
      {"action win.undo", "error: the action win.undo is disabled"},
      {"action win.copy", "error: the action win.copy is disabled"},
      {"action win.bogus", "error: there is no action win.bogus"},
      {"action undo", "error: there is no action undo"},
      {"action app.quit now", "error: the action app.quit takes no parameter"},
      {"action win.open-recent", "error: the action win.open-recent takes a parameter of type s"},
  };
  for (const auto& [command, answer] : refused) EXPECT_EQ(design->Command(command), answer);
  EXPECT_EQ(design->Command("modified"), "ok false");

  // A ruler turns on what acts on it; the Undo and Redo items name their steps.
  EXPECT_EQ(design->Command("place THRuler 10 20"), "ok HRuler1");
  actions = Actions(*design);
  EXPECT_EQ(actions["win.undo"], "\"_Undo Place HRuler1\" <Control>z on");
  for (const char* name : {"win.cut", "win.copy", "win.delete"}) {
    EXPECT_TRUE(actions[name].ends_with(" on")) << name << ": " << actions[name];
  }
  EXPECT_EQ(design->Command("action win.delete"), "ok win.delete");
  EXPECT_EQ(design->Command("bounds"), "error: no ruler is selected");
  EXPECT_EQ(design->Command("action win.undo"), "ok win.undo");
  EXPECT_EQ(design->Command("action win.undo"), "ok win.undo");
  actions = Actions(*design);
  EXPECT_EQ(actions["win.undo"], "\"_Undo\" <Control>z off");
  EXPECT_EQ(actions["win.redo"], "\"_Redo Place HRuler1\" <Shift><Control>z <Control>y on");
  EXPECT_EQ(design->Command("action win.redo"), "ok win.redo");
  EXPECT_EQ(design->Command("select HRuler1"), "ok");
  EXPECT_EQ(design->Command("get Left"), "ok 10");

  // Open Recent takes its file as the action's target.
  const fs::path form = Dir / "one.vkform";
  EXPECT_EQ(design->Command("save " + form.string()), "ok");
  EXPECT_EQ(design->Command("new"), "ok");
  EXPECT_EQ(design->Command("action win.open-recent " + form.string()), "ok win.open-recent");
  EXPECT_EQ(design->Command("title"), "ok one.vkform - vkdesign");
  EXPECT_EQ(design->Command("action app.quit"), "ok app.quit");
  EXPECT_EQ(design->Finish(), 0);
}

// Keys reach the actions through the application's accelerators wherever the
// focus is, and a text field keeps its own keys for what it can do itself.
TEST_F(DesignInputTest, AcceleratorsReachTheActionsAndTextFieldsKeepTheirKeys) {
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  // Ctrl+C in an inspector field copies the field's text, not the ruler.
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("focus inspector"), "ok GtkText");
  XDo(at(600, 200) + " key ctrl+c");
  std::string pasted;
  for (int i = 0; i < 600 && !pasted.starts_with("error: the clipboard:1:1: "); ++i) {
    pasted = design->Command("paste");
    usleep(50000);
  }
  // The first field is the ruler's Name.
  EXPECT_EQ(pasted, "error: the clipboard:1:1: expected 'object' before the first property");
  // Delete is the form view's key; Ctrl+Z and Ctrl+Y the window's actions.
  XDo(at(300, 25) + " click 1 key Delete");
  EXPECT_EQ(Await(*design, "bounds", "error: no ruler is selected"), "error: no ruler is selected");
  XDo("key ctrl+z");
  EXPECT_EQ(Await(*design, "history", "ok undo=\"\" redo=\"Delete ValueRuler\""),
            "ok undo=\"\" redo=\"Delete ValueRuler\"");
  XDo("key ctrl+y");
  EXPECT_EQ(Await(*design, "history", "ok undo=\"Delete ValueRuler\" redo=\"\""),
            "ok undo=\"Delete ValueRuler\" redo=\"\"");
  XDo("key ctrl+z");
  EXPECT_EQ(Await(*design, "modified", "ok false"), "ok false");
  // Ctrl+Q is the application's: the form as saved, it ends the program,
  // which then takes no more commands (a write to it fails, not the test).
  XDo("key ctrl+q");
  const auto previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(Await(*design, "status", ""), "");
  signal(SIGPIPE, previous);
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
