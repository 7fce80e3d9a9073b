// Several selected rulers: the arithmetic of aligning, sizing and spacing
// them and of moving them as a group; selecting them through the test
// interface and with real clicks, rubber bands and keys; every step on them
// undone and done again.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "Arrange.h"
#include "fixture.h"

namespace vcl {
inline void PrintTo(const TRect& r, std::ostream* out) {
  *out << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}
inline void PrintTo(const TPoint& p, std::ostream* out) {
  *out << "(" << p.X << ", " << p.Y << ")";
}
}  // namespace vcl

namespace design_test {
namespace {

using vcl::TRect;
using vkdesign::TArrangement;

TEST(Arrange, AlignsAndSizesToThePrimary) {
  // A 50 x 20, B 30 x 40, C 20 x 10; the last case has a primary partly left
  // of the form, whose centre rounds down rather than towards zero.
  const std::vector<TRect> abc{{10, 10, 60, 30}, {100, 40, 130, 80}, {40, 100, 60, 110}};
  const struct {
    TArrangement Kind;
    std::vector<TRect> Rects;
    std::size_t Primary;
    std::vector<TRect> Expected;
  } cases[] = {
      {TArrangement::AlignLeft, abc, 0, {abc[0], {10, 40, 40, 80}, {10, 100, 30, 110}}},
      {TArrangement::AlignLeft, abc, 1, {{100, 10, 150, 30}, abc[1], {100, 100, 120, 110}}},
      {TArrangement::AlignRight, abc, 0, {abc[0], {30, 40, 60, 80}, {40, 100, 60, 110}}},
      {TArrangement::AlignTop, abc, 0, {abc[0], {100, 10, 130, 50}, {40, 10, 60, 20}}},
      {TArrangement::AlignBottom, abc, 0, {abc[0], {100, -10, 130, 30}, {40, 20, 60, 30}}},
      {TArrangement::AlignHorizontalCentres,
       abc,
       0,
       {abc[0], {20, 40, 50, 80}, {25, 100, 45, 110}}},
      {TArrangement::AlignVerticalCentres, abc, 0, {abc[0], {100, 0, 130, 40}, {40, 15, 60, 25}}},
      {TArrangement::SameWidth, abc, 0, {abc[0], {100, 40, 150, 80}, {40, 100, 90, 110}}},
      {TArrangement::SameHeight, abc, 2, {{10, 10, 60, 20}, {100, 40, 130, 50}, abc[2]}},
      {TArrangement::AlignHorizontalCentres,
       {{-5, 0, 0, 1}, {7, 3, 9, 4}},
       0,
       {{-5, 0, 0, 1}, {-4, 3, -2, 4}}},
      // Too few to arrange: as they were.
      {TArrangement::AlignLeft, {abc[1]}, 0, {abc[1]}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vkdesign::Arranged(c.Kind, c.Rects, c.Primary), c.Expected)
        << vkdesign::InfoOf(c.Kind).Step << " to " << c.Primary;
  }
  EXPECT_THROW(vkdesign::Arranged(TArrangement::AlignLeft, abc, 3), std::out_of_range);
}

TEST(Arrange, SpacingEvenlyKeepsTheOutermostAndMakesTheGapsEqual) {
  const struct {
    TArrangement Kind;
    std::vector<TRect> Rects;
    std::vector<TRect> Expected;
  } cases[] = {
      // Out of order; 155 pixels over three gaps: 52, 52, 51.
      {TArrangement::SpaceAcross,
       {{200, 0, 220, 10}, {0, 5, 10, 15}, {60, 0, 65, 10}, {50, 9, 80, 19}},
       {{200, 0, 220, 10}, {0, 5, 10, 15}, {144, 0, 149, 10}, {62, 9, 92, 19}}},
      // Overlapping: the gaps are equal and negative.
      {TArrangement::SpaceDown,
       {{0, 0, 10, 50}, {0, 10, 10, 60}, {0, 40, 10, 45}},
       {{0, 0, 10, 50}, {0, 20, 10, 70}, {0, 40, 10, 45}}},
      // Side by side on one edge: the one further along the other axis goes second.
      {TArrangement::SpaceAcross,
       {{0, 0, 10, 10}, {0, 30, 10, 40}, {100, 0, 110, 10}},
       {{0, 0, 10, 10}, {50, 30, 60, 40}, {100, 0, 110, 10}}},
      // Two: nothing between them to space.
      {TArrangement::SpaceDown, {{0, 0, 5, 5}, {0, 50, 5, 55}}, {{0, 0, 5, 5}, {0, 50, 5, 55}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vkdesign::Arranged(c.Kind, c.Rects, 0), c.Expected) << vkdesign::InfoOf(c.Kind).Step;
  }
}

TEST(Arrange, AGroupMovesAsFarAsEachOfItKeepsItsPixelsOnTheForm) {
  const TRect a{10, 10, 30, 20}, b{80, 50, 95, 60}, off{150, 10, 160, 20};
  const struct {
    std::vector<TRect> Rects;
    vcl::TPoint Wanted, Expected;
  } cases[] = {
      {{a}, {-50, 0}, {-26, 0}},
      {{a, b}, {50, 0}, {16, 0}},  // b's left edge stops 4 pixels in from the right
      {{a, b}, {-100, -100}, {-26, -16}},
      {{a, b}, {-5, 7}, {-5, 7}},
      // One off the form already: no offset along x keeps both, so none.
      {{a, off}, {5, 7}, {0, 7}},
      {{}, {5, 7}, {5, 7}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vkdesign::OffsetKeepingOnForm(c.Rects, c.Wanted, 100, 100, 4), c.Expected);
  }
}

// The three rulers of examples/rulers.vkform: ValueRuler (40, 8, 580 x 33),
// InchRuler (40, 48, 580 x 33) and MillimetreRuler (4, 8, 33 x 240).
TEST_F(DesignTest, SelectionCommandsToggleAddAndSelectWhatARubberBandMeets) {
  auto design = Start({kRulersForm.string()});
  const std::pair<const char*, const char*> steps[] = {
      {"select InchRuler ValueRuler", "ok InchRuler ValueRuler"},
      // As Shift-clicks: one more as the primary, then one taken away.
      {"select-add MillimetreRuler", "ok MillimetreRuler InchRuler ValueRuler"},
      {"select-add InchRuler", "ok MillimetreRuler ValueRuler"},
      {"select-all", "ok MillimetreRuler ValueRuler InchRuler"},
      {"deselect", "ok"},
      // A band from above the rulers down into the second: those it meets, in the form's order.
      {"rubber 300 2 310 50", "ok ValueRuler InchRuler"},
      {"rubber 30 250 100 255", "ok"},
      {"select InchRuler", "ok InchRuler"},
      {"rubber 38 4 100 20 add", "ok InchRuler ValueRuler"},
      {"rubber 2 2 2 2", "ok"},
      // A row Ctrl-clicked in the outline is the primary too.
      {"outline-click 1", "ok ValueRuler"},
      {"outline-click 3 ctrl", "ok MillimetreRuler ValueRuler"},
  };
  for (const auto& [command, selection] : steps) {
    EXPECT_EQ(design->Command(command), "ok") << command;
    EXPECT_EQ(design->Command("selection"), selection) << command;
  }
  EXPECT_EQ(design->Command("select InchRuler Nothing"),
            "error: the form has no control \"Nothing\"");
  EXPECT_EQ(design->Command("rubber 50 20 100 100"),
            "error: 50 20 is on ValueRuler, not on the empty form");
  // Arranging needs enough rulers, and without them changes nothing.
  EXPECT_EQ(design->Command("select InchRuler"), "ok");
  EXPECT_EQ(design->Command("align left"), "error: Align Left needs 2 selected rulers");
  EXPECT_EQ(design->Command("select InchRuler ValueRuler"), "ok");
  EXPECT_EQ(design->Command("space down"), "error: Space Evenly Down needs 3 selected rulers");
  EXPECT_EQ(design->Command("align middle"),
            "error: usage: align left|right|top|bottom|hcenter|vcenter");
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Command("selection"), "ok InchRuler ValueRuler");
  EXPECT_EQ(design->Finish(), 0);
}

// The primary has the handles; every other selected ruler shows hollow
// corners, which stand out on a ruler of any colour.
TEST_F(DesignTest, TheOtherSelectedRulersShowHollowCorners) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select InchRuler ValueRuler"), "ok");
  const TPicture picture = Snapshot(*design);
  const std::uint32_t handle = picture.At(40, 48);  // InchRuler's top-left handle
  EXPECT_NE(handle, 0xFFFFFFu);
  EXPECT_EQ(picture.At(620, 64), handle);  // and the middle of its right edge
  for (const auto& [x, y] : {std::pair{40, 8}, {620, 8}, {40, 41}, {620, 41}}) {
    EXPECT_EQ(picture.At(x, y), 0xFFFFFFu) << x << ", " << y;
    EXPECT_EQ(picture.At(x - 3, y), handle) << x << ", " << y;
  }
  // No square at the middle of ValueRuler's edges.
  EXPECT_NE(picture.At(330, 8 - 3), handle);
  EXPECT_EQ(design->Finish(), 0);
}

// The Arrange menu's items are on only with as many rulers selected as they
// need, and act as the test interface's commands do.
TEST_F(DesignTest, TheArrangeMenuIsOnWithEnoughRulersSelected) {
  auto design = Start({kRulersForm.string()});
  // "on" or "off" for each action named, as the actions command lists them.
  auto states = [&](std::initializer_list<const char*> names) {
    const std::string actions = design->Command("actions");
    std::string result;
    for (const char* name : names) {
      const std::size_t at = actions.find(std::string(" ") + name + " ");
      const std::size_t end = actions.find(';', at);
      const std::string row = actions.substr(at, end == std::string::npos ? end : end - at);
      result += row.ends_with(" on") ? "on " : row.ends_with(" off") ? "off " : "? ";
    }
    return result;
  };
  const std::pair<const char*, const char*> selections[] = {
      {"deselect", "off off off on "},
      {"select InchRuler", "off off off on "},
      {"select InchRuler ValueRuler", "on on off on "},
      {"select-all", "on on on on "},
  };
  for (const auto& [command, expected] : selections) {
    EXPECT_EQ(design->Command(command), "ok");
    EXPECT_EQ(states({"win.align-left", "win.same-height", "win.space-down", "win.select-all"}),
              expected)
        << command;
  }
  // The menu's Align Left, one step, to the primary.
  EXPECT_EQ(design->Command("select MillimetreRuler ValueRuler"), "ok");
  EXPECT_EQ(design->Command("action win.align-left"), "ok win.align-left");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Align Left\" redo=\"\"");
  EXPECT_EQ(design->Command("bounds ValueRuler"), "ok 4 8 580 33");
  EXPECT_EQ(design->Command("bounds MillimetreRuler"), "ok 4 8 33 240");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, AGroupMovesAsOneKeepingItsShapeAndEachRulerOnTheForm) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler MillimetreRuler"), "ok");
  // Far left: MillimetreRuler stops with 4 pixels on the form, and ValueRuler
  // stays 36 pixels right of it.
  EXPECT_EQ(design->Command("move -1000 8"), "ok");
  EXPECT_EQ(design->Command("bounds ValueRuler"), "ok 7 8 580 33");
  EXPECT_EQ(design->Command("bounds MillimetreRuler"), "ok -29 8 33 240");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Move 2 rulers\" redo=\"\"");
  EXPECT_EQ(design->Command("nudge 0 1000"), "ok");
  EXPECT_EQ(design->Command("bounds ValueRuler"), "ok 7 256 580 33");
  EXPECT_EQ(design->Command("bounds MillimetreRuler"), "ok -29 256 33 240");
  // Ctrl+arrows resize each of them.
  EXPECT_EQ(design->Command("nudge 5 -2 resize"), "ok");
  EXPECT_EQ(design->Command("bounds ValueRuler"), "ok 7 256 585 31");
  EXPECT_EQ(design->Command("bounds MillimetreRuler"), "ok -29 256 38 238");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Resize 2 rulers\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// A 700 x 300 form of six 200 x 30 rulers, three a row: R0 to R5.
