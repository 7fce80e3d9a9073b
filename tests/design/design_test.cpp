// vkdesign under Xvfb, driven through its test interface: the package and the
// palette at start, the form on the screen where vkruler render and a trace
// put its pixels, edits through the inspector, the position marker, printing,
// bad input, and the screen's calibration.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>

#include "fixture.h"
#include "support.h"
#if VKDESIGN_HAS_CUPS
#include "cups/PrivateScheduler.h"
#endif
#include "vcl/FormStream.h"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

namespace design_test {
namespace {

// A bad command line is refused before any window opens, so no X server is needed.
TEST(DesignCommandLine, AnUnknownOptionIsABadArgument) {
  EXPECT_EQ(Shell(kVkdesign.string() + " --bogus 2> /dev/null"), 2);
  EXPECT_EQ(Shell(kVkdesign.string() + " --help > /dev/null"), 0);
}

TEST_F(DesignTest, StartsWithThePackageOnThePaletteAndInspectsWhatItPlaces) {
  auto design = Start();
  EXPECT_EQ(design->Command("package"), "ok loaded");
  EXPECT_EQ(design->Command("palette"),
            "ok VkGraph: THRuler (bitmap 24x24), TVRuler (bitmap 24x24)");
  EXPECT_EQ(design->Command("place THRuler 10 20"), "ok HRuler1");
  EXPECT_EQ(design->Command("inspector"), InspectorRows(vkrulers::THRuler::Properties()));
  EXPECT_EQ(design->Command("get Left"), "ok 10");
  EXPECT_EQ(design->Command("get Top"), "ok 20");
  EXPECT_EQ(design->Command("place TVRuler 0 0"), "ok VRuler1");
  EXPECT_EQ(design->Command("inspector"), InspectorRows(vkrulers::TVRuler::Properties()));
  EXPECT_EQ(design->Command("place THRuler 0 100"), "ok HRuler2");
  EXPECT_EQ(design->Command("place TButton 0 0"), "error: \"TButton\" is not on the palette");
  // Every accelerator of the menus and the form view's keys (Help > Keyboard Shortcuts).
  EXPECT_EQ(design->Command("shortcuts"), "ok 26 shortcuts");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, TheFormOnTheScreenIsTheRenderedForm) {
  auto design = Start({kRulersForm.string()});
  const TPicture expected = Render(kRulersForm);
  EXPECT_EQ(Differences(Snapshot(*design), expected), 0);
  // What X shows: the window sits at the screen's corner (Xvfb has no window manager).
  const auto [ox, oy] = Origin(*design);
  EXPECT_EQ(Differences(Screenshot(), expected, ox, oy), 0);
  EXPECT_EQ(design->Finish(), 0);
}

// The view draws only the part of a large form in sight: what the mouse
// wheel scrolls into sight is the rendered form, pixel for pixel.
TEST_F(DesignInputTest, WhatScrollsIntoSightIsTheRenderedForm) {
  const fs::path form = Dir / "large.vkform";
  {
    std::ofstream out(form);
    out << "object Large: TForm\n  Width = 2000\n  Height = 1800\n";
    for (int i = 0; i < 120; ++i) {
      out << "  object R" << i << ": " << (i % 3 ? "THRuler" : "TVRuler")
          << "\n    Left = " << 15 + i % 10 * 198 << "\n    Top = " << 10 + i / 10 * 148
          << "\n  end\n";
    }
    out << "end\n";
  }
  auto design = Start({form.string()});
  const TPicture expected = Render(form);
  const auto [ox, oy] = Origin(*design);
  // Down and to the right, well past the first screenful.
  XDo("mousemove " + std::to_string(ox + 200) + " " + std::to_string(oy + 200) +
      " click --repeat 30 --delay 5 5 click --repeat 30 --delay 5 7");
  // Until the view stands still (each answer comes after a frame).
  std::string sight, before;
  for (int i = 0; i < 300 && (sight != before || sight.empty()); ++i) {
    usleep(100000);
    before = sight;
    sight = design->Command("in-sight");
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(sight.c_str(), "ok %d %d %d %d", &left, &top, &right, &bottom), 4) << sight;
  ASSERT_GE(left, 300) << sight;
  ASSERT_GE(top, 300) << sight;
  // The pointer leaves the form, and with it the marker it draws over the rulers.
  XDo("mousemove 0 0");
  EXPECT_EQ(design->Command("marker off"), "ok");
  const auto [sx, sy] = Origin(*design);
  const TPicture screen = Screenshot();
  // Short of the scrollbars, which GTK shows over the view's edges while it scrolls.
  int differences = 0;
  for (int y = top; y < bottom - 20; ++y) {
    for (int x = left; x < right - 20; ++x) {
      differences += screen.At(sx + x, sy + y) != expected.At(x, y);
    }
  }
  EXPECT_EQ(differences, 0) << sight;
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, TicksStandWhereTheTraceDrawsThem) {
  const fs::path form = Dir / "trace.vkform";
  std::ofstream(form)
      << "object TraceForm: TForm\n  Width = 430\n  Height = 80\n  Color = clBtnFace\n"
         "  object Scale: THRuler\n    Left = 10\n    Top = 20\n    Width = 400\n"
         "    XMax = 50\n    XDiv = 2\n  end\nend\n";
  const fs::path script = Dir / "scale.trace";
  std::ofstream(script) << "create THRuler\nset Width 400\nset XMax 50\nset XDiv 2\npaint\n";
  const fs::path trace = Dir / "scale.jsonl";
  ASSERT_EQ(Shell(kVkruler.string() + " trace " + script.string() + " > " + trace.string()), 0);
  std::stringstream lines(ReadText(trace));
  std::vector<std::string> lastPass;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"op\":\"paint\"") != std::string::npos) lastPass.clear();
    lastPass.push_back(line);
  }

  auto design = Start({form.string()});
  const TPicture picture = Snapshot(*design);
  const std::regex tick(
      R"re("op":"line","canvas":"control","x0":(-?\d+),"y0":(-?\d+),"x1":(-?\d+),"y1":(-?\d+),"pen":"#([0-9A-F]{6})")re");
  int ticks = 0;
  for (const std::string& line : lastPass) {
    std::smatch m;
    if (!std::regex_search(line, m, tick)) continue;
    const int x0 = std::stoi(m[1]), y0 = std::stoi(m[2]), x1 = std::stoi(m[3]),
              y1 = std::stoi(m[4]);
    const auto pen = static_cast<std::uint32_t>(std::stoul(m[5], nullptr, 16));
    if (x0 != x1 || y0 == y1) continue;
    // The bevel ring of one pixel is drawn over the ruler's edge afterwards.
    if (x0 < 1 || x0 >= 399) continue;
    ++ticks;
    for (int y = std::min(y0, y1) + (y1 < y0 ? 1 : 0); y < std::max(y0, y1) + (y1 < y0 ? 1 : 0);
         ++y) {
      if (y < 1 || y >= 32) continue;
      EXPECT_EQ(picture.At(10 + x0, 20 + y), pen) << "tick at x " << x0 << ", y " << y;
    }
  }
  EXPECT_GT(ticks, 10);
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, AnEditRepaintsTheRulerAtOnceAndOnlyThere) {
  auto design = Start({kRulersForm.string()});
  const auto [ox, oy] = Origin(*design);
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  const TPicture before = Snapshot(*design);
  EXPECT_EQ(design->Command("stats reset"), "ok");
  EXPECT_EQ(design->Command("set XMax 50"), "ok 50");
  // One paint pass of the ruler; the tiles under it (x 40 to 620, y 8 to 41), no others.
  EXPECT_EQ(design->Command("stats"), "ok tiles=10 paints=1 flushes=1");
  const TPicture screen = Screenshot();
  const TPicture after = Snapshot(*design);
  int inside = 0, outside = 0;
  for (int y = 0; y < before.Height; ++y) {
    for (int x = 0; x < before.Width; ++x) {
      const bool onRuler = x >= 40 && x < 620 && y >= 8 && y < 41;
      if (before.At(x, y) != after.At(x, y)) ++(onRuler ? inside : outside);
    }
  }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);

  const fs::path edited = Dir / "edited.vkform";
  EXPECT_EQ(design->Command("save " + edited.string()), "ok");
  const TPicture expected = Render(edited);
  // The frame that answered the edit showed it: the ruler's face on the X
  // screen, away from the selection's handles, is the new ruler's.
  int shown = 0;
  for (int y = 12; y < 37; ++y) {
    for (int x = 44; x < 612; ++x) shown += screen.At(ox + x, oy + y) != expected.At(x, y);
  }
  EXPECT_EQ(shown, 0) << "the screen did not show the edit";
  EXPECT_EQ(design->Command("deselect"), "ok");
  EXPECT_EQ(Differences(Snapshot(*design), expected), 0);
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, TheMarkerIsDrawnOverEveryRulerWithoutRepaintingThem) {
  auto design = Start({kRulersForm.string()});
  const TPicture expected = Render(kRulersForm);
  EXPECT_EQ(design->Command("stats reset"), "ok");
  EXPECT_EQ(design->Command("marker 300 100"), "ok");
  EXPECT_EQ(design->Command("stats"), "ok tiles=0 paints=0 flushes=0");
  const TPicture marked = Snapshot(*design);
  constexpr std::uint32_t kMarker = 0xE60C0C;
  std::vector<std::pair<int, int>> line;
  for (int y = 8; y < 41; ++y) line.emplace_back(300, y);      // ValueRuler
  for (int y = 48; y < 81; ++y) line.emplace_back(300, y);     // InchRuler
  for (int x = 4; x < 4 + 33; ++x) line.emplace_back(x, 100);  // MillimetreRuler, 33 wide
  for (const auto& [x, y] : line) EXPECT_EQ(marked.At(x, y), kMarker) << x << "," << y;
  EXPECT_EQ(Differences(marked, expected), static_cast<int>(line.size()));
  EXPECT_EQ(design->Command("marker off"), "ok");
  EXPECT_EQ(Differences(Snapshot(*design), expected), 0);
  EXPECT_EQ(design->Finish(), 0);
}

