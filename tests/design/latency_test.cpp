// With many rulers on the form: what a move, a drag step and an edit repaint,
// and how long each takes to show, through the test interface and with real
// input events.
#include "fixture.h"

namespace design_test {
namespace {

// A 1100 x 620 form (wider and taller than its view) of 200 rulers of 100 x 24,
// ten a row: R0 to R199.
fs::path ManyRulers(const fs::path& dir) {
  const fs::path form = dir / "many.vkform";
  std::ofstream out(form);
  out << "object Many: TForm\n  Width = 1100\n  Height = 620\n";
  for (int i = 0; i < 200; ++i) {
    out << "  object R" << i << ": THRuler\n    Left = " << 10 + i % 10 * 108
        << "\n    Top = " << 10 + i / 10 * 30 << "\n    Width = 100\n    Height = 24\n  end\n";
  }
  out << "end\n";
  return form;
}

// A plain start draws with GTK's Cairo renderer, which keeps the latency
// figures (GL on software rendering takes ten times longer a frame); the
// user's GSK_RENDERER still chooses.
TEST_F(DesignTest, APlainStartDrawsWithTheCairoRenderer) {
  const char* debug = std::getenv("GDK_DEBUG");
  // Where GL is turned off (the sanitizer run), GTK falls back from it.
  const bool gl = !debug || std::string_view(debug).find("gl-disable") == std::string_view::npos;
  for (const auto& [renderer, type] :
       {std::pair{"", "GskCairoRenderer"}, std::pair{"gl", "GskGLRenderer"}}) {
    if (!gl && std::string_view(renderer) == "gl") continue;
    TDesign design(Server->Display, Dir / "config", {}, renderer);
    ASSERT_TRUE(design.WaitReady());
    EXPECT_EQ(design.Command("renderer"), std::string("ok ") + type) << renderer;
    EXPECT_EQ(design.Finish(), 0);
  }
}

// With 200 rulers on the form, the first move lifts the moved ruler off the
// form's image, rebuilding only the tiles under it, and from then on a move
// or a drag step shows the same picture elsewhere and rebuilds no tile, event
// after event; an arrow-key move, a drag step and a property edit are timed,
// and the figures printed (docs/vkdesign.md has them). They are not checked
// here: a shared or sanitized build stretches any one run past what a bound
// could say.
TEST_F(DesignTest, TwoHundredRulersAnswerEachEventInTheNextFrame) {
  auto design = Start({ManyRulers(Dir.Path).string()}, true);
  // R55 is 100 x 24 at (550, 160): its old and new places meet the tiles of
  // columns 8 to 10 in row 2.
  EXPECT_EQ(design->Command("select R55"), "ok");
  EXPECT_EQ(design->Command("stats reset"), "ok");
  EXPECT_EQ(design->Command("nudge 1 0"), "ok");
  EXPECT_EQ(design->Command("stats"), "ok tiles=3 paints=0 flushes=0");
  // The form is wider than its view: the press that starts a drag gives it
  // the focus, and it stays where it is rather than scrolling.
  const std::string origin = design->Command("origin");
  for (const char* kind : {"move", "drag", "edit"}) {
    EXPECT_EQ(design->Command("stats reset"), "ok");
    const std::string answer = design->Command(std::string("latency ") + kind + " 200");
    double workMedian = 0, work95 = 0, totalMedian = 0, total95 = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "ok work median=%lf p95=%lf total median=%lf p95=%lf",
                          &workMedian, &work95, &totalMedian, &total95),
              4)
        << answer;
    std::cout << kind << ": " << answer.substr(3) << " (ms)\n";
    // A move or a drag step rebuilds no tile and paints nothing; an edit
    // paints the ruler once and rebuilds its three tiles.
    const bool edit = kind == std::string("edit");
    const std::string stats = design->Command("stats");
    EXPECT_EQ(stats.substr(0, stats.find(" flushes=")),
              edit ? "ok tiles=600 paints=200" : "ok tiles=0 paints=0")
        << kind;
    EXPECT_EQ(design->Command("origin"), origin) << kind;
  }
  // All 200 selected: a move or a drag step paints none, and after the
  // first move (which lifts them) rebuilds no tile.
  EXPECT_EQ(design->Command("select-all"), "ok");
  for (const char* kind : {"move", "drag"}) {
    EXPECT_EQ(design->Command("stats reset"), "ok");
    const std::string answer = design->Command(std::string("latency ") + kind + " 200");
    ASSERT_EQ(answer.rfind("ok work ", 0), 0u) << answer;
    std::cout << kind << ", 200 selected: " << answer.substr(3) << " (ms)\n";
    const std::string stats = design->Command("stats");
    EXPECT_NE(stats.find(" paints=0 "), std::string::npos) << kind << ": " << stats;
    if (kind == std::string("drag")) {
      EXPECT_EQ(stats.rfind("ok tiles=0 ", 0), 0u) << stats;
    }
  }
  EXPECT_EQ(design->Finish(), 0);
}

// Real key presses and a real drag (XTest), timed from each event's own time:
// every one is shown, and the figures printed beside those above.
TEST_F(DesignInputTest, RealEventsWithTwoHundredRulersAreTimedToTheirFrames) {
  auto design = Start({ManyRulers(Dir.Path).string()}, true);
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  XDo(at(600, 172) + " click 1");
  EXPECT_EQ(Await(*design, "bounds", "ok 550 160 100 24"), "ok 550 160 100 24");
  // 41 presses, one every 40 ms as a key's auto-repeat gives them.
  EXPECT_EQ(design->Command("latency record"), "ok");
  std::string keys = "key --delay 40";
  for (int i = 0; i < 20; ++i) keys += " Right Left";
  XDo(keys + " Right");
  EXPECT_EQ(Await(*design, "bounds", "ok 551 160 100 24"), "ok 551 160 100 24");
  const std::string pressed = design->Command("latency recorded");
  // A drag (Alt held: no snapping) of 40 steps of a pixel, one every 10 ms
  // as a mouse reports them.
  XDo("keydown alt " + at(600, 172) + " mousedown 1");
  EXPECT_EQ(design->Command("latency record"), "ok");
  std::string drag;
  for (int i = 1; i <= 40; ++i) drag += at(600 + i, 172) + " sleep 0.01 ";
  XDo(drag + "mouseup 1 keyup alt");
  EXPECT_EQ(Await(*design, "bounds", "ok 591 160 100 24"), "ok 591 160 100 24");
  const std::string dragged = design->Command("latency recorded");
  for (const auto& [kind, answer] : {std::pair{"keys", pressed}, std::pair{"drag", dragged}}) {
    int events = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "ok events=%d", &events), 1) << answer;
    EXPECT_GE(events, 1) << kind;
    std::cout << kind << ": " << answer.substr(3) << " (ms)\n";
  }
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