fs::path SixRulers(const fs::path& dir) {
  const fs::path form = dir / "six.vkform";
  std::ofstream out(form);
  out << "object Six: TForm\n  Width = 700\n  Height = 300\n";
  for (int i = 0; i < 6; ++i) {
    out << "  object R" << i << ": THRuler\n    Left = " << 10 + i % 3 * 220
        << "\n    Top = " << 10 + i / 3 * 100 << "\n    Width = 200\n    Height = 30\n  end\n";
  }
  out << "end\n";
  return form;
}

// A group move repaints the rulers moved and no other.
// A move carries the rulers' pictures to their new places (a move changes
// no picture) and a resize paints only the resized rulers; the form on the
// screen is the rendered form after each.
TEST_F(DesignTest, AGroupMoveCarriesItsPicturesAndAResizeRepaintsOnlyTheResized) {
  const fs::path form = SixRulers(Dir.Path);
  auto design = Start({form.string()});
  const fs::path saved = Dir / "moved.vkform";
  for (const auto& [command, paints] :
       {std::pair{"nudge 3 2", 0}, std::pair{"move 30 40", 0}, std::pair{"nudge 0 8 resize", 2},
        std::pair{"move 240 60", 0}}) {
    EXPECT_EQ(design->Command("select R0 R4"), "ok");
    EXPECT_EQ(design->Command("stats reset"), "ok");
    EXPECT_EQ(design->Command(command), "ok");
    const std::string stats = design->Command("stats");
    EXPECT_NE(stats.find(" paints=" + std::to_string(paints) + " "), std::string::npos)
        << command << ": " << stats;
    // Without the selection's frames and handles.
    EXPECT_EQ(design->Command("deselect"), "ok");
    EXPECT_EQ(design->Command("save " + saved.string()), "ok");
    EXPECT_EQ(Differences(Snapshot(*design), Render(saved)), 0) << command;
  }
  EXPECT_EQ(design->Finish(), 0);
}

