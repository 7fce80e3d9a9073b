// View > Preview: the form as vkruler render draws it, shown in a window of
// its own.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "support.h"

namespace design_test {
namespace {

TEST_F(DesignTest, ThePreviewIsVkrulerRenderOfTheSavedForm) {
  auto design = Start({kRulersForm.string()});
  int width = 0, ppi = 0;
  ASSERT_EQ(std::sscanf(design->Command("screen").c_str(), "ok %d %d", &width, &ppi), 2);
  const std::string screen =
      "--screen-width " + std::to_string(width) + " --screen-ppi " + std::to_string(ppi);
  auto preview = [&](const std::string& name) {
    const fs::path out = Dir / (name + ".png");
    EXPECT_EQ(design->Command("preview " + out.string()), "ok");
    return ReadPng(out);
  };
  auto saved = [&](const std::string& name) {
    const fs::path form = Dir / (name + ".vkform");
    EXPECT_EQ(design->Command("save " + form.string()), "ok");
    return Render(form, screen);
  };
  // As opened; then an edit with the ruler selected: the preview is asked
  // for again and shows the edit, with no handles or grid of the designer.
  const TPicture opened = preview("opened");
  const TPicture expected = saved("opened");
  ASSERT_EQ(opened.Width, expected.Width);
  ASSERT_EQ(opened.Height, expected.Height);
  EXPECT_EQ(Differences(opened, expected), 0);

  EXPECT_EQ(design->Command("grid 8 on"), "ok");
  EXPECT_EQ(design->Command("select ValueRuler"), "ok");
  EXPECT_EQ(design->Command("set XMax 50"), "ok 50");
  const TPicture edited = preview("edited");
  EXPECT_GT(Differences(edited, opened), 50) << "the preview did not follow the edit";
  EXPECT_EQ(Differences(edited, saved("edited")), 0);
  // Drawing the preview changed nothing of the form.
  EXPECT_EQ(design->Command("history"), "ok undo=\"Change XMax of ValueRuler\" redo=\"\"");
  EXPECT_EQ(design->Finish(), 0);
}

// The pixels of `page` with ink on them (not white but for a blend at a
// glyph's or a line's edge), and the box around them.
struct TInk {
  std::vector<bool> Dark;
  int Count = 0, Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};
TInk InkOf(const TPicture& page) {
  TInk ink;
  ink.Dark.resize(std::size_t(page.Width) * page.Height);
  for (int y = 0; y < page.Height; ++y) {
    for (int x = 0; x < page.Width; ++x) {
      const std::uint32_t c = page.At(x, y);
      const int grey = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
      if (grey >= 3 * 224) continue;
      ink.Dark[std::size_t(y) * page.Width + x] = true;
      ++ink.Count;
      ink.Left = std::min(ink.Left, x);
      ink.Top = std::min(ink.Top, y);
      ink.Right = std::max(ink.Right, x);
      ink.Bottom = std::max(ink.Bottom, y);
    }
  }
  return ink;
}

// The print preview against the PDF that printing writes, rasterised by
// poppler at the same resolution: two rasterisers of one page agree on where
// the ink is to a pixel, not on every pixel of a glyph's edge.
TEST_F(DesignTest, ThePrintPreviewIsThePrintedPage) {
  auto design = Start({kRulersForm.string()});
  int width = 0, ppi = 0;
  ASSERT_EQ(std::sscanf(design->Command("screen").c_str(), "ok %d %d", &width, &ppi), 2);
  const fs::path shown = Dir / "preview.png", pdf = Dir / "printed.pdf";
  EXPECT_EQ(design->Command("print-preview " + shown.string()), "ok");
  EXPECT_EQ(design->Command("status"), "ok print preview: 3 rulers");
  EXPECT_EQ(design->Command("print " + pdf.string()), "ok 3 rulers");
  ASSERT_EQ(Shell("pdftoppm -r " + std::to_string(ppi) + " -png -singlefile " + pdf.string() + " " +
                  (Dir / "poppler").string()),
            0);
  const TPicture preview = ReadPng(shown), page = ReadPng(Dir / "poppler.png");
  // A4 at the screen's resolution.
  EXPECT_EQ(preview.Width, static_cast<int>(std::ceil(210 / 25.4 * ppi)));
  EXPECT_NEAR(preview.Width, page.Width, 1);
  EXPECT_NEAR(preview.Height, page.Height, 1);
  const TInk ours = InkOf(preview), theirs = InkOf(page);
  ASSERT_GT(ours.Count, 1000);
  EXPECT_NEAR(ours.Left, theirs.Left, 1);
  EXPECT_NEAR(ours.Top, theirs.Top, 1);
  EXPECT_NEAR(ours.Right, theirs.Right, 1);
  EXPECT_NEAR(ours.Bottom, theirs.Bottom, 1);
  // Nearly every inked pixel of each has the other's ink within a pixel.
  auto matched = [](const TPicture& a, const TInk& inkA, const TPicture& b, const TInk& inkB) {
    int count = 0;
    for (int y = 0; y < a.Height; ++y) {
      for (int x = 0; x < a.Width; ++x) {
        if (!inkA.Dark[std::size_t(y) * a.Width + x]) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy) {
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int px = x + dx, py = y + dy;
            near = px >= 0 && py >= 0 && px < b.Width && py < b.Height &&
                   inkB.Dark[std::size_t(py) * b.Width + px];
          }
        }
        count += near;
      }
    }
    return count;
  };
  EXPECT_GT(matched(preview, ours, page, theirs), ours.Count * 98 / 100);
  EXPECT_GT(matched(page, theirs, preview, ours), theirs.Count * 98 / 100);
  EXPECT_NEAR(ours.Count, theirs.Count, theirs.Count / 10);

  // An empty form has nothing to print, and says so.
  EXPECT_EQ(design->Command("new"), "ok");
  EXPECT_EQ(design->Command("print-preview " + shown.string()),
            "error: The print preview cannot be drawn: the form has no visible ruler to print");
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