// Both print sizes: the form's size on the screen by default, and the
// screen's width across the page, each as vkruler print makes it.
TEST_F(DesignTest, PrintingGivesThePdfOfVkrulerPrint) {
  auto design = Start({kRulersForm.string()});
  int width = 0, ppi = 0;
  ASSERT_EQ(std::sscanf(design->Command("screen").c_str(), "ok %d %d", &width, &ppi), 2);
  struct TCase {
    std::string Name, Ours, Theirs;  // the test command's word; vkruler's options
  } cases[] = {{"size", "", ""},
               {"across", " screen-width", " --screen-width " + std::to_string(width)}};
  std::vector<std::string> pages;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path ours = Dir / ("ours-" + c.Name + ".pdf");
    const fs::path theirs = Dir / ("theirs-" + c.Name + ".pdf");
    EXPECT_EQ(design->Command("print " + ours.string() + c.Ours), "ok 3 rulers");
    ASSERT_EQ(
        Shell(kVkruler.string() + " print " + kRulersForm.string() + " -o " + theirs.string() +
              " --screen-ppi " + std::to_string(ppi) + c.Theirs + " > /dev/null"),
        0);
    for (const fs::path& pdf : {ours, theirs}) {
      ASSERT_EQ(Shell("pdftoppm -r 150 -gray " + pdf.string() + " " + (Dir / pdf.stem()).string()),
                0);
      ASSERT_EQ(Shell("pdftotext " + pdf.string()), 0);
    }
    const std::string page = ReadText(Dir / ("ours-" + c.Name + "-1.pgm"));
    EXPECT_EQ(page, ReadText(Dir / ("theirs-" + c.Name + "-1.pgm")));
    EXPECT_FALSE(fs::exists(Dir / ("ours-" + c.Name + "-2.pgm"))) << "more than one page";
    EXPECT_EQ(ReadText(Dir / ("ours-" + c.Name + ".txt")),
              ReadText(Dir / ("theirs-" + c.Name + ".txt")));
    pages.push_back(page);
  }
  EXPECT_NE(pages[0], pages[1]) << "the two sizes print alike";
  // The path of GTK's printers: a print operation's page, here exported, on
  // A4 without margins, is the page vkruler prints.
  const fs::path operation = Dir / "operation.pdf";
  EXPECT_EQ(design->Command("print-operation " + operation.string()), "ok 3 rulers");
  ASSERT_EQ(Shell("pdftoppm -r 150 -gray " + operation.string() + " " +
                  (Dir / operation.stem()).string()),
            0);
  EXPECT_EQ(ReadText(Dir / "operation-1.pgm"), pages[0]);
  EXPECT_FALSE(fs::exists(Dir / "operation-2.pgm")) << "more than one page";
  EXPECT_EQ(design->Finish(), 0);
}