// While a selection only moves, its pictures, frames and handles are shown
// as a layer of their own over the form without them; a move onto another
// ruler, an edit, an undo or a new selection puts them back on the form.
// After every step, the view with the selection and the marker shown is the
// view of the saved form opened afresh, the same rulers selected.
TEST_F(DesignTest, AMovingSelectionShowsAsTheSavedFormOpenedAfresh) {
  const fs::path form = SixRulers(Dir.Path);
  const fs::path saved = Dir / "moved.vkform";
  auto design = Start({form.string()}, true);
  EXPECT_EQ(design->Command("select R0 R4"), "ok");
  std::string marker;
  for (const char* step :
       {"nudge 3 2", "move 30 40", "latency drag 3", "marker 120 60",
        // Onto R1 and R5, off them (lifted from there no more) and on.
        "move 120 20", "nudge 0 30", "nudge 0 1", "edit XMax 50", "nudge -8 0", "undo",
        "select R4 R0", "nudge 1 1", "select R0", "nudge 2 0", "resize 150 30", "nudge 0 1",
        // Partly off the form.
        "move -20 0", "nudge 30 0"}) {
    ASSERT_EQ(design->Command(step).rfind("ok", 0), 0u) << step;
    if (std::string_view(step).starts_with("marker ")) marker = step;
    const std::string selection = design->Command("selection");
    const TPicture shown = Snapshot(*design);
    EXPECT_EQ(design->Command("save " + saved.string()), "ok");
    auto fresh = Start({saved.string()}, true);
    EXPECT_EQ(fresh->Command("select " + selection.substr(3)), "ok") << step;
    if (!marker.empty()) {
      EXPECT_EQ(fresh->Command(marker), "ok");
    }
    EXPECT_EQ(Differences(shown, Snapshot(*fresh)), 0) << step;
    EXPECT_EQ(fresh->Finish(), 0);
  }
  EXPECT_EQ(design->Finish(), 0);
}

