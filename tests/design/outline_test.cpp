// The outline under a user's hands: a pane that grows with the window and
// whose divider can be dragged, Tab out of it, and renaming a row in place.
#include <chrono>
#include <cstdio>

#include "fixture.h"

namespace design_test {
namespace {

std::pair<int, int> Panes(TDesign& design) {
  const std::string answer = design.Command("panes");
  int outline = -1, inspector = -1;
  EXPECT_EQ(std::sscanf(answer.c_str(), "ok %d %d", &outline, &inspector), 2) << answer;
  return {outline, inspector};
}

// The panes once they stand still: the same heights answered for half a
// second (each answer after a frame). The outline's list measures the rows
// it shows anew once a resize has given them room, and the divider moves
// again some frames after the window took its size.
std::pair<int, int> SettledPanes(TDesign& design) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::seconds(30);
  std::pair<int, int> panes = Panes(design);
  for (auto since = clock::now(); clock::now() < deadline;) {
    usleep(20000);
    const std::pair<int, int> now = Panes(design);
    if (now != panes) {
      panes = now;
      since = clock::now();
    } else if (clock::now() - since >= std::chrono::milliseconds(500)) {
      break;
    }
  }
  return panes;
}

std::pair<int, int> Point(TDesign& design, const std::string& where) {
  const std::string answer = design.Command(where);
  int x = -1, y = -1;
  EXPECT_EQ(std::sscanf(answer.c_str(), "ok %d %d", &x, &y), 2) << where << ": " << answer;
  return {x, y};
}

// A taller window gives the outline more rows of room, and dragging the
// divider between it and the inspector moves the room from one to the other.
TEST_F(DesignInputTest, TheOutlineIsAPaneThatGrowsWithTheWindow) {
  if (!Managed()) GTEST_SKIP() << kNoManager;
  auto design = Start({kRulersForm.string()});
  const auto [outline, inspector] = Panes(*design);
  XDo("search --name 'rulers.vkform - vkdesign' windowsize --sync %@ 1000 " + std::to_string(900));
  std::pair<int, int> grown;
  for (int i = 0; i < 600 && (grown = Panes(*design)).first <= outline + 50; ++i) usleep(50000);
  // Where the divider stands for good: a press where it stood a frame
  // before may miss the handle.
  grown = SettledPanes(*design);
  EXPECT_GT(grown.first, outline + 50) << "outline " << outline << ", inspector " << inspector;
  EXPECT_GT(grown.second, inspector);

  const auto [x, y] = Point(*design, "divider");
  XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  XDo("mousemove " + std::to_string(x) + " " + std::to_string(y + 30));
  XDo("mousemove " + std::to_string(x) + " " + std::to_string(y + 80) + " mouseup 1");
  std::pair<int, int> dragged;
  for (int i = 0; i < 600 && (dragged = Panes(*design)).first < grown.first + 70; ++i) {
    usleep(50000);
  }
  dragged = SettledPanes(*design);
  // The divider follows the pointer (GTK's drag begins past a few pixels).
  EXPECT_NEAR(dragged.first, grown.first + 80, 8);
  EXPECT_NEAR(dragged.second, grown.second - 80, 8);
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Finish(), 0);
}