#if VKDESIGN_HAS_CUPS
// A start maps no CUPS library: the CUPS printer is a module loaded for the
// first job to a CUPS destination (the test below sends one).
TEST_F(DesignTest, AStartMapsNoCupsLibrary) {
  auto design = Start({kRulersForm.string()});
  const std::string maps = design->Maps();
  ASSERT_NE(maps.find("libvkrulers-platform"), std::string::npos) << "no maps of vkdesign read";
  EXPECT_EQ(maps.find("libcups"), std::string::npos);
  EXPECT_EQ(maps.find("vkdesign-cups"), std::string::npos);
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, PrintingToACupsDestinationSendsWhatVkrulerPrintSends) {
  if (cupstest::TPrivateScheduler::Cupsd().empty())
    GTEST_SKIP() << "cupsd is missing (Debian package cups-daemon): printing to CUPS is not tested";
  std::string error;
  const auto scheduler = cupstest::TPrivateScheduler::Start(error);
  ASSERT_TRUE(scheduler) << error;
  // vkdesign starts after the scheduler, and so talks to it.
  auto design = Start({kRulersForm.string()});
  std::smatch m;
  const std::string answer = design->Command("print-to vk-lab");
  ASSERT_TRUE(std::regex_match(answer, m, std::regex("ok 3 rulers: job ([0-9]+) on vk-lab")))
      << answer;
  EXPECT_NE(design->Maps().find("vkdesign-cups.so"), std::string::npos);
  const int ours = std::stoi(m[1]);
  const fs::path said = Dir / "said.txt";
  ASSERT_EQ(Shell(kVkruler.string() + " print " + kRulersForm.string() + " --printer vk-lab > " +
                  said.string()),
            0);
  const std::string text = ReadText(said);
  ASSERT_TRUE(std::regex_search(text, m, std::regex("sent job ([0-9]+) to vk-lab"))) << text;
  const int theirs = std::stoi(m[1]);

  std::vector<std::string> pages;
  for (const int id : {ours, theirs}) {
    std::map<std::string, std::string> job = scheduler->FinishedJob(id);
    EXPECT_EQ(job["job-state"], "completed") << id;
    EXPECT_EQ(job["print-scaling"], "none") << id;
    EXPECT_EQ(job["job-name"], "RulersForm") << id;
    const fs::path pdf = scheduler->Received(cupstest::kLabQueue, id);
    const fs::path base = Dir / ("job" + std::to_string(id));
    ASSERT_EQ(Shell("pdftoppm -r 150 -gray -singlefile " + pdf.string() + " " + base.string()), 0);
    pages.push_back(ReadText(base.string() + ".pgm"));
  }
  EXPECT_EQ(pages[0], pages[1]);

  // With the correction vkruler calibrate stores in the user's configuration,
  // vkdesign prints the page vkruler prints with it, and says so.
  const std::string config = "XDG_CONFIG_HOME=" + (Dir / "config").string() + " ";
  ASSERT_EQ(Shell(config + kVkruler.string() + " calibrate --printer vk-lab --measured-x 99.4mm " +
                  "--measured-y 100.2mm > /dev/null"),
            0);
  const std::string corrected = design->Command("print-to vk-lab");
  ASSERT_TRUE(std::regex_match(
      corrected, m,
      std::regex("ok 3 rulers: job ([0-9]+) on vk-lab, corrected by 1\\.0060 across and "
                 "0\\.9980 down")))
      << corrected;
  const int oursCorrected = std::stoi(m[1]);
  ASSERT_EQ(Shell(config + kVkruler.string() + " print " + kRulersForm.string() +
                  " --printer vk-lab > " + said.string()),
            0);
  const std::string saidCorrected = ReadText(said);
  ASSERT_TRUE(std::regex_search(saidCorrected, m, std::regex("sent job ([0-9]+) to vk-lab")))
      << saidCorrected;
  std::vector<std::string> correctedPages;
  for (const int id : {oursCorrected, std::stoi(m[1])}) {
    const fs::path pdf = scheduler->Received(cupstest::kLabQueue, id);
    const fs::path base = Dir / ("job" + std::to_string(id));
    ASSERT_EQ(Shell("pdftoppm -r 150 -gray -singlefile " + pdf.string() + " " + base.string()), 0);
    correctedPages.push_back(ReadText(base.string() + ".pgm"));
  }
  EXPECT_EQ(correctedPages[0], correctedPages[1]);
  EXPECT_NE(correctedPages[0], pages[0]) << "the correction changed nothing";
  EXPECT_EQ(design->Finish(), 0);
}
#endif

