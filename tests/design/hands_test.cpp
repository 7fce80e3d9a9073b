// What a user's own mouse and keys do in the inspector, the outline and the
// form under a window manager: a commit when a field loses the focus to a
// click, keys in a focused text field, the font chooser's dialog.
#include <fstream>

#include "fixture.h"

namespace design_test {
namespace {

// Leaving the Name field by a click on an outline row commits the rename
// while GTK handles that click: the program stays responsive, the rename
// and the row clicked both take, for the form's row and the ruler's own.
TEST_F(DesignInputTest, ARenameCommittedByAClickOnTheOutlineKeepsTheRowsAlive) {
  auto design = Start({kRulersForm.string()});
  for (const auto& [row, selected] :
       {std::pair{0, "ok RulersForm: TForm"}, std::pair{1, "ok ValueRuler: THRuler"}}) {
    EXPECT_EQ(design->Command("select ValueRuler" + std::string(row ? "X" : "")), "ok");
    ClickAt(*design, "field-at Name");
    XDo("key End " + std::string(row ? "BackSpace" : "X"));
    ClickAt(*design, "outline-row " + std::to_string(row));
    EXPECT_EQ(Await(*design, "inspected", selected), selected) << "row " << row;
  }
  EXPECT_EQ(design->Command("history"), "ok undo=\"Rename ValueRulerX to ValueRuler\" redo=\"\"");
  EXPECT_TRUE(design->Command("outline").starts_with("ok RulersForm: TForm, *ValueRuler: THRuler"))
      << design->Command("outline");
  EXPECT_EQ(design->Finish(), 0);
}

// A ruler placed by clicks on a form named as the ruler would be gets a name
// of its own, as does one pasted: every step can be undone and saved.
TEST_F(DesignInputTest, FreshNamesSkipTheFormsName) {
  auto design = Start();
  EXPECT_EQ(design->Command("edit Name HRuler1"), "ok HRuler1");
  const auto [ox, oy] = Origin(*design);
  ClickAt(*design, "button THRuler");
  XDo("mousemove --sync " + std::to_string(ox + 40) + " " + std::to_string(oy + 40) + " click 1");
  EXPECT_EQ(Await(*design, "selection", "ok HRuler2"), "ok HRuler2");
  XDo("key ctrl+c ctrl+v");
  EXPECT_EQ(Await(*design, "selection", "ok HRuler3"), "ok HRuler3");
  EXPECT_EQ(design->Command("save " + (Dir / "named.vkform").string()), "ok");
  EXPECT_EQ(design->Command("undo"), "ok Paste HRuler3");
  EXPECT_EQ(design->Command("undo"), "ok Place HRuler2");
  EXPECT_EQ(design->Command("redo"), "ok Place HRuler2");
  EXPECT_EQ(design->Finish(), 0);
}

// Ctrl+A in a focused text field is the field's, even where it has nothing
// to select: the selection and the focus stay, and what is typed next goes
// into the field.
TEST_F(DesignInputTest, CtrlAInAnEmptyFieldSelectsNoRuler) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  ClickAt(*design, "field-at XMax");
  XDo("key ctrl+a BackSpace ctrl+a type 50");
  XDo("key Return");
  EXPECT_EQ(Await(*design, "get XMax", "ok 50"), "ok 50");
  EXPECT_EQ(design->Command("selection"), "ok ValueRuler");
  EXPECT_EQ(design->Command("bounds"), "ok 40 8 580 33");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Change XMax of ValueRuler\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// Ctrl+Z after Enter in a text field takes back the change Enter committed;
// before Enter it takes back the field's own typing.
TEST_F(DesignInputTest, CtrlZAfterEnterUndoesTheCommittedChange) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  const std::string before = design->Command("get Color");
  ClickAt(*design, "field-at Color");
  XDo("key ctrl+a type clRed");
  XDo("key Return");
  EXPECT_EQ(Await(*design, "get Color", "ok clRed"), "ok clRed");
  XDo("key ctrl+z");
  EXPECT_EQ(Await(*design, "get Color", before), before);
  EXPECT_EQ(design->Command("field Color"), "ok \"" + before.substr(3) + "\"");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"Change Color of ValueRuler\"");
  // Typing not yet committed is the field's to take back.
  XDo("key ctrl+a type clBlue");
  XDo("key ctrl+z");
  EXPECT_EQ(Await(*design, "field Color", "ok \"" + before.substr(3) + "\""),
            "ok \"" + before.substr(3) + "\"");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"Change Color of ValueRuler\"");
  EXPECT_EQ(design->Finish(), 0);
}