// Every kind of step on several rulers, undone and done again, leaves the
// saved form text byte for byte as it was on each side of the step.
TEST_F(DesignTest, UndoAndRedoOfEveryStepOnSeveralGiveTheFormTextBack) {
  auto design = Start({kRulersForm.string()});
  const TStep steps[] = {
      {{"select ValueRuler InchRuler", "nudge 3 0"}, "Move 2 rulers"},
      {{"move 60 20"}, "Move 2 rulers"},
      {{"nudge 0 2 resize"}, "Resize 2 rulers"},
      {{"select MillimetreRuler ValueRuler", "align top"}, "Align Top"},
      {{"align left"}, "Align Left"},
      {{"select InchRuler MillimetreRuler", "align right"}, "Align Right"},
      {{"align bottom"}, "Align Bottom"},
      {{"select ValueRuler InchRuler", "align hcenter"}, "Align Horizontal Centres"},
      {{"align vcenter"}, "Align Vertical Centres"},
      {{"select MillimetreRuler InchRuler", "same-width"}, "Make Same Width"},
      {{"same-height"}, "Make Same Height"},
      {{"place THRuler 300 200"}, "Place HRuler1"},
      {{"select-all", "space across"}, "Space Evenly Across"},
      {{"space down"}, "Space Evenly Down"},
      {{"select InchRuler HRuler1", "copy", "paste"}, "Paste 2 rulers"},
      {{"select-all", "delete"}, "Delete 6 rulers"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, CopyAndPasteOfSeveralKeepTheFormsOrderAndSelectThemAll) {
  auto design = Start({kRulersForm.string()});
  // The primary first in the selection, but the form's order on the clipboard.
  EXPECT_EQ(design->Command("select MillimetreRuler InchRuler"), "ok");
  EXPECT_EQ(design->Command("copy"), "ok");
  EXPECT_EQ(design->Command("status"), "ok copied 2 rulers");
  EXPECT_EQ(design->Command("paste"), "ok HRuler1 VRuler1");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Paste 2 rulers\" redo=\"\"");
  // Offset alike, so that they keep their places to each other.
  EXPECT_EQ(design->Command("bounds HRuler1"), "ok 48 56 580 33");
  EXPECT_EQ(design->Command("bounds VRuler1"), "ok 12 16 33 240");
  EXPECT_EQ(design->Command("select HRuler1"), "ok");
  EXPECT_EQ(design->Command("get Color"), "ok clNavy");
  // Cut takes both away as one step.
  EXPECT_EQ(design->Command("select HRuler1 VRuler1"), "ok");
  EXPECT_EQ(design->Command("cut"), "ok");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Delete 2 rulers\" redo=\"\"");
  EXPECT_EQ(design->Command("select-all"), "ok");
  EXPECT_EQ(design->Command("selection"), "ok ValueRuler InchRuler MillimetreRuler");
  EXPECT_EQ(design->Finish(), 0);
}

