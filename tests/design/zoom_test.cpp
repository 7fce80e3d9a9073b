// The form view's zoom: keys from 25 % to 400 %, the rulers drawn by their
// own pass at the zoom's device scale, and the pointer's work in form pixels.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <tuple>
#include <utility>

#include "fixture.h"
#include "vcl/FormStream.h"
#include "vcl/GraphicControl.h"
#include "vcl/PaintContext.h"
#include "vcl/backends/CairoSurface.h"
#include "vkrulers/RulerClasses.h"

namespace design_test {
namespace {

// Ctrl+plus and Ctrl+minus go a step at a time and stop at 400 % and 25 %;
// Ctrl+0 is 100 % again. The zoom is no step and leaves the form unmodified.
TEST_F(DesignInputTest, TheZoomKeysStepFrom25To400Percent) {
  auto design = Start({kRulersForm.string()});
  ClickAt(*design, "outline-row 0");
  EXPECT_EQ(Await(*design, "inspected", "ok RulersForm: TForm"), "ok RulersForm: TForm");
  for (const char* zoom : {"150", "200", "300", "400", "400"}) {
    XDo("key ctrl+plus");
    EXPECT_EQ(Await(*design, "zoom", std::string("ok ") + zoom), std::string("ok ") + zoom);
  }
  EXPECT_EQ(design->Command("status"), "ok zoom 400 %");
  XDo("key ctrl+0");
  EXPECT_EQ(Await(*design, "zoom", "ok 100"), "ok 100");
  for (const char* zoom : {"67", "50", "33", "25", "25"}) {
    XDo("key ctrl+minus");
    EXPECT_EQ(Await(*design, "zoom", std::string("ok ") + zoom), std::string("ok ") + zoom);
  }
  XDo("key ctrl+equal");
  EXPECT_EQ(Await(*design, "zoom", "ok 33"), "ok 33");
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// At 200 % the form view shows each ruler as its own pass draws it on a
// picture of device scale 2 (crisp ticks and text at the screen's pixels),
// and a drag moves a ruler by half the pointer's pixels; its handles work at
// their size on the screen; the file keeps form pixels.
TEST_F(DesignInputTest, AtTwiceTheZoomRulersAreTheirOwnPassAndDragsGoByFormPixels) {
  auto design = Start({kRulersForm.string()});
  int width = 0, ppi = 0;
  ASSERT_EQ(std::sscanf(design->Command("screen").c_str(), "ok %d %d", &width, &ppi), 2);
  ClickAt(*design, "outline-row 0");
  XDo("key ctrl+plus ctrl+plus");
  ASSERT_EQ(Await(*design, "zoom", "ok 200"), "ok 200");
  XDo("mousemove 0 0");
  EXPECT_EQ(design->Command("marker off"), "ok");

  // The rulers' own passes on a picture of device scale 2.
  vkrulers::RegisterRulerClasses();
  const std::unique_ptr<vcl::TForm> form = vcl::LoadForm(kRulersForm);
  vcl::TScreen screen;
  screen.SetWidth(width);
  screen.SetPixelsPerInch(ppi);
  form->SetPaintContext(vcl::TPaintContext(screen));
  auto surface = std::make_shared<vcl::cairo::TCairoSurface>(
      vcl::cairo::TImageKind::Png, form->Width(), form->Height(), vcl::TPoint{}, 2);
  surface->Fill(vcl::ColorToRGB(form->Color()));
  form->SetSurface(surface);
  for (vcl::TControl* control : form->Controls()) {
    if (auto* graphic = dynamic_cast<vcl::TGraphicControl*>(control); graphic && control->Visible())
      graphic->Paint();
  }
  surface->SaveToFile(Dir / "scale2.png");
  const TPicture expected = ReadPng(Dir / "scale2.png");
  ASSERT_EQ(expected.Width, 2 * form->Width());
  const TPicture shown = Snapshot(*design);
  EXPECT_EQ(shown.Width, expected.Width + 1);
  EXPECT_EQ(shown.Height, expected.Height + 1);
  EXPECT_EQ(Differences(shown, expected), 0);

  // The view keeps the middle of the form in sight: what it shows, once settled.
  std::string sight = design->Command("in-sight"), last;
  for (int i = 0; i < 40 && sight != last; ++i) {
    usleep(100000);
    last = std::exchange(sight, design->Command("in-sight"));
  }
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(sight.c_str(), "ok %d %d %d %d", &l, &t, &r, &b), 4) << sight;
  auto inSight = [&](double fx, double fy) { return fx > l + 4 && fx < r - 4 && fy > t && fy < b; };
  const auto [ox, oy] = Origin(*design);
  auto at = [&](double fx, double fy) {
    EXPECT_TRUE(inSight(fx, fy)) << fx << " " << fy << " is not in sight: " << sight;
    return std::to_string(ox + static_cast<int>(fx * 2)) + " " +
           std::to_string(oy + static_cast<int>(fy * 2));
  };
  // ValueRuler at 40 8, 580 x 33: pressed at its form pixel (300, 20), moved
  // 32 and 16 screen pixels (two grid steps across, one down).
  ASSERT_EQ(design->Command("bounds ValueRuler"), "ok 40 8 580 33");
  XDo("mousemove " + at(300, 20) + " mousedown 1");
  XDo("mousemove " + at(308, 24));
  XDo("mousemove " + at(316, 28) + " mouseup 1");
  EXPECT_EQ(Await(*design, "bounds ValueRuler", "ok 56 16 580 33"), "ok 56 16 580 33");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Move ValueRuler\" redo=\"\"");
  // Its top handle, 7 screen pixels wide at any zoom, dragged 16 screen
  // pixels up: 8 form pixels taller.
  XDo("mousemove " + at(346, 16) + " mousedown 1");
  XDo("mousemove " + at(346, 12));
  XDo("mousemove " + at(346, 8) + " mouseup 1");
  EXPECT_EQ(Await(*design, "bounds ValueRuler", "ok 56 8 580 41"), "ok 56 8 580 41");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Resize ValueRuler\" redo=\"\"");
  // A rubber band from the empty form at (300, 200) to (200, 60) meets InchRuler alone.
  XDo("mousemove " + at(300, 200) + " mousedown 1");
  XDo("mousemove " + at(250, 120));
  XDo("mousemove " + at(200, 60) + " mouseup 1");
  EXPECT_EQ(Await(*design, "selection", "ok InchRuler"), "ok InchRuler");
  EXPECT_EQ(design->Command("save " + (Dir / "zoomed.vkform").string()), "ok");
  const std::string saved = ReadText(Dir / "zoomed.vkform");
  EXPECT_NE(saved.find("    Left = 56\n    Top = 8\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("    Height = 41\n"), std::string::npos) << saved;
  // Back at 100 % the view is the rendered form again.
  EXPECT_EQ(design->Command("deselect"), "ok");
  XDo("key ctrl+0 mousemove 0 0");
  ASSERT_EQ(Await(*design, "zoom", "ok 100"), "ok 100");
  EXPECT_EQ(design->Command("marker off"), "ok");
  EXPECT_EQ(Differences(Snapshot(*design),
                        Render(Dir / "zoomed.vkform", "--screen-width " + std::to_string(width) +
                                                          " --screen-ppi " + std::to_string(ppi))),
            0);
  EXPECT_EQ(design->Finish(), 0);
}

// A form whose picture at the next zoom would be beyond what an image can
// hold stays at the zoom it has, and the status line says why.
TEST_F(DesignTest, AZoomTheFormIsTooLargeForIsRefused) {
  const fs::path wide = Dir / "wide.vkform";
  std::ofstream(wide) << "object Wide: TForm\n  Width = 9000\n  Height = 100\nend\n";
  auto design = Start({wide.string()});
  for (const char* zoom : {"ok 150", "ok 200", "ok 300", "ok 300"}) {
    EXPECT_EQ(design->Command("zoom in"), zoom);
  }
  EXPECT_EQ(design->Command("status"),
            "ok cannot zoom to 400 %: the form cannot be shown at this zoom: cannot make a picture "
            "of 9000 x 100 pixels: each side must be 1 to 32767 pixels and the area at most "
            "67108864 pixels");
  EXPECT_EQ(design->Command("zoom reset"), "ok 100");
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Finish(), 0);
}

// The form's point in the middle of the view stays there as the zoom changes.
TEST_F(DesignInputTest, TheZoomKeepsTheMiddleOfTheViewInSight) {
  const fs::path large = Dir / "large.vkform";
  std::ofstream(large) << "object Large: TForm\n  Width = 3000\n  Height = 2000\nend\n";
  auto design = Start({large.string()});
  auto middle = [&] {
    int l = 0, t = 0, r = 0, b = 0;
    const std::string answer = design->Command("in-sight");
    EXPECT_EQ(std::sscanf(answer.c_str(), "ok %d %d %d %d", &l, &t, &r, &b), 4) << answer;
    return std::tuple{(l + r) / 2, (t + b) / 2, r - l};
  };
  const auto [x, y, shown] = middle();
  ASSERT_LT(shown, 3000) << "the window shows the whole form: nothing to keep in sight";
  ClickAt(*design, "outline-row 0");
  for (const char* zoom : {"ok 150", "ok 200", "ok 300"}) {
    XDo("key ctrl+plus");
    ASSERT_EQ(Await(*design, "zoom", zoom), zoom);
    std::tuple<int, int, int> now;
    for (int i = 0; i < 600 && std::abs(std::get<0>(now = middle()) - x) > 2; ++i) usleep(50000);
    EXPECT_NEAR(std::get<0>(now), x, 2) << zoom;
    EXPECT_NEAR(std::get<1>(now), y, 2) << zoom;
    EXPECT_LT(std::get<2>(now), shown) << zoom;
  }
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
