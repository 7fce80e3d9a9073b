// Forms on separate threads at the same time: each thread reads its own forms,
// changes and renders them, and gets the picture one thread alone gets.
#include <string>
#include <thread>
#include <vector>

#include "support.h"
#include "vcl/Dialogs.h"
#include "vcl/FormStream.h"
#include "vcl/PaintContext.h"
#include "vcl/Printer.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

namespace {

using cairotest::ReadFile;

// Both rulers, every scale, labels and a bevel: the paths that measure text
// and draw lines in all their kinds.
std::string RulerForm() {
  vcl::TForm form;
  form.SetWidth(420);
  form.SetHeight(260);
  auto* h = new vkrulers::THRuler(&form);
  h->SetWidth(400);
  h->SetLengthUnits(vkrulers::luActualMM);
  auto* custom = new vkrulers::THRuler(&form);
  custom->SetTop(40);
  custom->SetWidth(400);
  custom->SetXMin(-3.5);
  custom->SetXMax(1e6);
  custom->SetDivisionPlacement(vkrulers::dpHMiddle);
  auto* v = new vkrulers::TVRuler(&form);
  v->SetLeft(10);
  v->SetTop(80);
  v->SetLengthUnits(vkrulers::luActualInches);
  v->SetDivisionPlacement(vkrulers::dpVMiddle);
  auto* scientific = new vkrulers::TVRuler(&form);
  scientific->SetLeft(60);
  scientific->SetTop(80);
  scientific->SetYMax(1e-7);
  scientific->SetAutoLabelFormat(true);
  return vcl::FormToText(form);
}

using Threads = cairotest::TScratch;

// GCC 12 at -O3 reports -Wrestrict inside std::string for a literal joined to
// a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
TEST_F(Threads, FormsOnSeparateThreadsRenderAsOneThreadAloneDoes) {
  vkrulers::RegisterRulerClasses();
  const std::string text = RulerForm();
  const auto render = [&](const std::filesystem::path& path, int variant) {
    std::unique_ptr<vcl::TForm> form = vcl::FormFromText(text, "threads.vkform");
    // Moving a control changes the placement every thread's surface looks at.
    for (int i = 0; i < 3; ++i) form->Controls().front()->SetLeft(variant + i);
    form->Controls().front()->SetLeft(0);
    vcl::cairo::RenderForm(*form, path);
  };
  render(dir / "alone.png", 0);
  const std::string alone = ReadFile(dir / "alone.png");
  ASSERT_FALSE(alone.empty());

  constexpr int kThreads = 6, kRounds = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        render(dir / ("t" + std::to_string(t) + "-" + std::to_string(round) + ".png"), t);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string name = "t" + std::to_string(t) + "-" + std::to_string(round) + ".png";
      EXPECT_EQ(ReadFile(dir / name), alone) << name;
    }
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The pixels of a form's image surface.
std::string Pixels(const vcl::cairo::TCairoSurface& surface) {
  cairo_surface_t* image = surface.Handle();
  cairo_surface_flush(image);
  const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(image));
  return std::string(data, static_cast<std::size_t>(cairo_image_surface_get_stride(image)) *
                               static_cast<std::size_t>(cairo_image_surface_get_height(image)));
}

// A host of its own on this thread, as a widget is: a millimetre ruler on a
// form drawn on an image, repainted for the monitor it is told, and printed on
// a printer of its own.
struct TMonitorHost {
  TMonitorHost() {
    form.SetWidth(300);
    form.SetHeight(40);
    ruler = new vkrulers::THRuler(&form);
    ruler->SetWidth(300);
    ruler->SetLengthUnits(vkrulers::luActualMM);
    form.SetSurface(surface);
  }
  // Repaints for `monitor` and returns the picture.
  std::string Repaint(const vcl::TScreen& monitor) {
    form.SetPaintContext(vcl::TPaintContext(monitor, &printer));
    surface->Fill(vcl::clWhite);
    ruler->Paint();
    return Pixels(*surface);
  }
  // Prints for `monitor` and returns what the printer recorded.
  std::vector<vcl::recording::TRecord> Print(const vcl::TScreen& monitor) {
    form.SetPaintContext(vcl::TPaintContext(monitor, &printer));
    paper.Clear();
    ruler->Print(0.5, 0.25, true, true);
    return paper.Records;
  }