TEST_F(DesignTest, PrintingNamesTheRulersBeyondThePage) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("set Width 30000"), "ok 30000");
  EXPECT_EQ(design->Command("print " + (Dir / "wide.pdf").string()),
            "ok 3 rulers; ValueRuler (THRuler) reaches beyond the page, and the part beyond the "
            "edge is not printed");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, AValueTheTypeRefusesIsAnErrorAndChangesNothing) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  const TPicture before = Snapshot(*design);
  const struct {
    const char* Property;
    const char* Value;
    const char* Unchanged;
  } cases[] = {
      {"XMax", "abc", "2.5"},           {"XMax", "1e999", "2.5"},
      {"Decimals", "256", "1"},         {"LengthUnits", "luFurlongs", "luCustom"},
      {"Color", "#12345", "clBtnFace"}, {"Font.Size", "99999999999", "6"},
  };
  for (const auto& c : cases) {
    const std::string answer = design->Command(std::string("set ") + c.Property + " " + c.Value);
    EXPECT_TRUE(answer.starts_with("error: ") && answer.find(c.Property) != std::string::npos)
        << c.Property << " = " << c.Value << ": " << answer;
    EXPECT_EQ(design->Command(std::string("get ") + c.Property), std::string("ok ") + c.Unchanged);
  }
  EXPECT_TRUE(design->Command("set Nothing 1").starts_with("error: THRuler has no property"));
  EXPECT_EQ(Differences(Snapshot(*design), before), 0);
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, ABadFormFileIsReportedWithItsPlaceAndTheFormStays) {
  const fs::path bad = Dir / "bad.vkform";
  std::ofstream(bad) << "object F: TForm\n  Width = 100\n  Height = wide\nend\n";
  auto design = Start({kRulersForm.string()});
  const std::string answer = design->Command("open " + bad.string());
  EXPECT_TRUE(answer.starts_with("error: " + bad.string() + ":3:")) << answer;
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Finish(), 0);

  // Given on the command line, it ends a test run with status 2 before the window shows.
  TDesign direct(Server->Display, Dir / "config", {bad.string()});
  EXPECT_FALSE(direct.WaitReady());
  EXPECT_EQ(direct.Finish(), 2);
}

