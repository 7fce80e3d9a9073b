// The PDF printer read back with poppler: page size, where device pixels land
// at the printer's resolution, text, and jobs that fail or are abandoned.
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <regex>

#include "support.h"
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/PdfPrinter.h"

namespace {

using cairotest::Quoted;
using cairotest::ReadFile;
using cairotest::Shell;
using cairotest::TPicture;
using vcl::cairo::TPaper;
using vcl::cairo::TPdfPrinter;
using vcl::cairo::TPdfPrinterSettings;

// Fixture that owns one printer at a time and reads its output back through command-line tools.
// Use has to come before Backend, which dereferences the printer, and a second Use destroys the
// first printer, so references to it or its canvas end there.
class PdfPrinter : public cairotest::TScratch {
 protected:
  // A printer for `settings`, writing to out.pdf in the scratch directory.
  vcl::TPrinter& Use(TPdfPrinterSettings settings = {}) {
    // An empty path is replaced here, so a test that wants no output file has to set it through
    // Backend().SetSettings instead.
    if (settings.OutputFile.empty()) settings.OutputFile = dir / "out.pdf";
    printer = std::make_unique<vcl::TPrinter>(std::make_unique<TPdfPrinter>(settings));
    return *printer;
  }
  // The cast holds because Use puts a TPdfPrinter into each printer it makes.
  TPdfPrinter& Backend() { return static_cast<TPdfPrinter&>(printer->Backend()); }

  // Page width and height in points, as pdfinfo reports them.
  static std::pair<double, double> PageSize(const std::filesystem::path& pdf) {
    const std::string info = Shell("pdfinfo " + Quoted(pdf));
    std::smatch m;
    // Without a match the size is 0 by 0, which fails the caller's comparison instead of throwing
    // from stod.
    if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
      return {0, 0};
    return {std::stod(m[1]), std::stod(m[2])};
  }

  // The top-left `size` × `size` pixels of the first page rasterised at 600 dpi.
  std::unique_ptr<TPicture> Rasterise(const std::filesystem::path& pdf, int size) {
    // The path has no extension because pdftoppm appends .png itself; with -singlefile it adds no
    // page number, so the picture's name is known beforehand.
    const auto base = dir / "page";
    int status = -1;
    Shell("pdftoppm -r 600 -png -singlefile -x 0 -y 0 -W " + std::to_string(size) + " -H " +
              std::to_string(size) + " " + Quoted(pdf) + " " + Quoted(base),
          &status);
    EXPECT_EQ(status, 0);
    auto picture = std::make_unique<TPicture>(base.string() + ".png");
    EXPECT_TRUE(picture->Ok());
    return picture;
  }

  // Blue is not looked at, so clBlue counts as dark too; filled areas are therefore compared with
  // clBlue directly.
  static bool Dark(vcl::TColor c) { return vcl::GetRValue(c) < 64 && vcl::GetGValue(c) < 64; }
  static bool White(vcl::TColor c) { return c == vcl::clWhite; }

