// Forms on separate threads at the same time: each thread reads its own forms,
// changes and renders them, and gets the picture one thread alone gets.
#include <string>
#include <thread>
#include <vector>

#include "support.h"
#include "vcl/Dialogs.h"
#include "vcl/FormStream.h"
#include "vcl/backends/CairoRender.h"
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
