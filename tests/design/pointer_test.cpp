// The pointer on the form: its shape over the handles and the selection,
// and placing a ruler by drawing out its rectangle after choosing it on the
// palette (a click still places it at its own size).
#include "fixture.h"

namespace design_test {
namespace {

TEST_F(DesignInputTest, ThePointerShowsWhatAPressWouldDoAndDrawsOutAPlacedRuler) {
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");  // 40 8 580 33
  const std::pair<std::pair<int, int>, const char*> shapes[] = {
      {{620, 41}, "ok se-resize"}, {{40, 8}, "ok nw-resize"}, {{330, 41}, "ok s-resize"},
      {{620, 24}, "ok e-resize"},  {{300, 25}, "ok move"},    {{300, 60}, "ok default"},
  };
  for (const auto& [where, shape] : shapes) {
    XDo(at(where.first, where.second));
    EXPECT_EQ(Await(*design, "cursor", shape), shape) << where.first << " " << where.second;
  }
  // A class chosen: a crosshair, and a drag draws out the new ruler on the grid.
  ClickAt(*design, "button THRuler");
  XDo(at(100, 180));
  EXPECT_EQ(Await(*design, "cursor", "ok crosshair"), "ok crosshair");
  XDo("mousedown 1 " + at(150, 190) + " " + at(250, 205) + " " + at(298, 214) + " mouseup 1");
  EXPECT_EQ(Await(*design, "bounds", "ok 104 176 192 40"), "ok 104 176 192 40");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Place HRuler1\" redo=\"\"");
  // A click places one of the class's own size.
  ClickAt(*design, "button THRuler");
  XDo(at(202, 226) + " click 1");
  EXPECT_EQ(Await(*design, "selection", "ok HRuler2"), "ok HRuler2");
  EXPECT_EQ(design->Command("bounds"), "ok 200 224 200 33");
  EXPECT_EQ(design->Finish(), 0);
}

// A palette button dragged onto the form places its class where it is dropped.
TEST_F(DesignInputTest, APaletteButtonDraggedOntoTheFormPlacesItsClass) {
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  int bx = 0, by = 0;
  ASSERT_EQ(std::sscanf(design->Command("button TVRuler").c_str(), "ok %d %d", &bx, &by), 2);
  auto to = [&](int x, int y) {
    return " mousemove " + std::to_string(x) + " " + std::to_string(y);
  };
  std::string events = to(bx, by) + " mousedown 1";
  for (int i = 1; i <= 10; ++i) {
    events += to(bx + (ox + 203 - bx) * i / 10, by + (oy + 99 - by) * i / 10) + " sleep 0.03";
  }
  XDo(events + " mouseup 1");
  EXPECT_EQ(Await(*design, "selection", "ok VRuler1"), "ok VRuler1");
  EXPECT_EQ(design->Command("bounds"), "ok 200 96 33 200");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Place VRuler1\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// A ruler drawn out is one step, undone and done again byte for byte.
// The inspector's place and the status line follow a drag while the button
// is still held; the step is taken when it is let go.
TEST_F(DesignInputTest, ThePlaceShownFollowsADragAsItHappens) {
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  EXPECT_EQ(design->Command("grid 8 off"), "ok");
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");  // 40 8 580 33
  XDo(at(300, 25) + " mousedown 1 " + at(310, 35) + " " + at(320, 45) + " " + at(340, 65));
  EXPECT_EQ(Await(*design, "field Left", "ok \"80\""), "ok \"80\"");
  EXPECT_EQ(Await(*design, "field Top", "ok \"48\""), "ok \"48\"");
  EXPECT_EQ(design->Command("status"), "ok ValueRuler: Left 80, Top 48, Width 580, Height 33");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  XDo("mouseup 1");
  EXPECT_EQ(Await(*design, "history", "ok undo=\"Move ValueRuler\" redo=\"\""),
            "ok undo=\"Move ValueRuler\" redo=\"\"");
  EXPECT_EQ(design->Command("undo"), "ok Move ValueRuler");
  EXPECT_EQ(design->Command("field Left"), "ok \"40\"");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, ARulerDrawnOutIsOneStep) {
  auto design = Start({kRulersForm.string()});
  const TStep steps[] = {{{"place TVRuler 300 90 340 250"}, "Place VRuler1"}};
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Command("bounds VRuler1"), "ok 300 90 40 160");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