// Tab leaves the outline for the inspector, Shift+Tab comes back to it and
// from it goes on to the form, along the window's focus chain.
TEST_F(DesignInputTest, TabLeavesTheOutlineForTheInspector) {
  auto design = Start({kRulersForm.string()});
  ClickAt(*design, "outline-row 1");
  EXPECT_EQ(Await(*design, "inspected", "ok ValueRuler: THRuler"), "ok ValueRuler: THRuler");
  EXPECT_TRUE(design->Command("focused").starts_with("ok outline ")) << design->Command("focused");
  XDo("key Tab");
  std::string focus;
  for (int i = 0; i < 600 && !(focus = design->Command("focused")).starts_with("ok inspector ");
       ++i) {
    usleep(50000);
  }
  EXPECT_TRUE(focus.starts_with("ok inspector ")) << focus;
  XDo("key shift+Tab");
  for (int i = 0; i < 600 && !(focus = design->Command("focused")).starts_with("ok outline ");
       ++i) {
    usleep(50000);
  }
  EXPECT_TRUE(focus.starts_with("ok outline ")) << focus;
  XDo("key shift+Tab");
  EXPECT_EQ(Await(*design, "focused", "ok form VkFormArea"), "ok form VkFormArea");
  // Tab moved the focus and nothing else.
  EXPECT_EQ(design->Command("selection"), "ok ValueRuler");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// F2 on an outline row opens its name for typing; Enter renames as the
// inspector's Name field does, one step undone and done again byte for byte;
// a name the field refuses is refused here with the field's words, changing
// nothing; Escape keeps the old name.
TEST_F(DesignInputTest, F2RenamesTheRowInPlace) {
  auto design = Start({kRulersForm.string()});
  auto text = [&, n = 0]() mutable {
    const fs::path file = Dir / ("renamed" + std::to_string(++n) + ".vkform");
    EXPECT_EQ(design->Command("save " + file.string()), "ok");
    return ReadText(file);
  };
  // A click on the row, F2, and the name typed over the old one.
  auto rename = [&](int row, const std::string& inspected, const std::string& name) {
    ClickAt(*design, "outline-row " + std::to_string(row));
    EXPECT_EQ(Await(*design, "inspected", "ok " + inspected), "ok " + inspected);
    XDo("key F2");
    const std::string open = "ok " + std::to_string(row);
    EXPECT_EQ(Await(*design, "renaming", open), open);
    XDo("key ctrl+a type --delay 20 " + name);
  };
  const std::string before = text();
  rename(2, "InchRuler: THRuler", "Top");
  XDo("key Return");
  EXPECT_EQ(Await(*design, "renaming", "ok none"), "ok none");
  EXPECT_EQ(design->Command("outline"),
            "ok RulersForm: TForm, ValueRuler: THRuler, *Top: THRuler, MillimetreRuler: TVRuler");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Rename InchRuler to Top\" redo=\"\"");
  EXPECT_TRUE(design->Command("focused").starts_with("ok outline ")) << design->Command("focused");
  const std::string after = text();
  EXPECT_NE(after, before);
  EXPECT_EQ(design->Command("undo"), "ok Rename InchRuler to Top");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(design->Command("redo"), "ok Rename InchRuler to Top");
  EXPECT_EQ(text(), after);

  // Refused: the form's name, a name in use, no identifier. The inspector's
  // Name field gives the reason that the status line shows.
  for (const char* refused : {"RulersForm", "ValueRuler", "1st"}) {
    XDo("key F2");
    ASSERT_EQ(Await(*design, "renaming", "ok 2"), "ok 2") << refused;
    XDo("key ctrl+a type --delay 20 " + std::string(refused));
    const std::string prior = design->Command("status");
    XDo("key Return");
    std::string status;
    for (int i = 0; i < 600 && (status = design->Command("status")) == prior; ++i) usleep(50000);
    EXPECT_EQ(design->Command("renaming"), "ok 2") << refused;
    XDo("key Escape");
    EXPECT_EQ(Await(*design, "renaming", "ok none"), "ok none");
    EXPECT_EQ(design->Command("get Name"), "ok Top");
    EXPECT_EQ(design->Command("history"), "ok undo=\"Rename InchRuler to Top\" redo=\"\"");
    const std::string field = design->Command("edit Name " + std::string(refused));
    EXPECT_EQ("error: " + status.substr(3), field) << refused;
    EXPECT_EQ(text(), after) << refused;
    EXPECT_EQ(design->Command("edit Name Top"), "ok Top");
  }
  // Escape after typing keeps the name; Ctrl+Z while typing is the entry's
  // own, not the form's undo.
  XDo("key F2");
  ASSERT_EQ(Await(*design, "renaming", "ok 2"), "ok 2");
  XDo("type --delay 20 Other");
  XDo("key ctrl+z");
  usleep(200000);
  EXPECT_EQ(design->Command("renaming"), "ok 2");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Rename InchRuler to Top\" redo=\"\"");
  XDo("key Escape");
  EXPECT_EQ(Await(*design, "renaming", "ok none"), "ok none");
  EXPECT_EQ(text(), after);
  EXPECT_EQ(design->Command("history"), "ok undo=\"Rename InchRuler to Top\" redo=\"\"");
  // The form's own row renames the form.
  rename(0, "RulersForm: TForm", "Sheet");
  XDo("key Return");
  EXPECT_EQ(Await(*design, "inspected", "ok Sheet: TForm"), "ok Sheet: TForm");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Rename RulersForm to Sheet\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