// Real pointer and key events: a rubber band around two rulers, a drag of
// both with snapping, the arrow keys, Ctrl+Z after each, and Shift- and
// Ctrl-clicks that add and take away.
TEST_F(DesignInputTest, ARubberBandSelectsTwoRulersThatThenMoveTogether) {
  auto design = Start({kRulersForm.string()}, true);
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  const struct {
    std::string Events;
    const char* Command;
    const char* Expected;
  } steps[] = {
      {at(300, 3) + " mousedown 1 " + at(305, 30) + " " + at(310, 55) + " mouseup 1", "selection",
       "ok ValueRuler InchRuler"},
      // Pressed on InchRuler, which becomes the primary; its corner snaps to
      // the grid of 8 and ValueRuler goes by the same offset.
      {at(300, 60) + " mousedown 1 " + at(305, 65) + " " + at(313, 70) + " mouseup 1", "selection",
       "ok InchRuler ValueRuler"},
      {"", "bounds InchRuler", "ok 56 56 580 33"},
      {"", "bounds ValueRuler", "ok 56 16 580 33"},
      {"key Right", "bounds ValueRuler", "ok 57 16 580 33"},
      {"key shift+Down", "bounds ValueRuler", "ok 57 24 580 33"},
      {"key ctrl+Right", "bounds InchRuler", "ok 57 64 581 33"},
      {"", "bounds ValueRuler", "ok 57 24 581 33"},
      {"key ctrl+z", "bounds ValueRuler", "ok 57 24 580 33"},
      {"key ctrl+z", "bounds ValueRuler", "ok 57 16 580 33"},
      {"key ctrl+z", "bounds InchRuler", "ok 56 56 580 33"},
      {"key ctrl+z", "bounds InchRuler", "ok 40 48 580 33"},
      {"", "bounds ValueRuler", "ok 40 8 580 33"},
      {"", "selection", "ok InchRuler ValueRuler"},
      // Shift-click adds a ruler as the primary, Shift- and Ctrl-clicks on
      // selected ones take them away, and a click on the empty form selects the form.
      {"keydown shift " + at(20, 100) + " click 1 keyup shift", "selection",
       "ok MillimetreRuler InchRuler ValueRuler"},
      {"keydown shift " + at(300, 20) + " click 1 keyup shift", "selection",
       "ok MillimetreRuler InchRuler"},
      {"keydown ctrl " + at(300, 60) + " click 1 keyup ctrl", "selection", "ok MillimetreRuler"},
      {at(300, 200) + " click 1", "selection", "ok"},
      // A band with Shift held adds to the selection; Delete removes them all, Ctrl+Z brings them
      // back.
      {at(20, 100) + " click 1", "selection", "ok MillimetreRuler"},
      {"keydown shift " + at(300, 3) + " mousedown 1 " + at(305, 20) + " " + at(310, 30) +
           " mouseup 1 keyup shift",
       "selection", "ok MillimetreRuler ValueRuler"},
      {"key Delete", "history", "ok undo=\"Delete 2 rulers\" redo=\"\""},
      {"key ctrl+z", "bounds ValueRuler", "ok 40 8 580 33"},
      // Escape ends a rubber band, the form selected.
      {at(300, 3) + " mousedown 1 " + at(305, 20) + " " + at(310, 60) + " key Escape " +
           at(315, 70) + " mouseup 1",
       "selection", "ok"},
      // Ctrl+A selects every ruler.
      {at(300, 25) + " click 1 key ctrl+a", "selection", "ok ValueRuler InchRuler MillimetreRuler"},
  };
  for (const auto& step : steps) {
    if (!step.Events.empty()) XDo(step.Events);
    EXPECT_EQ(Await(*design, step.Command, step.Expected), step.Expected) << step.Events;
  }
  // In an inspector field Ctrl+A selects the field's text, not the rulers.
  EXPECT_EQ(design->Command("select InchRuler"), "ok");
  EXPECT_EQ(design->Command("focus inspector"), "ok GtkText");
  XDo("key ctrl+a");
  usleep(300000);
  EXPECT_EQ(design->Command("selection"), "ok InchRuler");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
