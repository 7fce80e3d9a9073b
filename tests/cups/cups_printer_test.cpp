// The CUPS printer against a real scheduler of the test's own: what each queue
// takes, jobs that arrive with their attributes and a true-scale page, jobs
// abandoned, and the errors of queues and schedulers that refuse.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "PrivateScheduler.h"
#include "support/PdfCatalog.h"
#include "support/PngPixels.h"
#include "support/ProcessRun.h"
#include "vcl/Printer.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CupsPrinter.h"
#include "vkrulers/VkRulers.h"

namespace {

namespace fs = std::filesystem;
using cupstest::kCoarseQueue;
using cupstest::kLabQueue;
using cupstest::kRawQueue;
using cupstest::kStoppedQueue;
using cupstest::TPrivateScheduler;
using vcl::cups::TCupsPrinter;
using vcl::cups::TCupsPrinterSettings;
using vcl::cups::TMedia;
using vcl::cups::TResolution;

// PPD points as the scheduler gives them, in hundredths of a millimetre.
int Hundredths(int points) {
  // The product is taken in double before the division and rounded to nearest, so 18 points give
  // exactly 635, which is 6.35 mm.
  return static_cast<int>(std::lround(points * 2540.0 / 72.0));
}

// Every test gets a scheduler of its own, started in SetUp and destroyed with the fixture, so job
// counts start from nothing and a test may stop the scheduler or change its queues without
// touching the next test.
class CupsPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps gtest from running the test body, which is why the
    // tests use `scheduler` without checking it for null.
    if (TPrivateScheduler::Cupsd().empty()) {
      GTEST_SKIP() << "cupsd is missing (Debian package cups-daemon): the CUPS printer is not "
                      "tested against a scheduler";
    }
    std::string error;
    scheduler = TPrivateScheduler::Start(error);
    ASSERT_TRUE(scheduler) << error;
  }

  // The first page of `pdf` rasterised at `dpi` across and down, cut to the
  // rectangle from (x, y), `width` by `height` pixels.
  testsupport::TPixels Rasterise(const fs::path& pdf, TResolution dpi, int x, int y, int width,
                                 int height) {
    // The base name is fixed, so a second call in the same test overwrites the first picture; the
    // pixels are read into memory before the function returns.
    const fs::path base = scheduler->Root() / "page";
    // The crop is given in pixels at the requested resolution, not in points. With -singlefile
    // pdftoppm adds no page number to the name, so the result is found at the base name plus
    // ".png".
    const testsupport::TProcessResult r = testsupport::RunProcess(
        "pdftoppm",
        {"-rx", std::to_string(dpi.X), "-ry", std::to_string(dpi.Y), "-png", "-gray", "-singlefile",
         "-x", std::to_string(x), "-y", std::to_string(y), "-W", std::to_string(width), "-H",
         std::to_string(height), pdf.string(), base.string()});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. After a failure callers get an empty picture, so they check its
    // width before reading pixels.
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::optional<testsupport::TPixels> pixels = testsupport::ReadPng(base.string() + ".png");
    EXPECT_TRUE(pixels);
    return pixels ? *pixels : testsupport::TPixels{};
  }

  // As a member of the base class it is destroyed after the members of PrintedRuler, so an
  // installed printer goes before the scheduler it talks to.
  std::unique_ptr<TPrivateScheduler> scheduler;
};

bool Dark(const testsupport::TPixels& p, int x, int y) {
  // One channel is enough because Rasterise asks for a gray picture. Values up to 127 count as
  // dark, 128 and above as paper.
  return (p.At(x, y) & 0xFF) < 128;
}