TEST_F(DesignTest, PlacedMovedResizedAndDeletedRulersAreWhatIsSaved) {
  auto design = Start();
  EXPECT_EQ(design->Command("place THRuler 30 40"), "ok HRuler1");
  EXPECT_EQ(design->Command("move 50 60"), "ok");
  EXPECT_EQ(design->Command("resize 300 40"), "ok");
  EXPECT_EQ(design->Command("set XMax 10"), "ok 10");
  EXPECT_EQ(design->Command("place TVRuler 5 5"), "ok VRuler1");
  EXPECT_EQ(design->Command("delete"), "ok");
  EXPECT_EQ(design->Command("modified"), "ok true");
  const fs::path saved = Dir / "placed.vkform";
  EXPECT_EQ(design->Command("save " + saved.string()), "ok");
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Finish(), 0);

  vkrulers::RegisterRulerClasses();
  const std::unique_ptr<vcl::TForm> form = vcl::LoadForm(saved);
  ASSERT_EQ(form->Controls().size(), 1u);
  const auto* ruler = dynamic_cast<const vkrulers::THRuler*>(form->Controls()[0]);
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->Name(), "HRuler1");
  EXPECT_EQ(std::tuple(ruler->Left(), ruler->Top(), ruler->Width(), ruler->Height(), ruler->XMax()),
            std::tuple(50, 60, 300, 40, 10.0));
}