  vcl::recording::TRecordLog paper;
  vcl::TPrinter printer{std::make_unique<vcl::recording::TRecordingPrinter>(&paper)};
  vcl::TForm form;
  vkrulers::THRuler* ruler = nullptr;
  std::shared_ptr<vcl::cairo::TCairoSurface> surface =
      std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, 300, 40);
};

// "NAME<index>-<round>.png", written with appends: a literal joined to a
// string trips GCC 12's -Wrestrict false positive at -O3.
std::string PictureName(const char* name, std::size_t index, int round) {
  std::string text = name;
  text += std::to_string(index);
  text += '-';
  text += std::to_string(round);
  text += ".png";
  return text;
}

// Each form paints with the screen of its own paint context, however many
// threads paint at once: workers render forms for screens of their own while
// this thread repaints and prints a ruler for two other monitors in turn, and
// every picture and every printed page is the one a thread alone gets.
TEST_F(Threads, EachFormPaintsWithItsOwnScreenWhileOtherThreadsPaintWithOthers) {
  vkrulers::RegisterRulerClasses();
  const std::string text = RulerForm();
  const vcl::TScreen screens[] = {{1280, 1024, 72}, {2560, 1440, 144}, {3840, 2160, 200}};
  const vcl::TScreen monitors[] = {{1280, 800, 120}, {1920, 1080, 96}};
  const auto render = [&](const std::filesystem::path& path, const vcl::TScreen& screen) {
    std::unique_ptr<vcl::TForm> form = vcl::FormFromText(text, "threads.vkform");
    form->SetPaintContext(vcl::TPaintContext(screen));
    vcl::cairo::RenderForm(*form, path);
  };
  std::vector<std::string> alone;
  for (std::size_t s = 0; s < std::size(screens); ++s) {
    render(dir / PictureName("alone", s, 0), screens[s]);
    alone.push_back(ReadFile(dir / PictureName("alone", s, 0)));
  }
  ASSERT_NE(alone[0], alone[1]) << "the screens must draw differently for the test to tell";
  TMonitorHost host;
  std::vector<std::string> shown;
  std::vector<std::vector<vcl::recording::TRecord>> printed;
  for (const vcl::TScreen& monitor : monitors) {
    shown.push_back(host.Repaint(monitor));
    printed.push_back(host.Print(monitor));
  }
  ASSERT_NE(shown[0], shown[1]);
  ASSERT_NE(printed[0], printed[1]);

  constexpr int kRounds = 4;
  std::vector<std::thread> workers;
  for (std::size_t s = 0; s < std::size(screens); ++s) {
    workers.emplace_back([&, s] {
      for (int round = 0; round < kRounds; ++round)
        render(dir / PictureName("t", s, round), screens[s]);
    });
  }
  int mismatches = 0;
  for (int round = 0; round < 4 * kRounds; ++round) {
    const std::size_t m = static_cast<std::size_t>(round) % std::size(monitors);
    if (host.Repaint(monitors[m]) != shown[m]) ++mismatches;
    if (host.Print(monitors[m]) != printed[m]) ++mismatches;
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(mismatches, 0) << "the host's repaints and prints changed while workers painted";
  for (std::size_t s = 0; s < std::size(screens); ++s) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string name = PictureName("t", s, round);
      EXPECT_EQ(ReadFile(dir / name), alone[s]) << name;
    }
  }
  EXPECT_EQ(vcl::Screen(), vcl::TScreen()) << "the application's screen is left alone";
}

TEST_F(Threads, ReadingAFormQuietsOnlyItsOwnThread) {
  std::vector<std::string> shown;
  const vcl::TShowMessageHandler previous =
      vcl::SetShowMessageHandler([&](std::string_view text) { shown.emplace_back(text); });
  {
    const vcl::TQuietMessages quiet;
    vcl::ShowMessage("from the quiet thread");
    std::thread([] { vcl::ShowMessage("from another thread"); }).join();
  }
  vcl::ShowMessage("after the quiet");
  vcl::SetShowMessageHandler(previous);
  EXPECT_EQ(shown, (std::vector<std::string>{"from another thread", "after the quiet"}));
}

}  // namespace