TEST_F(CupsPrinter, CapabilitiesAreWhatThePpdDeclares) {
  const vcl::cups::TDestinationInfo info = vcl::cups::FindDestination(kLabQueue);
  ASSERT_EQ(info.Media.size(), std::size(cupstest::kPpdMedia));
  for (std::size_t i = 0; i < info.Media.size(); ++i) {
    const cupstest::TPpdMedia& ppd = cupstest::kPpdMedia[i];
    const TMedia& m = info.Media[i];
    SCOPED_TRACE(ppd.PpdName);
    EXPECT_EQ(m.Name, ppd.PwgName);
    EXPECT_EQ(m.Width, Hundredths(ppd.Width));
    EXPECT_EQ(m.Length, Hundredths(ppd.Length));
    EXPECT_EQ(m.Left, Hundredths(ppd.Left));
    EXPECT_EQ(m.Right, Hundredths(ppd.Width - ppd.Right));
    EXPECT_EQ(m.Top, Hundredths(ppd.Length - ppd.Top));
    EXPECT_EQ(m.Bottom, Hundredths(ppd.Bottom));
  }
  EXPECT_EQ(info.DefaultMedia.Name, cupstest::kPpdMedia[0].PwgName);
  ASSERT_EQ(info.Resolutions.size(), std::size(cupstest::kPpdResolutions));
  for (std::size_t i = 0; i < info.Resolutions.size(); ++i) {
    EXPECT_EQ(info.Resolutions[i],
              (TResolution{cupstest::kPpdResolutions[i].X, cupstest::kPpdResolutions[i].Y}));
  }
  EXPECT_EQ(info.DefaultResolution, (TResolution{300, 300}));
  EXPECT_TRUE(info.TakesPdf());
  EXPECT_EQ(info.MaxCopies, 9999);

  // The default destination, and the list of all of them.
  EXPECT_EQ(vcl::cups::FindDestination().Name, kLabQueue);
  const std::vector<vcl::cups::TDestinationInfo> all = vcl::cups::Destinations();
  ASSERT_EQ(all.size(), TPrivateScheduler::Queues().size());
  for (const vcl::cups::TDestinationInfo& d : all) {
    EXPECT_EQ(d.IsDefault, d.Name == kLabQueue) << d.Name;
    EXPECT_EQ(d.State, d.Name == kStoppedQueue ? "stopped" : "idle") << d.Name;
    EXPECT_TRUE(d.Accepting) << d.Name;
  }

  // The printable area in pixels and millimetres, the canvas's resolution.
  struct TCase {
    std::string Media;
    std::optional<TResolution> Dpi;
    vcl::TPrinterCaps Caps;  // HorzRes, VertRes, HorzSize, VertSize, LogPixelsX, LogPixelsY
  };
  const TCase cases[] = {
      // A4 at its defaults: 197.20 x 277.99 mm inside the margins.
      {"", std::nullopt, {2329, 3283, 197, 278, 300, 300}},
      // Letter: 196.85 x 254.00 mm.
      {"letter", TResolution{600, 600}, {4650, 6000, 197, 254, 600, 600}},
      {"iso_a4_210x297mm", TResolution{600, 300}, {4658, 3283, 197, 278, 600, 300}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Media);
    const TCupsPrinter printer({.Destination = kLabQueue, .Media = c.Media, .Resolution = c.Dpi});
    const vcl::TPrinterCaps caps = printer.Caps();
    EXPECT_EQ(caps.HorzRes, c.Caps.HorzRes);
    EXPECT_EQ(caps.VertRes, c.Caps.VertRes);
    EXPECT_EQ(caps.HorzSize, c.Caps.HorzSize);
    EXPECT_EQ(caps.VertSize, c.Caps.VertSize);
    EXPECT_EQ(caps.LogPixelsX, c.Caps.LogPixelsX);
    EXPECT_EQ(caps.LogPixelsY, c.Caps.LogPixelsY);
  }
}

TEST_F(CupsPrinter, SettingsTheQueueDoesNotTakeAreRefusedWithWhatItTakes) {
  struct TCase {
    TCupsPrinterSettings Settings;
    std::string Lists;
  };
  const TCase cases[] = {
      {{.Destination = kLabQueue, .Media = "legal"}, "iso_a4_210x297mm, na_letter_8.5x11in"},
      {{.Destination = kLabQueue, .Resolution = TResolution{1200, 1200}},
       "300 dpi, 600 dpi, 600 x 300 dpi"},
      {{.Destination = kLabQueue, .Copies = 0}, "from 1 to 9999 copies"},
      {{.Destination = kLabQueue, .Copies = 10000}, "from 1 to 9999 copies"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lists);
    try {
      // The refusal is expected from the constructor, before there is any document. An exception
      // of another type is not caught here and fails the test.
      TCupsPrinter printer(c.Settings);
      ADD_FAILURE() << "accepted";
    } catch (const vcl::cups::EUnsupportedSetting& e) {
      EXPECT_NE(std::string(e.what()).find(c.Lists), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(kLabQueue), std::string::npos) << e.what();
    }
  }
  // Counts all jobs, not just active ones, so a job created and then cancelled would be noticed
  // too.
  EXPECT_EQ(scheduler->AllJobs(), 0);
}