// The font dialog opens on the ruler's font, and Select without a change
// changes nothing; a family typed into its search and Select is the ruler's.
TEST_F(DesignInputTest, TheFontDialogOpensOnTheRulersFont) {
  const fs::path form = Dir / "font.vkform";
  for (const char* family : {"Liberation Sans", "DejaVu Serif"}) {
    std::ofstream(form) << "object F: TForm\n  Width = 400\n  Height = 100\n"
                        << "  object HRuler1: THRuler\n    Font.Name = '" << family
                        << "'\n    Font.Size = 9\n  end\nend\n";
    auto design = Start({form.string()});
    EXPECT_EQ(design->Command("select HRuler1"), "ok");
    const std::string shown = "ok \"" + std::string(family) + " 9\"";
    EXPECT_EQ(design->Command("field Font"), shown);
    ClickAt(*design, "field-at Font");
    const std::string open = "ok font.vkform - vkdesign; Choose a Font";
    ASSERT_EQ(Await(*design, "windows", open), open);
    ASSERT_FALSE(AwaitFocus("Choose a Font").empty());
    XDo("key Return");
    EXPECT_EQ(Await(*design, "windows", "ok font.vkform - vkdesign"), "ok font.vkform - vkdesign");
    EXPECT_EQ(design->Command("get Font.Name"), "ok " + std::string(family));
    EXPECT_EQ(design->Command("get Font.Size"), "ok 9");
    EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
    // Escape leaves it as Cancel does; a family typed and Enter chooses it.
    ClickAt(*design, "field-at Font");
    ASSERT_EQ(Await(*design, "windows", open), open);
    ASSERT_FALSE(AwaitFocus("Choose a Font").empty());
    XDo("type --delay 20 \"Liberation Mono\"");
    XDo("key Escape");
    EXPECT_EQ(Await(*design, "windows", "ok font.vkform - vkdesign"), "ok font.vkform - vkdesign");
    EXPECT_EQ(design->Command("get Font.Name"), "ok " + std::string(family));
    ClickAt(*design, "field-at Font");
    ASSERT_EQ(Await(*design, "windows", open), open);
    ASSERT_FALSE(AwaitFocus("Choose a Font").empty());
    XDo("type --delay 20 \"Liberation Mono\"");
    XDo("key Return");
    EXPECT_EQ(Await(*design, "get Font.Name", "ok Liberation Mono"), "ok Liberation Mono");
    EXPECT_EQ(design->Command("get Font.Size"), "ok 9");
    EXPECT_EQ(design->Command("history"), "ok undo=\"Change Font of HRuler1\" redo=\"\"");
    EXPECT_EQ(design->Finish(), 0);
  }
}

// Ctrl+Z with a field focused (its typing committed) takes back the form's
// last step, and Ctrl+Shift+Z does it again; the inspector keeps its
// scrolled place and the focused field, a text field and a number's alike,
// each low enough in the list to be scrolled to.
TEST_F(DesignInputTest, UndoKeepsTheInspectorsScrolledPlaceAndFocusedField) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  const std::string before = design->Command("get XMax");
  // The focused field and how far the rows are scrolled.
  auto focus = [&] {
    const std::string answer = design->Command("inspector-focus");
    char field[64] = {};
    int scrolled = -1;
    EXPECT_EQ(std::sscanf(answer.c_str(), "ok %63s %d", field, &scrolled), 2) << answer;
    return std::pair<std::string, int>{field, scrolled};
  };
  for (const std::string path : {"BevelWidth", "BevelColor"}) {
    EXPECT_EQ(design->Command("set XMax 7"), "ok 7");
    ClickAt(*design, "field-at " + path);
    // Once the click has given it the focus and the rows stand still.
    std::pair<std::string, int> focused = focus(), last{};
    for (int i = 0; i < 600 && (focused.first != path || focused != last); ++i) {
      usleep(50000);
      last = std::exchange(focused, focus());
    }
    ASSERT_EQ(focused.first, path);
    ASSERT_GT(focused.second, 0) << "the inspector did not need to scroll to " << path;
    for (const char* key : {"ctrl+z", "ctrl+shift+z"}) {
      XDo(std::string("key ") + key);
      const std::string xmax = key == std::string("ctrl+z") ? before : "ok 7";
      EXPECT_EQ(Await(*design, "get XMax", xmax), xmax) << path << " " << key;
      const auto [field, scrolled] = focus();
      EXPECT_EQ(field, path) << key;
      // Within a pixel or two: once, under load, a redo left it a pixel further.
      EXPECT_NEAR(scrolled, focused.second, 2) << path << " " << key;
    }
    EXPECT_EQ(design->Command("history"), "ok undo=\"Change XMax of ValueRuler\" redo=\"\"");
    EXPECT_EQ(design->Command("undo"), "ok Change XMax of ValueRuler");
  }
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
