// Printing to PostScript as the print dialog's Print to File does: the same
// page as the PDF print, and a failure that says so in a dialog and writes
// nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "fixture.h"
#include "support.h"

namespace design_test {
namespace {

// The first page of `document` (PDF or PostScript) rasterised by Ghostscript
// at 150 dpi in grey, so that both formats go through the same rasteriser.
TPicture Rasterise(const fs::path& document) {
  const fs::path png = document.string() + ".png";
  EXPECT_EQ(Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r150 -dTextAlphaBits=4 "
                  "-dGraphicsAlphaBits=4 -dLastPage=1 -sOutputFile=" +
                  png.string() + " " + document.string()),
            0);
  return ReadPng(png);
}

// The dark pixels of `a` that have no darkish pixel of `b` within one pixel.
int Unmatched(const TPicture& a, const TPicture& b) {
  auto grey = [](const TPicture& p, int x, int y) { return static_cast<int>(p.At(x, y) & 0xFF); };
  int count = 0;
  for (int y = 0; y < a.Height; ++y) {
    for (int x = 0; x < a.Width; ++x) {
      if (grey(a, x, y) >= 128) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < b.Width && ny < b.Height && grey(b, nx, ny) < 192;
        }
      }
      count += near ? 0 : 1;
    }
  }
  return count;
}

TEST_F(DesignTest, PrintingToPostScriptGivesThePageOfThePdfPrint) {
  if (FindProgram("gs").empty()) GTEST_SKIP() << "gs is not installed (Debian package ghostscript)";
  auto design = Start({kRulersForm.string()});
  for (const char* size : {"", " screen-width"}) {
    SCOPED_TRACE(size);
    const fs::path ps = Dir / "form.ps", pdf = Dir / "form.pdf";
    EXPECT_EQ(design->Command("print " + ps.string() + size), "ok 3 rulers");
    EXPECT_EQ(design->Command("print " + pdf.string() + size), "ok 3 rulers");
    // A PostScript document with its DSC comments: one A4 page.
    const std::string text = ReadText(ps);
    EXPECT_TRUE(text.starts_with("%!PS-Adobe-3.0\n")) << text.substr(0, 40);
    for (const char* comment : {"\n%%Pages: 1\n", "\n%%DocumentMedia: A4 595 842 ", "\n%%EOF"}) {
      EXPECT_NE(text.find(comment), std::string::npos) << comment;
    }
    // The same page: every tick, line and letter where the PDF has it (the
    // fonts' outlines may round a pixel differently).
    const TPicture ours = Rasterise(ps), theirs = Rasterise(pdf);
    ASSERT_EQ(ours.Width, theirs.Width);
    ASSERT_EQ(ours.Height, theirs.Height);
    EXPECT_EQ(ours.Width, 1240);  // 210 mm at 150 dpi
    int dark = 0;
    for (std::uint32_t v : ours.Values) dark += (v & 0xFF) < 128 ? 1 : 0;
    EXPECT_GT(dark, 5000) << "the page is nearly empty";
    EXPECT_EQ(Unmatched(ours, theirs), 0);
    EXPECT_EQ(Unmatched(theirs, ours), 0);
  }
  EXPECT_EQ(design->Finish(), 0);
}

// The document without the line or entry that gives the time it was made.
std::string Timeless(const std::string& text) {
  std::string kept;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CreationDate") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

// The print dialog itself, Print to File chosen with a file and format and
// Print pressed: the document the test interface's print writes.
TEST_F(DesignTest, PrintToFileInTheDialogWritesTheFileAndFormatChosen) {
  auto design = Start({kRulersForm.string()});
  for (const char* name : {"form.ps", "form.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path chosen = Dir / ("dialog-" + std::string(name)), direct = Dir / name;
    EXPECT_EQ(design->Command("print-dialog " + chosen.string()),
              "ok printed 3 rulers to " + chosen.string() +
                  (fs::path(name).extension() == ".ps" ? " (PostScript)" : " (PDF)"));
    EXPECT_EQ(design->Command("print " + direct.string()), "ok 3 rulers");
    EXPECT_EQ(Timeless(ReadText(chosen)), Timeless(ReadText(direct)));
  }
  // A failure says why in a dialog and leaves nothing.
  design->Notes.clear();
  const fs::path missing = Dir / "missing" / "form.ps";
  const std::string answer = design->Command("print-dialog " + missing.string());
  EXPECT_NE(answer.find("cannot create a temporary file in " + (Dir / "missing").string()),
            std::string::npos)
      << answer;
  EXPECT_EQ(design->Notes, std::vector<std::string>{"dialog The form was not printed: " +
                                                    answer.substr(std::string("error: ").size())});
  EXPECT_FALSE(fs::exists(Dir / "missing"));
  EXPECT_EQ(design->Finish(), 0);
}

TEST_F(DesignTest, APrintThatFailsSaysSoInADialogAndWritesNothing) {
  auto design = Start({kRulersForm.string()});
  fs::create_directory(Dir / "taken.ps");  // a directory where the file would go
  const struct {
    fs::path File;
    std::string Reason;
  } cases[] = {
      {Dir / "missing" / "form.ps",
       "cannot create a temporary file in " + (Dir / "missing").string()},
      {Dir / "taken.ps", (Dir / "taken.ps").string()},
      {Dir / "form.svg", "vkdesign prints to PDF or PostScript files, not to \"svg\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    design->Notes.clear();
    const std::string answer = design->Command("print " + c.File.string());
    EXPECT_TRUE(answer.starts_with("error: ")) << answer;
    EXPECT_NE(answer.find(c.Reason), std::string::npos) << answer;
    ASSERT_EQ(design->Notes.size(), 1u);
    EXPECT_EQ(design->Notes[0], "dialog The form was not printed: " + answer.substr(7));
  }
  // Nothing was left behind: no file, no temporary beside it.
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(Dir.Path)) {
    if (entry.path().filename() != "config") entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"taken.ps"});
  EXPECT_TRUE(fs::is_empty(Dir / "taken.ps"));
  EXPECT_EQ(design->Finish(), 0);
}

}  // namespace
}  // namespace design_test