// A white inch ruler, 400 by 33 pixels on a screen 1920 pixels wide.
class PrintedRuler : public CupsPrinter {
 protected:
  // gtest constructs the fixture before it calls SetUp, so no scheduler runs yet and nothing here
  // may need one. The white background leaves the ruler's marks as the dark pixels that the test
  // looks for.
  PrintedRuler() {
    form.SetWidth(400);
    form.SetHeight(33);
    ruler = new vkrulers::THRuler(&form);  // owned by the form
    ruler->SetWidth(400);
    ruler->SetColor(vcl::clWhite);
    ruler->SetLengthUnits(vkrulers::luActualInches);
  }
  // Installs a CUPS printer as the application's printer.
  TCupsPrinter& Use(const TCupsPrinterSettings& settings) {
    auto backend = std::make_unique<TCupsPrinter>(settings);
    // Taken before the move empties `backend`. The object itself stays where it is, so the
    // reference holds as long as the installed printer lives.
    TCupsPrinter& cups = *backend;
    // A second call ends the earlier scope before the new one is built, so a reference from an
    // earlier call must not be used again. If the TCupsPrinter constructor throws, this line is
    // not reached and the earlier scope stays.
    scope.emplace(std::make_unique<vcl::TPrinter>(std::move(backend)));
    return cups;
  }

  vcl::TForm form;
  vkrulers::THRuler* ruler;
  std::optional<vcl::TPrinterScope> scope;
};

TEST_F(PrintedRuler, ArrivesAsOneJobAtTrueScaleInsideTheMargins) {
  TCupsPrinter& cups = Use({.Destination = kLabQueue,
                            .Media = "letter",
                            .Resolution = TResolution{600, 600},
                            .Copies = 2,
                            .JobName = "Inch ruler"});
  ruler->Print(1.0, 0.5, true, true);
  const int id = cups.JobId();
  ASSERT_GT(id, 0);
  EXPECT_EQ(scheduler->AllJobs(), 1);

  std::map<std::string, std::string> job = scheduler->FinishedJob(id);
  EXPECT_EQ(job["job-state"], "completed")
      << testsupport::ReadFile(scheduler->Root() / "log/error_log");
  EXPECT_EQ(job["job-name"], "Inch ruler");
  EXPECT_EQ(job["print-scaling"], "none");
  EXPECT_EQ(job["media"], "na_letter_8.5x11in");
  EXPECT_EQ(job["copies"], "2");
  EXPECT_EQ(job["sides"], "one-sided");
  EXPECT_EQ(job["printer-resolution"], "600dpi");

  const fs::path pdf = scheduler->Received(kLabQueue, id);
  ASSERT_TRUE(fs::exists(pdf));
  const testsupport::TProcessResult info = testsupport::RunProcess("pdfinfo", {pdf.string()});
  EXPECT_TRUE(std::regex_search(info.Out, std::regex("Page size: +612 x 792 pts"))) << info.Out;
  EXPECT_TRUE(std::regex_search(info.Out, std::regex("Pages: +1\n"))) << info.Out;
  EXPECT_NE(testsupport::PdfCatalog(pdf).find("/ViewerPreferences << /PrintScaling /None >>"),
            std::string::npos);

  // Letter's margins are half an inch on the left and 0.75 inch at the top,
  // 300 and 450 pixels at 600 dpi; the offsets add 600 and 300 pixels.
  const int left = 300 + 600, top = 450 + 300;
  const testsupport::TPixels page = Rasterise(pdf, {600, 600}, left - 50, top - 20, 1100, 60);
  ASSERT_GT(page.Width, 0);
  std::vector<int> ticks;
  for (int x = 0; x < page.Width; ++x) {
    if (Dark(page, x, 22)) ticks.push_back(x + left - 50);
  }
  EXPECT_FALSE(Dark(page, 10, 22)) << "nothing left of the ruler";
  EXPECT_FALSE(Dark(page, 60, 19)) << "nothing above it";
  // The ruler is 400 × 4650 / 1920 = 968.75 pixels long; its background's
  // edge ends it, and eight ticks to the inch give 13 ticks before it.
  ASSERT_EQ(ticks.size(), 14u) << testing::PrintToString(ticks);
  EXPECT_EQ(ticks.back(), left + 968);
  ticks.pop_back();
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    const double mm = ticks[k] * 25.4 / 600;
    // 12.7 mm of margin and 25.4 mm of offset, then a tick every eighth of an inch.
    EXPECT_NEAR(mm, 38.1 + static_cast<double>(k) * 25.4 / 8, 25.4 / 600 / 2) << "tick " << k;
  }
}

TEST_F(PrintedRuler, AbortLeavesNoJob) {
  TCupsPrinter& cups = Use({.Destination = kLabQueue});
  ruler->Print(0, 0, true, false);
  EXPECT_TRUE(cups.JobOpen());
  EXPECT_EQ(scheduler->AllJobs(), 0) << "the job is made when the document is whole";
  vcl::Printer().Abort();
  EXPECT_FALSE(cups.JobOpen());
  EXPECT_EQ(scheduler->AllJobs(), 0);

  // The printer takes the next job.
  ruler->Print(0, 0, true, true);
  EXPECT_EQ(scheduler->FinishedJob(cups.JobId())["job-state"], "completed");
}