TEST_F(DesignTest, TheCalibrationIsKeptAndUsedFromThenOn) {
  const fs::path settings = Dir / "config" / "vkdesign" / "settings.ini";
  {
    auto design = Start();
    EXPECT_EQ(design->Command("screen"), "ok 1920 96 monitor");
    EXPECT_EQ(design->Command("calibrate 120"), "ok 1920 120 calibrated");
    EXPECT_TRUE(design->Command("calibrate 5").starts_with("error: "));
    EXPECT_EQ(design->Finish(), 0);
  }
  EXPECT_NE(ReadText(settings).find("=120"), std::string::npos) << ReadText(settings);
  {
    // A new run reads it, and the rulers measure with it.
    auto design = Start({kRulersForm.string()});
    EXPECT_EQ(design->Command("screen"), "ok 1920 120 calibrated");
    EXPECT_EQ(Differences(Snapshot(*design), Render(kRulersForm, "--screen-ppi 120")), 0);
    EXPECT_EQ(design->Command("calibrate monitor"), "ok 1920 96 monitor");
    EXPECT_EQ(Differences(Snapshot(*design), Render(kRulersForm)), 0);
    EXPECT_EQ(design->Finish(), 0);
  }
  // A settings file that cannot be read is neither used nor written over.
  std::ofstream(settings) << "[calibration\n";
  auto design = Start();
  EXPECT_EQ(design->Command("screen"), "ok 1920 96 monitor");
  EXPECT_TRUE(design->Command("calibrate 100").starts_with("error: "));
  EXPECT_EQ(ReadText(settings), "[calibration\n");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test

namespace design_test {
namespace {

// What a user ran into before: each line a fault that is mended.
TEST_F(DesignTest, FieldsRefuseWhatTheyCannotReadAndKeepWhatTheFormKeeps) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  // An emptied or unreadable number is refused: the field shows the stored
  // value again with the reason, cleared once a valid value is entered.
  const struct {
    const char* Property;
    const char* Text;
    const char* Stored;
  } refused[] = {{"Left", "", "40"},           {"Left", "ten", "40"},   {"XMax", "", "2.5"},
                 {"XMax", "nan", "2.5"},       {"XMax", "-inf", "2.5"}, {"Color", "", "clBtnFace"},
                 {"Color", "$1G", "clBtnFace"}};
  for (const auto& c : refused) {
    const std::string answer =
        design->Command(std::string("edit ") + c.Property + " \"" + c.Text + "\"");
    EXPECT_TRUE(answer.starts_with("error: ")) << c.Property << ": " << answer;
    EXPECT_EQ(design->Command(std::string("get ") + c.Property), std::string("ok ") + c.Stored);
    EXPECT_TRUE(design->Command(std::string("field ") + c.Property)
                    .starts_with(std::string("ok \"") + c.Stored + "\" error "))
        << c.Property;
    EXPECT_EQ(design->Command(std::string("edit ") + c.Property + " " + c.Stored),
              std::string("ok ") + c.Stored);
    EXPECT_EQ(design->Command(std::string("field ") + c.Property),
              std::string("ok \"") + c.Stored + "\"");
  }
  EXPECT_EQ(design->Command("modified"), "ok false");
  // A colour keeps the name it was given, as the form file does.
  EXPECT_EQ(design->Command("edit Color clRed"), "ok clRed");
  EXPECT_EQ(design->Command("field Color"), "ok \"clRed\"");
  // Whatever an integer field is given is named when it is refused.
  for (const char* text : {"3.5", "1e3"}) {
    EXPECT_EQ(design->Command(std::string("edit Left ") + text),
              std::string("error: invalid value \"") + text +
                  "\" for Left: expected an integer from -2147483648 to 2147483647");
  }
  // The colour as the form file writes it is taken too.
  EXPECT_EQ(design->Command("edit Color $00E8F6FA"), "ok #FAF6E8");
  EXPECT_EQ(design->Command("undo"), "ok Change Color of ValueRuler");
  // The font chooser's Select without a change changes nothing.
  const std::string font = design->Command("get Font.Name");
  EXPECT_EQ(design->Command("undo"), "ok Change Color of ValueRuler");
  EXPECT_EQ(design->Command("edit Font \"\""), font);
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Command("history"), "ok undo=\"\" redo=\"Change Color of ValueRuler\"");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, TheStatusLineExportAndTheFormsEdgeBehaveAsAUserExpects) {
  auto design = Start();
  // Placing says what was placed instead of what to click.
  EXPECT_EQ(design->Command("place THRuler 30 40"), "ok HRuler1");
  EXPECT_EQ(design->Command("status"), "ok Place HRuler1");
  // A picture's name without an extension gets the chosen kind's.
  EXPECT_EQ(design->Command("export " + (Dir / "picture").string() + " svg"),
            "ok " + (Dir / "picture.svg").string());
  EXPECT_NE(ReadText(Dir / "picture.svg").find("<svg"), std::string::npos);
  // A ruler cannot leave the form wholly, moved or resized: 4 pixels stay on it.
  EXPECT_EQ(design->Command("bounds"), "ok 30 40 200 33");
  const struct {
    const char* Command;
    const char* Bounds;
  } edges[] = {
      {"move -1000 -1000", "ok -196 -29 200 33"},
      {"move 5000 5000", "ok 636 396 200 33"},
      {"move 10 10", "ok 10 10 200 33"},
      {"resize -50 -50", "ok 10 10 1 1"},
      {"nudge -30 0", "ok 3 10 1 1"},
      {"nudge 0 -100", "ok 3 3 1 1"},
  };
  for (const auto& e : edges) {
    EXPECT_EQ(design->Command(e.Command), "ok") << e.Command;
    EXPECT_EQ(design->Command("bounds"), e.Bounds) << e.Command;
  }
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, TheGridIsKeptInTheSettingsAndDrawnOnTheForm) {
  const fs::path settings = Dir / "config" / "vkdesign" / "settings.ini";
  {
    auto design = Start({}, true);
    EXPECT_EQ(design->Command("grid"), "ok 8 on");
    // Drawn: a dot at every grid point of the empty form, none between.
    const TPicture dotted = Snapshot(*design);
    EXPECT_NE(dotted.At(16, 16), dotted.At(17, 16));
    EXPECT_EQ(dotted.At(17, 16), dotted.At(20, 20));
    EXPECT_TRUE(design->Command("preferences 1 on").starts_with("error: "));
    EXPECT_EQ(design->Command("preferences 16 off"), "ok");
    EXPECT_EQ(design->Finish(), 0);
  }
  EXPECT_NE(ReadText(settings).find("[grid]"), std::string::npos);
  {
    auto design = Start({}, true);
    EXPECT_EQ(design->Command("grid"), "ok 16 off");
    // The calibration beside it keeps the grid's group.
    EXPECT_EQ(design->Command("calibrate 120"), "ok 1920 120 calibrated");
    EXPECT_EQ(design->Finish(), 0);
  }
  EXPECT_NE(ReadText(settings).find("size=16"), std::string::npos) << ReadText(settings);
  // A value out of range is reported and the default used.
  std::ofstream(settings) << "[grid]\nsize=0\n";
  auto design = Start({}, true);
  EXPECT_EQ(design->Command("grid"), "ok 8 on");
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, RecentFilesAreListedLatestFirstAndKept) {
  const fs::path copy = Dir / "copy.vkform";
  {
    auto design = Start({kRulersForm.string()});
    // As a user's run keeps them (a test run keeps its own apart).
    EXPECT_EQ(design->Command("recent keep"), "ok");
    EXPECT_EQ(design->Command("open " + kRulersForm.string()), "ok 3 controls");
    EXPECT_EQ(design->Command("save " + copy.string()), "ok");
    EXPECT_EQ(design->Command("open " + kRulersForm.string()), "ok 3 controls");
    EXPECT_EQ(design->Command("recent"),
              "ok " + kRulersForm.lexically_normal().string() + " " + copy.string());
    EXPECT_EQ(design->Finish(), 0);
  }
  auto design = Start();
  EXPECT_EQ(design->Command("recent"),
            "ok " + kRulersForm.lexically_normal().string() + " " + copy.string());
  EXPECT_EQ(design->Finish(), 0);
}

// Every kind of step, undone and done again, leaves the saved form text
// byte for byte as it was on each side of the step.
TEST_F(DesignTest, UndoAndRedoOfEveryStepGiveTheFormTextBack) {
  auto design = Start({kRulersForm.string()});
  const TStep steps[] = {
      {{"place THRuler 30 200"}, "Place HRuler1"},
      {{"select ValueRuler", "move 60 20"}, "Move ValueRuler"},
      {{"resize 300 40"}, "Resize ValueRuler"},
      {{"nudge 1 0"}, "Move ValueRuler"},
      {{"nudge 0 8 resize"}, "Resize ValueRuler"},
      // A setter that rewrites other properties: all of them come back.
      {{"set LengthUnits luActualMM"}, "Change LengthUnits of ValueRuler"},
      {{"set XMax 7.25"}, "Change XMax of ValueRuler"},
      {{"edit Font \"Liberation Serif 12\""}, "Change Font of ValueRuler"},
      {{"set Color clYellow"}, "Change Color of ValueRuler"},
      {{"select InchRuler", "delete"}, "Delete InchRuler"},
  };
  ExpectEachStepUndoneAndDoneAgain(*design, steps);
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, TheModifiedMarkFollowsUndoAndRedo) {
  auto design = Start({kRulersForm.string()});
  EXPECT_EQ(design->Command("undo"), "error: there is nothing to undo");
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("set XMax 9"), "ok 9");
  EXPECT_EQ(design->Command("set XMax 10"), "ok 10");
  EXPECT_EQ(design->Command("modified"), "ok true");
  EXPECT_EQ(design->Command("undo"), "ok Change XMax of ValueRuler");
  EXPECT_EQ(design->Command("get XMax"), "ok 9");
  EXPECT_EQ(design->Command("title"), "ok *rulers.vkform - vkdesign");
  EXPECT_EQ(design->Command("undo"), "ok Change XMax of ValueRuler");
  EXPECT_EQ(design->Command("modified"), "ok false");
  EXPECT_EQ(design->Command("title"), "ok rulers.vkform - vkdesign");
  // The selection stays on the ruler of the same name.
  EXPECT_EQ(design->Command("get XMax"), "ok 2.5");
  EXPECT_EQ(design->Command("redo"), "ok Change XMax of ValueRuler");
  EXPECT_EQ(design->Command("modified"), "ok true");
  // A new step drops what was undone.
  EXPECT_EQ(design->Command("set Decimals 2"), "ok 2");
  EXPECT_EQ(design->Command("redo"), "error: there is nothing to redo");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test

namespace design_test {
namespace {

TEST_F(DesignInputTest, ClicksKeysAndDragsEditTheFormAndCtrlZTakesEachBack) {
  auto design = Start({kRulersForm.string()}, true);
  const auto [ox, oy] = Origin(*design);
  auto at = [&](int x, int y) {
    return "mousemove --sync " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  };
  // Place with clicks: the palette button, then the form (snapped to the grid of 8).
  int bx = 0, by = 0;
  ASSERT_EQ(std::sscanf(design->Command("button TVRuler").c_str(), "ok %d %d", &bx, &by), 2);
  XDo("mousemove --sync " + std::to_string(bx) + " " + std::to_string(by) + " click 1");
  XDo(at(203, 99) + " click 1");
  EXPECT_EQ(Await(*design, "bounds", "ok 200 96 33 200"), "ok 200 96 33 200");
  EXPECT_EQ(design->Command("status"), "ok Place VRuler1");
  XDo("key ctrl+z");
  EXPECT_EQ(Await(*design, "bounds", "error: no ruler is selected"), "error: no ruler is selected");

  // Each line: the events, then the ruler's bounds once they have arrived.
  const std::pair<std::string, std::string> steps[] = {
      // Arrow keys after clicking a ruler move it, not the inspector's fields.
      {at(300, 25) + " click 1", "40 8 580 33"},
      {"key Right Right Down", "42 9 580 33"},
      {"key shift+Right", "50 9 580 33"},
      {"key ctrl+Down", "50 9 580 34"},
      {"key ctrl+z", "50 9 580 33"},
      // A drag snaps the ruler's corner to the grid; with Alt held it does not.
      {at(300, 25) + " mousedown 1 " + at(305, 27) + " " + at(313, 30) + " mouseup 1",
       "64 16 580 33"},
      {"keydown alt " + at(300, 25) + " mousedown 1 " + at(303, 27) + " mouseup 1 keyup alt",
       "67 18 580 33"},
      {"key ctrl+z", "64 16 580 33"},
      {"key ctrl+z", "50 9 580 33"},
      // Ctrl+Y and Ctrl+Shift+Z do it again.
      {"key ctrl+y", "64 16 580 33"},
      {"key ctrl+shift+z", "67 18 580 33"},
      // Copy and paste: the copy is selected, beside the original.
      {"key ctrl+c ctrl+v", "75 26 580 33"},
  };
  for (const auto& [events, bounds] : steps) {
    XDo(events);
    EXPECT_EQ(Await(*design, "bounds", "ok " + bounds), "ok " + bounds) << events;
  }
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test

namespace design_test {
namespace {

TEST_F(DesignTest, CopyAndPasteGoThroughTheClipboardAsFormText) {
  auto design = Start({kRulersForm.string()});
  auto text = [&, saves = 0]() mutable {
    const fs::path file = Dir / ("paste" + std::to_string(++saves) + ".vkform");
    EXPECT_EQ(design->Command("save " + file.string()), "ok");
    return ReadText(file);
  };
  const std::string original = text();
  EXPECT_EQ(design->Command("select InchRuler"), "ok");
  EXPECT_EQ(design->Command("copy"), "ok");
  // A fresh name, and offset from the original and from the paste before.
  EXPECT_EQ(design->Command("paste"), "ok HRuler1");
  EXPECT_EQ(design->Command("bounds"), "ok 48 56 580 33");
  EXPECT_EQ(design->Command("get Color"), "ok clNavy");
  EXPECT_EQ(design->Command("paste"), "ok HRuler2");
  EXPECT_EQ(design->Command("bounds"), "ok 56 64 580 33");
  const std::string twice = text();
  EXPECT_EQ(design->Command("undo"), "ok Paste HRuler2");
  EXPECT_EQ(design->Command("undo"), "ok Paste HRuler1");
  EXPECT_EQ(text(), original);
  EXPECT_EQ(design->Command("redo"), "ok Paste HRuler1");
  EXPECT_EQ(design->Command("redo"), "ok Paste HRuler2");
  EXPECT_EQ(text(), twice);
  // Text that is not a form is refused with its place, and changes nothing.
  for (const char* damaged : {"object X: TForm Width = 5", "hello", ""}) {
    EXPECT_EQ(design->Command(std::string("clipboard \"") + damaged + "\""), "ok");
    const std::string answer = design->Command("paste");
    EXPECT_TRUE(std::regex_search(answer, std::regex("^error: .*:\\d+:\\d+: "))) << answer;
    EXPECT_EQ(text(), twice);
  }
  // Cut is a step of its own; what it took pastes back.
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("cut"), "ok");
  EXPECT_EQ(design->Command("history"), "ok undo=\"Delete ValueRuler\" redo=\"\"");
  EXPECT_EQ(design->Command("paste"), "ok HRuler3");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