  std::unique_ptr<vcl::TPrinter> printer;
};

TEST(PdfPrinterCaps, FollowThePaperAndTheResolution) {
  const struct {
    TPaper paper;
    int dpiX, dpiY;
    // Pixel counts are cut down and millimetres rounded: A4 at 600 dpi is 210 / 25.4 × 600 =
    // 4960.6, giving 4960, while Letter's 215.9 mm gives 216. The mixed resolutions show that each
    // axis follows its own dpi.
    vcl::TPrinterCaps want;
  } cases[] = {
      {TPaper::A4, 600, 600, {4960, 7015, 210, 297, 600, 600}},
      {TPaper::Letter, 600, 600, {5100, 6600, 216, 279, 600, 600}},
      {TPaper::A4, 300, 600, {2480, 7015, 210, 297, 300, 600}},
      {TPaper::Letter, 72, 1200, {612, 13200, 216, 279, 72, 1200}},
  };
  for (const auto& c : cases) {
    const vcl::TPrinterCaps caps =
        vcl::cairo::PdfPrinterCaps(TPdfPrinterSettings{c.paper, c.dpiX, c.dpiY, {}});
    SCOPED_TRACE(vcl::cairo::PaperInfo(c.paper).Name);
    EXPECT_EQ(caps.HorzRes, c.want.HorzRes);
    EXPECT_EQ(caps.VertRes, c.want.VertRes);
    EXPECT_EQ(caps.HorzSize, c.want.HorzSize);
    EXPECT_EQ(caps.VertSize, c.want.VertSize);
    EXPECT_EQ(caps.LogPixelsX, c.want.LogPixelsX);
    EXPECT_EQ(caps.LogPixelsY, c.want.LogPixelsY);
  }
  EXPECT_EQ(vcl::cairo::PaperFromName("letter"), TPaper::Letter);
  EXPECT_EQ(vcl::cairo::PaperFromName("A4"), TPaper::A4);
  EXPECT_EQ(vcl::cairo::PaperFromName("A5"), std::nullopt);
}

TEST_F(PdfPrinter, ResolutionsOutOfRangeAreRefused) {
  // Zero, negative and too large, each beside a valid 600, so the one bad value must be what is
  // refused, whichever axis it is on.
  for (auto [x, y] : {std::pair{0, 600}, {600, -1}, {600, 9601}}) {
    EXPECT_THROW(TPdfPrinter(TPdfPrinterSettings{TPaper::A4, x, y, {}}), vcl::EPrinter);
  }
  Use();
  EXPECT_THROW(Backend().SetSettings(TPdfPrinterSettings{TPaper::A4, 0, 600, dir / "x.pdf"}),
               vcl::EPrinter);
  EXPECT_EQ(Backend().Settings().DpiX, 600) << "the old settings stay";
  printer->BeginDoc();
  // An empty output path is no reason for SetSettings to throw (it is BeginDoc that refuses it),
  // so the exception here comes from the open job.
  EXPECT_THROW(Backend().SetSettings({}), vcl::EPrinter) << "not while a job is open";
  printer->Abort();
}

TEST_F(PdfPrinter, PageIsThePaperInPoints) {
  const struct {
    TPaper paper;
    double width, height;
  } cases[] = {{TPaper::A4, 595.28, 841.89}, {TPaper::Letter, 612, 792}};
  for (const auto& c : cases) {
    vcl::TPrinter& p = Use(TPdfPrinterSettings{c.paper, 600, 600, {}});
    // Nothing is drawn: an empty job must still give a document with a page.
    p.BeginDoc();
    p.EndDoc();
    const auto [w, h] = PageSize(dir / "out.pdf");
    // The tolerance tells the true paper size from one derived from whole pixels: 210 mm is 595.28
    // points, but 4960 pixels at 600 dpi would be 595.2.
    EXPECT_NEAR(w, c.width, 0.01);
    EXPECT_NEAR(h, c.height, 0.01);
    EXPECT_EQ(vcl::GetDeviceCaps(p.Handle(), vcl::HORZSIZE), c.paper == TPaper::A4 ? 210 : 216);
  }
}

TEST_F(PdfPrinter, APostScriptJobIsADocumentOfOnePageOnThePaper) {
  const struct {
    TPaper paper;
    const char* media;
  } cases[] = {{TPaper::A4, "%%DocumentMedia: A4 595 842 "},
               {TPaper::Letter, "%%DocumentMedia: Letter 612 792 "}};
  for (const auto& c : cases) {
    // The path is given in full because Use would otherwise fill in out.pdf. The second case
    // replaces the first one's file, so one entry remains after both.
    TPdfPrinterSettings settings{c.paper, 600, 600, dir / "out.ps"};
    settings.Format = vcl::cairo::TDocumentFormat::PostScript;
    vcl::TPrinter& p = Use(settings);
    p.BeginDoc();
    p.Canvas().Rectangle(100, 100, 1000, 200);
    // In the rulers' font, whatever the machine's default is: Cairo 1.16's
    // PostScript surface loses a font subset's buffers for an OpenType (CFF)
    // font, such as the Nimbus Sans that "Sans" is where DejaVu is missing.
    p.Canvas().Font().SetName("arial");
    p.Canvas().TextOut(100, 300, "PostScript");
    p.EndDoc();
    const std::string text = ReadFile(dir / "out.ps");
    EXPECT_TRUE(text.starts_with("%!PS-Adobe-3.0\n")) << text.substr(0, 40);
    // The media strings end in a space so that 842 or 792 cannot match the beginning of a longer
    // number.
    EXPECT_NE(text.find(c.media), std::string::npos) << c.media;
    EXPECT_NE(text.find("\n%%Pages: 1\n"), std::string::npos);
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.ps"});
  }
}

TEST_F(PdfPrinter, OneDevicePixelLandsOnItsOwnPixelAtThePrintersResolution) {
  vcl::TPrinter& p = Use();
  p.BeginDoc();
  vcl::TCanvas& canvas = p.Canvas();
  // A line leaves out its end point, so this one covers rows 100 to 1199 and the next one columns
  // 100 to 399.
  canvas.MoveTo(600, 100);
  canvas.LineTo(600, 1200);
  canvas.MoveTo(100, 900);
  canvas.LineTo(400, 900);
  canvas.Pen().SetStyle(vcl::psClear);
  canvas.Brush().SetColor(vcl::clBlue);
  // With a clear pen the fill stops one pixel short at the right and bottom: 1101 as the edge
  // makes 1099 the last blue pixel, and 1100 stays white.
  canvas.Rectangle(1000, 1000, 1101, 1101);
  p.EndDoc();

  // The raster has the printer's own 600 dpi, so picture and device coordinates are the same.
  // White neighbours on both sides show that a line is exactly one pixel wide and not blended.
  auto page = Rasterise(dir / "out.pdf", 1200);
  for (int y : {100, 500, 1199}) {
    EXPECT_TRUE(Dark(page->At(600, y))) << y;
    EXPECT_TRUE(White(page->At(599, y))) << y;
    EXPECT_TRUE(White(page->At(601, y))) << y;
  }
  EXPECT_TRUE(White(page->At(600, 99)));
  EXPECT_TRUE(Dark(page->At(100, 900)));
  EXPECT_TRUE(Dark(page->At(399, 900)));
  EXPECT_TRUE(White(page->At(400, 900)));
  EXPECT_TRUE(White(page->At(200, 899)));
  EXPECT_TRUE(White(page->At(200, 901)));
  EXPECT_EQ(page->At(1000, 1000), vcl::clBlue);
  EXPECT_EQ(page->At(1099, 1099), vcl::clBlue);
  EXPECT_TRUE(White(page->At(1100, 1050)));
  EXPECT_TRUE(White(page->At(999, 1050)));
}

TEST_F(PdfPrinter, PixelsThatAreNotSquareKeepAnInchAnInch) {
  vcl::TPrinter& square = Use();
  square.Canvas().Font().SetSize(20);
  const vcl::TTextExtent squareText = square.Canvas().TextExtent("Wide text");

  // This destroys the printer behind `square`, which must not be used from here on; squareText is
  // a value of its own and stays valid.
  vcl::TPrinter& p = Use(TPdfPrinterSettings{TPaper::A4, 300, 600, {}});
  vcl::TCanvas& canvas = p.Canvas();
  // With unequal resolutions the canvas reports the vertical one, 600 rather than 300.
  EXPECT_EQ(canvas.PixelsPerInch(), 600);
  canvas.Font().SetSize(20);
  const vcl::TTextExtent text = canvas.TextExtent("Wide text");
  // Text keeps its shape on paper: half as many pixels across, as many down.
  EXPECT_NEAR(static_cast<double>(text.Width), squareText.Width / 2.0, 1.0);
  EXPECT_EQ(text.Height, squareText.Height);

  p.BeginDoc();
  canvas.MoveTo(300, 0);
  canvas.LineTo(300, 600);  // one inch across, down to one inch
  canvas.Brush().SetStyle(vcl::bsClear);
  canvas.TextOut(0, 700, "Wide text");
  p.EndDoc();
  // Rasterised at 600 dpi both ways, device column 300 becomes picture columns 600 and 601, while
  // rows stay one to one.
  auto page = Rasterise(dir / "out.pdf", 1300);
  EXPECT_TRUE(Dark(page->At(600, 300)));
  EXPECT_TRUE(Dark(page->At(601, 300)));
  EXPECT_TRUE(White(page->At(599, 300)));
  EXPECT_TRUE(White(page->At(602, 300)));
  EXPECT_TRUE(Dark(page->At(600, 599)));
  EXPECT_TRUE(White(page->At(600, 600)));
  // At 600 dpi the text's ink spans about twice its width in 300-dpi pixels.
  int first = -1, last = -1;
  // Finds the first and last column with ink in the text's rows. The line drawn above ends at row
  // 600, so it cannot be taken for text starting at 700.
  for (int x = 0; x < 1300; ++x) {
    if (page->CountOther(x, 700, x + 1, 700 + static_cast<int>(text.Height), vcl::clWhite)) {
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0);
  // The 8 percent allowance is for the blank space at the ends of the text, which belongs to its
  // measured width but carries no ink.
  EXPECT_NEAR(last + 1 - first, 2 * text.Width, 0.08 * 2 * text.Width);
}

TEST_F(PdfPrinter, TextIsWrittenAndMeasuredAtThePrintersResolution) {
  vcl::TPrinter& p = Use();
  vcl::TCanvas& canvas = p.Canvas();
  canvas.Font().SetName("arial");
  canvas.Font().SetSize(8);
  // Measuring needs no job; 8 points at 600 dpi are about 67 pixels.
  const vcl::TTextExtent e = canvas.TextExtent("Hello 20");
  EXPECT_GT(e.Height, 67);
  EXPECT_LT(e.Height, 90);
  EXPECT_GT(e.Width, 3 * 67);
  canvas.TextOut(10, 10, "nowhere");  // no job: nothing is drawn, nothing fails
  p.BeginDoc();
  canvas.TextOut(600, 600, "Hello 20");
  p.EndDoc();
  // Finding the words with pdftotext shows that they are stored as text and not merely as shapes.
  EXPECT_NE(Shell("pdftotext " + Quoted(dir / "out.pdf") + " -").find("Hello 20"),
            std::string::npos);
  auto page = Rasterise(dir / "out.pdf", 1200);
  EXPECT_GT(page->CountOther(600, 600, 600 + static_cast<int>(e.Width),
                             600 + static_cast<int>(e.Height), vcl::clWhite),
            100);
  // Nothing lies left of and above (600, 600), so that point is the text's top-left corner; the
  // text written at (10, 10) before the job would show up here too.
  EXPECT_EQ(page->CountOther(0, 0, 600, 600, vcl::clWhite), 0);
}

TEST_F(PdfPrinter, APageOfMoreElementsThanItsCapIsRefusedWithNoFile) {
  vcl::TPrinter& p = Use();
  // Each byte of a text that shows is an element: half the cap is printed,
  // twice that is refused.
  const std::string half(static_cast<std::size_t>(vcl::cairo::kMaxVectorElements / 2), 'x');
  for (int times : {1, 2}) {
    p.BeginDoc();
    // Drawing is outside the try block: the refusal is expected from EndDoc, not from TextOut.
    for (int i = 0; i < times; ++i) p.Canvas().TextOut(0, 0, half);
    if (times == 1) {
      p.EndDoc();
      EXPECT_TRUE(std::filesystem::exists(dir / "out.pdf"));
      // Removed so that the final check for an empty directory speaks for the refused job alone.
      std::filesystem::remove(dir / "out.pdf");
      continue;
    }
    try {
      p.EndDoc();
      ADD_FAILURE() << "the page was printed";
    } catch (const vcl::EPrinter& e) {
      EXPECT_NE(std::string(e.what()).find((dir / "out.pdf").string()), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find("elements"), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(p.Printing());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PdfPrinter, TheCanvasDeviceIsTheSameForEveryJob) {
  vcl::TPrinter& p = Use();
  // Taken before any job is open, then compared after each one: code that keeps the canvas's
  // device must not see it change.
  vcl::TDevice* device = p.Canvas().Device();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Name(), "printer");
  for (int job = 0; job < 2; ++job) {
    p.BeginDoc();
    // A second start is refused without harming the open job, which goes on to draw and finish.
    EXPECT_THROW(p.Backend().StartJob(), vcl::EPrinter);
    p.Canvas().Rectangle(0, 0, 10, 10);
    p.EndDoc();
    EXPECT_EQ(p.Canvas().Device(), device);
    EXPECT_NEAR(PageSize(dir / "out.pdf").first, 595.28, 0.01);
  }
  EXPECT_THROW(p.Backend().FinishJob(), vcl::EPrinter);
}

TEST_F(PdfPrinter, AbandonedJobLeavesNoFileAndAnEarlierOneUntouched) {
  vcl::TPrinter& p = Use();
  p.BeginDoc();
  p.Canvas().Rectangle(0, 0, 100, 100);
  p.Abort();
  EXPECT_TRUE(Entries().empty());

  cairotest::WriteFile(dir / "out.pdf", "earlier document");
  p.BeginDoc();
  p.Canvas().Rectangle(0, 0, 100, 100);
  // The two entries are the earlier document and the job's own file, so the earlier one stays
  // whole until a job succeeds.
  EXPECT_EQ(Entries().size(), 2u) << "the job writes beside the file";
  p.Abort();
  EXPECT_EQ(ReadFile(dir / "out.pdf"), "earlier document");
  EXPECT_EQ(Entries().size(), 1u);

  p.BeginDoc();
  // `p` refers to the destroyed printer after this and must not be used again.
  printer.reset();  // a printer destroyed with a job open abandons it
  EXPECT_EQ(ReadFile(dir / "out.pdf"), "earlier document");
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(PdfPrinter, JobsThatCannotStartOrFinishSayWhichFile) {
  const auto missing = dir / "no" / "such" / "out.pdf";
  vcl::TPrinter& p = Use(TPdfPrinterSettings{TPaper::A4, 600, 600, missing});
  try {
    p.BeginDoc();
    ADD_FAILURE() << "the job started";
  } catch (const vcl::EPrinter& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(p.Printing());

  // A directory that takes the output file's place while the job is open:
  // the document cannot be put there.
  const auto blocked = dir / "blocked.pdf";
  // Accepted because the failed BeginDoc left no job open; with one open, SetSettings would throw.
  Backend().SetSettings(TPdfPrinterSettings{TPaper::A4, 600, 600, blocked});
  p.BeginDoc();
  std::filesystem::create_directory(blocked);
  // A file inside keeps the directory from being replaced, and its survival shows that cleaning up
  // after the failure removes just the job's own output.
  cairotest::WriteFile(blocked / "inside", "kept");
  p.Canvas().Rectangle(0, 0, 10, 10);
  try {
    p.EndDoc();
    ADD_FAILURE() << "the job finished";
  } catch (const vcl::EPrinter& e) {
    EXPECT_NE(std::string(e.what()).find(blocked.string()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(Entries(), std::vector<std::string>{"blocked.pdf"});
  EXPECT_EQ(ReadFile(blocked / "inside"), "kept");

  Backend().SetSettings(TPdfPrinterSettings{TPaper::A4, 600, 600, {}});
  EXPECT_THROW(p.BeginDoc(), vcl::EPrinter) << "no output file";

  // After the failures the printer works as before.
  Backend().SetSettings(TPdfPrinterSettings{TPaper::A4, 600, 600, dir / "out.pdf"});
  p.BeginDoc();
  p.EndDoc();
  EXPECT_NEAR(PageSize(dir / "out.pdf").first, 595.28, 0.01);
}

// Writing stops short (a file size limit stands in for a full disk): the
// error names the file, and neither a picture nor a document is left.
TEST_F(PdfPrinter, AWriteThatFailsHalfwayLeavesNothing) {
  // In this style the child process runs the test again from its start instead of continuing from
  // a fork, so the setup above is repeated there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  cairotest::WriteFile(dir / "out.pdf", "earlier document");
  auto check = [&] {
    // By default this signal ends the process when the limit is passed; ignored, the write fails
    // with an error that the code under test can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    // The limit of 200 bytes holds for every file the process writes, and lowering the hard limit
    // too cannot be undone without privileges, so all this happens in the child.
    setrlimit(RLIMIT_FSIZE, &limit);
    // Failed expectations in the child would not reach the parent, so they are counted and handed
    // over as the exit status; 0 means that everything held.
    int failures = 0;
    auto names = [&](const std::exception& e, const std::filesystem::path& path) {
      return std::string(e.what()).find(path.string()) != std::string::npos;
    };
    vcl::TPrinter& p = Use();
    p.BeginDoc();
    p.Canvas().TextOut(100, 100, "some text to make the document longer");
    try {
      p.EndDoc();
      ++failures;
    } catch (const vcl::EPrinter& e) {
      failures += !names(e, dir / "out.pdf");
    }
    vcl::TForm form;
    form.SetWidth(300);
    form.SetHeight(300);
    cairotest::TSketch sketch{&form};
    sketch.SetWidth(300);
    sketch.SetHeight(300);
    sketch.OnPaint = [](vcl::TCanvas& canvas) {
      // A hundred different numbers keep the picture from compressing to less than the limit.
      for (int i = 0; i < 300; i += 3) canvas.TextOut(0, i, std::to_string(i * 7919));
    };
    try {
      vcl::cairo::RenderForm(form, dir / "form.png");
      ++failures;
    } catch (const vcl::Exception& e) {
      failures += !names(e, dir / "form.png");
    }
    // The earlier document must be unchanged and the directory's one entry, which rules out a
    // partial PDF, a partial PNG and leftover job files.
    failures += ReadFile(dir / "out.pdf") != "earlier document";
    failures += Entries().size() != 1;
    std::exit(failures);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