TEST_F(PrintedRuler, RefusalsGiveTheSchedulersWordsAndLeaveNoJob) {
  struct TCase {
    std::string What;
    std::function<void()> Before;
    std::string Destination;
    std::vector<std::string> Says;
  };
  // The cases share one scheduler and their changes stay in force, so the order matters: the lab
  // queue rejects jobs from the third case on, and stopping the scheduler must come last.
  const TCase cases[] = {
      {"unknown destination", [] {}, "no-such-queue", {"no-such-queue"}},
      {"stopped queue", [] {}, kStoppedQueue, {kStoppedQueue, "stopped", "cupsenable"}},
      {"queue not accepting jobs",
       [&] {
         // A failed ASSERT inside the lambda leaves only the lambda; the case then goes on and
         // reports its own failure.
         ASSERT_TRUE(scheduler->Run("cupsreject", {"-r", "out of paper", kLabQueue}));
       },
       kLabQueue,
       {kLabQueue, "not accepting jobs"}},
      {"no scheduler", [&] { scheduler->Stop(); }, kLabQueue, {kLabQueue}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Before();
    try {
      // Use and Print stand in the same try block, so the refusal may come when the printer is
      // built or when printing begins.
      Use({.Destination = c.Destination});
      ruler->Print(0, 0, true, true);
      ADD_FAILURE() << "printed";
    } catch (const vcl::EPrinter& e) {
      for (const std::string& words : c.Says)
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
    // Once the scheduler is stopped there is nobody left to ask for a count.
    if (c.What != "no scheduler") {
      EXPECT_EQ(scheduler->AllJobs(), 0);
    }
    EXPECT_FALSE(vcl::Printer().Printing());
  }
}

}  // namespace

namespace {

// `vkruler printers` and `vkruler print --printer` against the scheduler.
using Command = CupsPrinter;

testsupport::TProcessResult Vkruler(const std::vector<std::string>& args) {
  return testsupport::RunProcess(VKRULER_EXE, args);
}

TEST_F(Command, PrintersListsTheDestinations) {
  const testsupport::TProcessResult table = Vkruler({"printers"});
  ASSERT_EQ(table.Status, 0) << table.Err;
  EXPECT_TRUE(std::regex_search(table.Out,
                                std::regex("vk-lab \\*  +idle +yes +iso_a4_210x297mm +300\\*,600,"
                                           "600x300 dpi +6.35/6.35/6.35/12.70\\n")))
      << table.Out;
  EXPECT_TRUE(std::regex_search(table.Out, std::regex("vk-stopped +stopped +yes "))) << table.Out;

  const testsupport::TProcessResult json = Vkruler({"printers", "--json"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json list = nlohmann::json::parse(json.Out);
  ASSERT_EQ(list.size(), TPrivateScheduler::Queues().size());
  const nlohmann::json& lab = list[0]["name"] == kLabQueue ? list[0] : list[1];
  EXPECT_EQ(lab["default"], true);
  EXPECT_EQ(lab["media"][1]["name"], "na_letter_8.5x11in");
  EXPECT_EQ(lab["media"][1]["margins_mm"]["top"], 19.05);
  EXPECT_EQ(lab["resolutions"][2]["x"], 600);
  EXPECT_EQ(lab["resolutions"][2]["y"], 300);
  EXPECT_EQ(lab["media_any"], false);
}

TEST_F(Command, PrintSendsATrueScaleRulerAsOneJob) {
  // A millimetre ruler 100 mm long, at the corner of A4's margins.
  const std::vector<std::string> args{
      "print", "--new",         "THRuler", "--set",     "LengthUnits=luActualMM",
      "--set", "Color=clWhite", "--set",   "Left=0",    "--set",
      "Top=0", "--length",      "100mm",   "--printer", "--dpi",
      "600",   "--copies",      "3"};
  // `--printer` is followed by another option instead of a name, so the job goes to the default
  // destination, which the message must name as vk-lab.
  const testsupport::TProcessResult r = Vkruler(args);
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::smatch m;
  // The message may come on either stream. The joined text needs a variable of its own because the
  // match `m` points into it.
  const std::string said = r.Out + r.Err;
  ASSERT_TRUE(std::regex_search(said, m, std::regex("sent job ([0-9]+) to vk-lab \\(3 copies\\)")))
      << r.Err;
  const int id = std::stoi(m[1]);
  EXPECT_EQ(scheduler->AllJobs(), 1);
  std::map<std::string, std::string> job = scheduler->FinishedJob(id);
  EXPECT_EQ(job["job-state"], "completed");
  EXPECT_EQ(job["job-name"], "THRuler") << "a ruler without a name, by its class";
  EXPECT_EQ(job["print-scaling"], "none");
  EXPECT_EQ(job["media"], "iso_a4_210x297mm");
  EXPECT_EQ(job["copies"], "3");

  // A4's margins are 6.35 mm on the left and at the top: 150 pixels at 600 dpi.
  const testsupport::TPixels page =
      Rasterise(scheduler->Received(kLabQueue, id), {600, 600}, 100, 150, 2500, 10);
  ASSERT_GT(page.Width, 0);
  std::vector<int> ticks;
  for (int x = 0; x < page.Width; ++x) {
    if (Dark(page, x, 3)) ticks.push_back(x + 100);
  }
  // 100 mm at 5 mm a tick is 20 intervals and so 21 ticks; more dark columns may follow, such as
  // the ruler's edge.
  ASSERT_GE(ticks.size(), 21u) << testing::PrintToString(ticks);
  EXPECT_EQ(ticks.front(), 150);
  // A tick every 5 mm, each the whole pixels nearest 5 mm: 118 at 600 dpi.
  for (std::size_t k = 1; k <= 20; ++k) {
    EXPECT_EQ(ticks[k] - ticks[k - 1], 118) << k;
    // 118 pixels are 4.9953 mm, so the error grows with each tick and the tolerance grows with it.
    // At the twentieth tick 2360 pixels are 99.91 mm, 0.09 short where 0.22 is allowed.
    EXPECT_NEAR((ticks[k] - ticks[0]) * 25.4 / 600, 5.0 * static_cast<double>(k),
                0.011 * static_cast<double>(k))
        << k;
  }
}

TEST_F(Command, PrintGivesEachRefusalItsStatusAndSendsNothing) {
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Says;
  };
  const TCase cases[] = {
      {{"--printer", "vk-lab", "--media", "legal"}, 2, "it takes iso_a4_210x297mm, na_letter"},
      {{"--printer", "--dpi", "1200"}, 2, "it prints at 300 dpi, 600 dpi, 600 x 300 dpi"},
      {{"--printer", "--copies", "0"}, 2, "vk-lab takes from 1 to 9999 copies, not 0"},
      {{"--printer", "-o", "a.pdf"}, 2, "excludes"},
      {{"--media", "a4", "-o", "a.pdf"}, 2, "--media requires --printer"},
      {{"--printer", "no-such-queue"}, 1, "cannot print to no-such-queue"},
      {{"--printer", kStoppedQueue}, 1, "the printer is stopped"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"print", "--new", "THRuler"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const testsupport::TProcessResult r = Vkruler(args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
  EXPECT_EQ(scheduler->AllJobs(), 0);

  // A list that cannot be written is a failure, said as such.
  const testsupport::TProcessResult full =
      testsupport::RunProcess("sh", {"-c", "exec \"$0\" printers >/dev/full", VKRULER_EXE});
  EXPECT_EQ(full.Status, 1);
  EXPECT_NE(full.Err.find("vkruler printers: cannot write the list to standard output: No space"),
            std::string::npos)
      << full.Err;

  // The scheduler gone: each command says which one it cannot reach.
  scheduler->Stop();
  const std::string unreachable =
      "the scheduler at CUPS_SERVER=" + scheduler->Server() + " cannot be reached";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"print", "--new", "THRuler", "--printer"},
        std::vector<std::string>{"print", "--new", "THRuler", "--printer", kLabQueue},
        std::vector<std::string>{"printers"}}) {
    const testsupport::TProcessResult r = Vkruler(args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find("vkruler " + args[0] + ": cannot"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(unreachable), std::string::npos) << r.Err;
  }
}

}  // namespace

namespace {

using Command = CupsPrinter;

// vkruler with `env` (NAME=VALUE, an empty value unsets) added to the test's.
testsupport::TProcessResult VkrulerWith(const std::vector<std::string>& env,
                                        const std::vector<std::string>& args) {
  std::vector<std::string> command;
  for (const std::string& e : env) {
    if (e.back() == '=') {
      command.insert(command.end(), {"-u", e.substr(0, e.size() - 1)});
    } else {
      command.push_back(e);
    }
  }
  command.push_back(VKRULER_EXE);
  command.insert(command.end(), args.begin(), args.end());
  return testsupport::RunProcess("env", command);
}

// The job number in what print said, or 0.
int SentJob(const testsupport::TProcessResult& r) {
  std::smatch m;
  const std::string said = r.Out + r.Err;
  return std::regex_search(said, m, std::regex("sent job ([0-9]+) to ")) ? std::stoi(m[1]) : 0;
}

// pdfinfo's page size in points.
std::pair<double, double> PageSize(const fs::path& pdf) {
  const testsupport::TProcessResult info = testsupport::RunProcess("pdfinfo", {pdf.string()});
  std::smatch m;
  if (!std::regex_search(info.Out, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
    return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

TEST_F(Command, ARawQueueTakesAnyKnownMediaTheSystemsPaperByDefault) {
  const fs::path conf = scheduler->Root() / "papersize";
  testsupport::WriteFile(conf, "# this machine's paper\n  letter\n");
  struct TCase {
    std::vector<std::string> Env;
    std::vector<std::string> Args;
    std::string Media, Source;
    double WidthMM, LengthMM;
  };
  const TCase cases[] = {
      {{"PAPERSIZE=a5"}, {}, "iso_a5_148x210mm", "PAPERSIZE", 148, 210},
      {{"PAPERSIZE=", "PAPERCONF=" + conf.string()},
       {},
       "na_letter_8.5x11in",
       conf.string(),
       215.9,
       279.4},
      {{"PAPERSIZE=", "PAPERCONF=/nonexistent", "LC_ALL=C"},
       {},
       "iso_a4_210x297mm",
       "A4, the default",
       210,
       297},
      {{"PAPERSIZE=a5"}, {"--media", "Letter"}, "na_letter_8.5x11in", "", 215.9, 279.4},
      {{"PAPERSIZE=a5"}, {"--media", "iso_a6_105x148mm"}, "iso_a6_105x148mm", "", 105, 148},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Media + " " + testing::PrintToString(c.Env));
    if (!c.Source.empty()) {
      const testsupport::TProcessResult table = VkrulerWith(c.Env, {"printers"});
      EXPECT_EQ(table.Status, 0) << table.Err;
      EXPECT_NE(table.Out.find("any, " + c.Media + " by " + c.Source), std::string::npos)
          << table.Out;
    }
    std::vector<std::string> args{"print", "--new", "THRuler", "--printer", kRawQueue};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const testsupport::TProcessResult r = VkrulerWith(c.Env, args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const int id = SentJob(r);
    ASSERT_GT(id, 0) << r.Out;
    std::map<std::string, std::string> job = scheduler->FinishedJob(id);
    EXPECT_EQ(job["job-state"], "completed");
    EXPECT_EQ(job["media"], c.Media);
    const auto [width, length] = PageSize(scheduler->Received(kRawQueue, id));
    EXPECT_NEAR(width, c.WidthMM * 72 / 25.4, 0.01);
    EXPECT_NEAR(length, c.LengthMM * 72 / 25.4, 0.01);
  }

  const testsupport::TProcessResult json = VkrulerWith({"PAPERSIZE=a5"}, {"printers", "--json"});
  const nlohmann::json list = nlohmann::json::parse(json.Out);
  for (const nlohmann::json& d : list) {
    if (d["name"] != kRawQueue) continue;
    EXPECT_EQ(d["media_any"], true);
    EXPECT_EQ(d["media_default"]["name"], "iso_a5_148x210mm");
    EXPECT_EQ(d["media_default_source"], "PAPERSIZE");
  }

  const testsupport::TProcessResult unknown =
      Vkruler({"print", "--new", "THRuler", "--printer", kRawQueue, "--media",
               "a4\n" + std::string(100, 'x')});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Err.find("CUPS knows no \"a4\\x0A" + std::string(37, 'x') + "…\""),
            std::string::npos)
      << unknown.Err;
}

TEST_F(Command, TheResolutionReachesAPpdQueueAsItsOwnOptionToo) {
  struct TCase {
    std::string Dpi, Sent, Said;
  };
  const TCase cases[] = {
      {"300", "300dpi", "300 x 300 dpi"},
      {"600x300", "600x300dpi", "600 x 300 dpi"},
      {"600,300", "600x300dpi", "600 x 300 dpi"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dpi);
    const testsupport::TProcessResult r =
        Vkruler({"print", "--new", "THRuler", "--printer", kLabQueue, "--dpi", c.Dpi});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("at " + c.Said), std::string::npos) << r.Out;
    std::map<std::string, std::string> job = scheduler->FinishedJob(SentJob(r));
    EXPECT_EQ(job["Resolution"], c.Sent);
    EXPECT_EQ(job["printer-resolution"], c.Sent);
  }
}

// The coarse queue prints at 150 dpi unless told otherwise, where a
// millimetre scale of Round(150 / 5.08) = 30 pixels per 5 mm runs 1.60 % long.
TEST_F(Command, MillimetreRulersGoToTheTruestResolutionAndAnErrorIsSaid) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Said;
    bool Warned;
  };
  const TCase cases[] = {
      {{"--set", "LengthUnits=luActualMM"},
       "at 300 x 300 dpi (of its resolutions, the one its millimetre scales are truest at)",
       false},
      {{"--set", "LengthUnits=luActualMM", "--dpi", "150"}, "at 150 x 150 dpi", true},
      {{"--set", "LengthUnits=luActualInches"}, "at 150 x 150 dpi", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    std::vector<std::string> args{"print", "--new",     "THRuler",   "--length",
                                  "180mm", "--printer", kCoarseQueue};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const testsupport::TProcessResult r = Vkruler(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find(c.Said), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("millimetre scale runs") != std::string::npos, c.Warned) << r.Out;
    if (c.Warned) {
      EXPECT_NE(r.Out.find("at 150 dpi the millimetre scale runs 1.60 % long"), std::string::npos)
          << r.Out;
    }
    std::map<std::string, std::string> job = scheduler->FinishedJob(SentJob(r));
    EXPECT_EQ(job["job-state"], "completed");
  }

  const nlohmann::json list = nlohmann::json::parse(Vkruler({"printers", "--json"}).Out);
  for (const nlohmann::json& d : list) {
    if (d["name"] != kCoarseQueue) continue;
    ASSERT_EQ(d["resolutions"].size(), 2u);
    EXPECT_EQ(d["resolutions"][0]["mm_error_percent"]["x"], 1.6);
    EXPECT_EQ(d["resolutions"][1]["mm_error_percent"]["y"], -0.093);
  }
}

TEST_F(Command, EmptyAndOverlongValuesAreRefusedAndShownShort) {
  const std::string longName = std::string(10000, 'q') + "\nx";
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Says;
  };
  const TCase cases[] = {
      {{"--printer", ""}, 2, "--printer \"\": an empty name names no destination"},
      {{"--printer="}, 2, "--printer=: an empty name names no destination"},
      {{"--printer", "--media", ""}, 2, "--media \"\": an empty name names no media"},
      {{"--printer", "--copies", "10000"}, 2, "vk-lab takes from 1 to 9999 copies, not 10000"},
      {{"--printer", "--copies", "many"}, 2, "--copies \"many\": expected a whole number"},
      {{"--printer", longName}, 1, "cannot print to \"" + std::string(40, 'q') + "…\""},
      {{"--printer", "--media", longName}, 2, "takes no media \"" + std::string(40, 'q') + "…\""},
      {{"--printer", "--set", "Left=600", "--length", "200mm"},
       2,
       "from the left margin, does not fit on the 197.2 mm of iso_a4_210x297mm inside its "
       "margins (move it with --set Left=PIXELS, choose other --media, or print it over several "
       "pages with --tile)"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"print", "--new", "THRuler"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(c.Says);
    const testsupport::TProcessResult r = Vkruler(args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_LT(r.Err.size(), 400u) << "a long value is shown whole";
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
  EXPECT_EQ(scheduler->AllJobs(), 0);
}

// The processor time process `pid` has used so far, in seconds (0 once it has ended).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // After the command's name in parentheses: the state, then the 11th and
  // 12th numbers are the user and system times in clock ticks.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A form that takes seconds to draw, killed while it draws: the job would
// only be made once the document is whole, so there is none.
TEST_F(Command, ASignalWhileDrawingLeavesNoJob) {
  const fs::path form = scheduler->Root() / "big.vkform";
  {
    std::ofstream out(form);
    out << "object Big: TForm\n  Width = 794\n  Height = 1123\n";
    for (int i = 0; i < 9990; ++i) {
      out << "  object R" << i << ": THRuler\n    Top = " << (i * 7) % 1100
          << "\n    Left = " << (i * 13) % 400
          << "\n    Width = 394\n    LengthUnits = luActualMM\n    Font.Size = 20\n  end\n";
    }
    out << "end\n";
  }
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t pid = testsupport::StartQuietly(
        {VKRULER_EXE, "print", form.string(), "--printer", kLabQueue, "--dpi", "600"});
    ASSERT_GT(pid, 0);
    // Signalled once it has worked for 0.8 s of its 2 s or more of drawing,
    // however loaded the machine (a fixed wait on the clock could come
    // before the form is read, or after a fast machine is done).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CpuSeconds(pid) < 0.8 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "the command ended before the signal came, status " << status;
    EXPECT_EQ(scheduler->AllJobs(), 0);
    EXPECT_TRUE(fs::is_empty(scheduler->Root() / "out"));
  }
}

}  // namespace

namespace {

using Calibration = CupsPrinter;

// The longest run of dark pixels along row `y` (or down column `x`) of
// `pixels`: a bar's length.
int LongestRun(const testsupport::TPixels& pixels, bool across, int at) {
  int longest = 0, run = 0;
  const int n = across ? pixels.Width : pixels.Height;
  for (int i = 0; i < n; ++i) {
    run = (across ? Dark(pixels, i, at) : Dark(pixels, at, i)) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The printer of this test prints 0.6 % short across and 0.2 % long down:
// what it is told to print as 100 mm across comes out 99.4 mm. Calibrated
// with what its sheet measured, it draws the bars so that they come out true.
TEST_F(Calibration, AMeasuredSheetCorrectsLaterPrintsOnEachAxis) {
  constexpr double kPrinterX = 0.994, kPrinterY = 1.002;
  const std::vector<std::string> sheet{"calibrate", "--printer", kLabQueue, "--dpi", "300"};
  // The bars as the sheet of job `id` has them at 300 dpi, and as this printer
  // would put them on paper, in device pixels: A and C, 100 mm; B and D, 4 in.
  const auto bars = [&](int id, double printerX, double printerY) {
    // Rows 11 to 14 mm and 25 to 28 mm carry A and B; columns 12 to 15 and 45 to 48 mm C and D,
    // all from the printable area's corner (6.35 mm of margin).
    const fs::path pdf = scheduler->Received(kLabQueue, id);
    const testsupport::TPixels page = Rasterise(pdf, {300, 300}, 0, 0, 2400, 3300);
    const auto px = [](double mm) {
      return static_cast<int>(std::lround((mm + 6.35) * 300 / 25.4));
    };
    return std::vector<double>{
        LongestRun(page, true, px(12.5)) * printerX, LongestRun(page, true, px(26.5)) * printerX,
        LongestRun(page, false, px(13.5)) * printerY, LongestRun(page, false, px(46.5)) * printerY};
  };
  const double mm100 = 100 * 300 / 25.4, in4 = 4 * 300.0;

  testsupport::TProcessResult r = Vkruler(sheet);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("without correction"), std::string::npos) << r.Out;
  std::vector<double> measured = bars(SentJob(r), kPrinterX, kPrinterY);
  ASSERT_EQ(measured.size(), 4u);
  EXPECT_NEAR(measured[0] / kPrinterX, mm100, 1);
  EXPECT_NEAR(measured[1] / kPrinterX, in4, 1);
  EXPECT_NEAR(measured[2] / kPrinterY, mm100, 1);
  EXPECT_NEAR(measured[3] / kPrinterY, in4, 1);

  // What a user with a steel rule reads off that sheet.
  r = Vkruler({"calibrate", "--printer", kLabQueue, "--dpi", "300", "--measured-x", "99.4mm",
               "--measured-y", "4.008in"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("stored for vk-lab at 300 x 300 dpi: prints are drawn 1.0060 times as "
                       "wide and 0.9980 times as tall"),
            std::string::npos)
      << r.Out;
  const nlohmann::json stored = nlohmann::json::parse(
      testsupport::ReadFile(scheduler->Root() / ".config/vkrulers/printer-corrections.json"));
  EXPECT_NEAR(stored["destinations"][kLabQueue]["300x300"]["x"].get<double>(), 1 / 0.994, 1e-9);
  EXPECT_EQ(scheduler->AllJobs(), 1) << "storing prints nothing";

  // The sheet again: each bar comes out true within one device pixel.
  r = Vkruler(sheet);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("corrected by 1.0060 across and 0.9980 down"), std::string::npos) << r.Out;
  measured = bars(SentJob(r), kPrinterX, kPrinterY);
  EXPECT_NEAR(measured[0], mm100, 1);
  EXPECT_NEAR(measured[1], in4, 1);
  EXPECT_NEAR(measured[2], mm100, 1);
  EXPECT_NEAR(measured[3], in4, 1);

  // A print says it is corrected, and --no-correction, another resolution and
  // another destination are not.
  struct TCase {
    std::vector<std::string> Args;
    bool Corrected;
  };
  const TCase cases[] = {
      {{"--printer", kLabQueue, "--dpi", "300"}, true},
      {{"--printer", kLabQueue, "--dpi", "300", "--no-correction"}, false},
      {{"--printer", kLabQueue, "--dpi", "600"}, false},
      {{"--printer", kCoarseQueue, "--dpi", "300"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    std::vector<std::string> args{"print", "--new", "THRuler"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    r = Vkruler(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(
        r.Out.find("corrected for vk-lab by 1.0060 across and 0.9980 down") != std::string::npos,
        c.Corrected)
        << r.Out;
  }

  // A correction file that is not one stops a print rather than print uncorrected.
  testsupport::WriteFile(scheduler->Root() / ".config/vkrulers/printer-corrections.json", "[1,");
  r = Vkruler({"print", "--new", "THRuler", "--printer", kLabQueue});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("printer-corrections.json\" cannot be read: it is not JSON"),
            std::string::npos)
      << r.Err;
}

}  // namespace
