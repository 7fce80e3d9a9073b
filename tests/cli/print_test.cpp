// vkruler print, checked on paper: poppler's pdfinfo for the page, and
// pdftoppm at the printer's own resolution for where the ticks land.
#include <gmock/gmock.h>

#include <cmath>
#include <regex>
#include <set>

#include "CliSupport.h"
#include "support/PdfCatalog.h"

namespace clitest {
namespace {

using ::testing::HasSubstr;

class PrintTest : public TScratch {
 protected:
  // pdfinfo's page size in points and its page count.
  struct TInfo {
    double Width = 0, Height = 0;
    int Pages = 0;
  };
  TInfo Info(const std::string& pdf) {
    const TRun run = RunProgram("pdfinfo", {pdf});
    EXPECT_EQ(run.Status, 0) << run.Err;
    TInfo info;
    std::smatch m;
    if (std::regex_search(run.Out, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) {
      info.Width = std::stod(m[1]);
      info.Height = std::stod(m[2]);
    }
    if (std::regex_search(run.Out, m, std::regex(R"(Pages:\s+([0-9]+))")))
      info.Pages = std::stoi(m[1]);
    return info;
  }
};

struct TPaperCase {
  std::string Paper;
  double WidthPts, HeightPts;
  int HorzRes;        // device pixels across the paper at 600 dpi
  int ScreenWidth;    // the Screen.Width printing counts with
  std::string Width;  // --screen-width, or empty for the default
};

void PrintTo(const TPaperCase& c, std::ostream* os) {
  *os << c.Paper << " --screen-width " << (c.Width.empty() ? "(default)" : c.Width);
}

class PaperTest : public PrintTest, public ::testing::WithParamInterface<TPaperCase> {};

// A millimetre ruler one inch from the left: the page has the paper's size,
// and at 600 dpi the ticks stand at device x 600, then every Round(600 / 5.08)
// = 118 pixels, as far as the ruler reaches (Width × PageWidth / Screen.Width).
// By default the screen counts as wide as the paper at 96 pixels per inch, so
// the ruler prints at its size on the screen; a width given maps that screen
// onto the page.
TEST_P(PaperTest, MillimetreTicksLandOnTheDevicePixelsOfTheRules) {
  const TPaperCase& c = GetParam();
  const std::string pdf = Path("mm.pdf");
  std::vector<std::string> args{"print",
                                "--new",
                                "THRuler",
                                "--set",
                                "LengthUnits=luActualMM",
                                "--set",
                                "ShowBorder=false",
                                "--set",
                                "Width=400",
                                "--set",
                                "Left=96",
                                "--paper",
                                c.Paper,
                                "-o",
                                pdf};
  if (!c.Width.empty()) args.insert(args.end(), {"--screen-width", c.Width});
  const TRun run = RunVkruler(args);
  ASSERT_EQ(run.Status, 0) << run.Err;

  const TInfo info = Info(pdf);
  EXPECT_NEAR(info.Width, c.WidthPts, 0.01);
  EXPECT_NEAR(info.Height, c.HeightPts, 0.01);
  EXPECT_EQ(info.Pages, 1);

  const std::optional<TPixels> page = RasterisePdf(pdf, 600, c.HorzRes, 40);
  ASSERT_TRUE(page);
  const double reach = 400.0 * c.HorzRes / c.ScreenWidth;
  std::vector<int> ticks;
  for (int k = 0; 118 * k < reach; ++k) ticks.push_back(600 + 118 * k);
  EXPECT_EQ(DarkColumns(*page, 10), ticks);
}

INSTANTIATE_TEST_SUITE_P(Papers, PaperTest,
                         ::testing::Values(
                             // Round(4960 × 96 / 600) = 794; 5100 × 96 / 600 = 816.
                             TPaperCase{"a4", 595.28, 841.89, 4960, 794, ""},
                             TPaperCase{"letter", 612, 792, 5100, 816, ""},
                             TPaperCase{"a4", 595.28, 841.89, 4960, 1920, "1920"},
                             TPaperCase{"letter", 612, 792, 5100, 1920, "1920"}));

struct TLengthCase {
  std::string Class, Units, Length;
  int Dpi;
  double Millimetres;
  int Offset = 96;  // Left and Top, in screen pixels at 96 per inch
};

void PrintTo(const TLengthCase& c, std::ostream* os) {
  *os << c.Class << ' ' << c.Units << ' ' << c.Length << " at " << c.Dpi << " dpi";
}

class LengthTest : public PrintTest, public ::testing::WithParamInterface<TLengthCase> {};

// --length sizes the ruler so that its ticks, from the first to the one that
// ends the length, span that length on paper within a device pixel. The
// resolutions are ones at which the scale's own spacing is a whole number of
// pixels (Round(508 / 5.08) = 100; 600 / 8 = 75), so that only the sizing is measured.
TEST_P(LengthTest, TicksSpanTheLengthOnPaper) {
  const TLengthCase& c = GetParam();
  const std::string pdf = Path("ruler.pdf");
  const TRun run = RunVkruler(
      {"print", "--new", c.Class, "--set", "LengthUnits=" + c.Units, "--set", "ShowBorder=false",
       "--set", "Left=" + std::to_string(c.Offset), "--set", "Top=" + std::to_string(c.Offset),
       "--length", c.Length, "--dpi", std::to_string(c.Dpi), "-o", pdf});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("on paper"));

  const double span = c.Millimetres * c.Dpi / 25.4;
  const bool vertical = c.Class == "TVRuler";
  // Where Print puts the ruler: Round(ppi × Offset / 96), ppi being the dpi here.
  const int start = static_cast<int>(std::nearbyint(c.Dpi * c.Offset / 96.0));
  const int across = start + 40, along = start + static_cast<int>(span) + 40;
  const std::optional<TPixels> page =
      RasterisePdf(pdf, c.Dpi, vertical ? across : along, vertical ? along : across);
  ASSERT_TRUE(page);
  // Just inside the ruler's ticking edge.
  const std::vector<int> ticks =
      vertical ? DarkRows(*page, start + 3) : DarkColumns(*page, start + 3);
  ASSERT_GE(ticks.size(), 2u);
  // A THRuler's ticks start at its left edge. A TVRuler's start at its bottom
  // edge, so its top edge lies above the last tick by less than one screen
  // pixel of the ruler: dpi ÷ 96 device pixels at the form's size on the screen.
  EXPECT_GE(ticks.front(), start - 1);
  EXPECT_LE(ticks.front(), start + (vertical ? c.Dpi / 96.0 : 0) + 1);
  EXPECT_NEAR(ticks.back() - ticks.front(), span, 1.0) << c.Length;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LengthTest,
    ::testing::Values(TLengthCase{"THRuler", "luActualMM", "200mm", 508, 200, 12},
                      TLengthCase{"THRuler", "luActualInches", "6in", 600, 152.4},
                      TLengthCase{"TVRuler", "luActualMM", "15cm", 508, 150},
                      TLengthCase{"TVRuler", "luActualInches", "3in", 600, 76.2}));

// Every visible ruler of a form goes on one page of one job, at its Left and
// Top turned into inches; by default (--screen-width page) a ruler keeps on
// paper the size it has on the screen (96 pixels: one inch). The form comes
// from a file or, for "-", from standard input.
TEST_F(PrintTest, FormRulersGoToTheirPlacesOnOnePage) {
  const std::string form =
      "object Two: TForm\n"
      "  Width = 794\n"
      "  Height = 400\n"
      "  Color = clWhite\n"
      "  object Across: THRuler\n"
      "    Left = 96\n"
      "    Top = 48\n"
      "    Width = 96\n"
      "  end\n"
      "  object Down: TVRuler\n"
      "    Left = 288\n"
      "    Top = 192\n"
      "    Height = 96\n"
      "  end\n"
      "  object Hidden: THRuler\n"
      "    Left = 0\n"
      "    Top = 96\n"
      "    Width = 700\n"
      "    Visible = False\n"
      "  end\n"
      "end\n";
  WriteFile(Path("two.vkform"), form);
  for (const std::string& source : {Path("two.vkform"), std::string("-")}) {
    SCOPED_TRACE(source);
    const std::string pdf = Path("two.pdf");
    const TRun run = RunVkruler({"print", source, "-o", pdf}, form);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("2 rulers"));
    EXPECT_EQ(Info(pdf).Pages, 1);
    // A viewer's print dialog is asked not to fit the page, and poppler reads
    // the document without a complaint.
    EXPECT_THAT(testsupport::PdfCatalog(pdf),
                HasSubstr("/ViewerPreferences << /PrintScaling /None >>"));
    EXPECT_EQ(RunProgram("pdfinfo", {pdf}).Err, "");

    const std::optional<TPixels> page = RasterisePdf(pdf, 600, 2400, 2000);
    ASSERT_TRUE(page);
    // Across: border from x 600 (1 in) over one inch, in the rows from 300 (0.5 in).
    const std::vector<int> across = DarkColumns(*page, 310);
    ASSERT_FALSE(across.empty());
    EXPECT_EQ(across.front(), 600);
    EXPECT_NEAR(across.back(), 1199, 1);
    // Down: its left border at x 1800 (3 in), from y 1200 (2 in) for one inch.
    const std::vector<int> down = DarkRows(*page, 1800);
    ASSERT_FALSE(down.empty());
    EXPECT_EQ(down.front(), 1200);
    EXPECT_NEAR(down.back(), 1799, 1);
    // The hidden ruler, which would cross x 0 to 1800 at y 600, is not printed.
    EXPECT_TRUE(DarkColumns(*page, 610).empty());
  }
}

struct TSkewCase {
  std::string Class, Dpi;
};

void PrintTo(const TSkewCase& c, std::ostream* os) {
  *os << c.Class << " at " << c.Dpi << " dpi";
}

class NonSquareTest : public PrintTest, public ::testing::WithParamInterface<TSkewCase> {};

// On a printer whose resolutions differ, a ruler at Left=48 and Top=96 lands
// half an inch across and an inch down, and is as thick and as long on paper
// as on a screen of 96 pixels per inch (33 pixels: 8.73 mm), either ruler and
// either way round. The page is read at 600 dpi on both axes.
TEST_P(NonSquareTest, ARulerLandsAtItsOffsetsAtItsTrueSize) {
  const TSkewCase& c = GetParam();
  const bool vertical = c.Class == "TVRuler";
  const std::string pdf = Path("skew.pdf");
  const TRun run = RunVkruler({"print", "--new", c.Class, "--set", "Left=48", "--set", "Top=96",
                               "--dpi", c.Dpi, "-o", pdf});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::optional<TPixels> page = RasterisePdf(pdf, 600, 1600, 2000);
  ASSERT_TRUE(page);
  // Rows down the ruler, columns across it, through its inside.
  const int acrossX = vertical ? 300 + 100 : 300 + 600;
  const int acrossY = vertical ? 600 + 600 : 600 + 100;
  const std::vector<int> rows = DarkRows(*page, acrossX);
  const std::vector<int> columns = DarkColumns(*page, acrossY);
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(columns.empty());
  EXPECT_NEAR(rows.front(), 600, 2) << "the top edge 25.4 mm below the origin";
  EXPECT_NEAR(columns.front(), 300, 2) << "the left edge 12.7 mm right of the origin";
  // 33 screen pixels across the ruler, 200 along it, at 600 / 96 raster pixels each.
  const double thick = 33 * 600 / 96.0, length = 200 * 600 / 96.0;
  EXPECT_NEAR(rows.back() - rows.front() + 1, vertical ? length : thick, 4);
  EXPECT_NEAR(columns.back() - columns.front() + 1, vertical ? thick : length, 4);
}

INSTANTIATE_TEST_SUITE_P(Printers, NonSquareTest,
                         ::testing::Values(TSkewCase{"THRuler", "600,300"},
                                           TSkewCase{"THRuler", "300,600"},
                                           TSkewCase{"TVRuler", "600,300"},
                                           TSkewCase{"TVRuler", "300,600"}));

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// The calibration sheet as a PDF: its bars the whole device pixels nearest
// 100 mm and 4 in, across from 10 mm and down from 40 mm of the paper's corner.
TEST_F(PrintTest, TheCalibrationSheetsBarsAreTrueAndMeasurementsAreChecked) {
  const std::string pdf = Path("sheet.pdf");
  const TRun run = RunVkruler({"calibrate", "-o", pdf, "--dpi", "600"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::optional<TPixels> page = RasterisePdf(pdf, 600, 3000, 3600);
  ASSERT_TRUE(page);
  const auto mm = [](double v) { return static_cast<int>(std::lround(v * 600 / 25.4)); };
  struct TBar {
    bool Across;
    double AtMM;
    int Start, Length;
  };
  const TBar bars[] = {
      {true, 12.5, mm(10), mm(100)},
      {true, 26.5, mm(10), 2400},
      {false, 13.5, mm(40), mm(100)},
      {false, 46.5, mm(40), 2400},
  };
  for (const TBar& bar : bars) {
    SCOPED_TRACE(bar.AtMM);
    const std::vector<int> dark =
        bar.Across ? DarkColumns(*page, mm(bar.AtMM)) : DarkRows(*page, mm(bar.AtMM));
    // The longest run of dark pixels is the bar.
    std::size_t first = 0, best = 0, bestLength = 0;
    for (std::size_t i = 0; i < dark.size(); ++i) {
      if (i == 0 || dark[i] != dark[i - 1] + 1) first = i;
      if (i - first + 1 > bestLength) {
        best = first;
        bestLength = i - first + 1;
      }
    }
    ASSERT_GT(bestLength, 0u);
    EXPECT_EQ(dark[best], bar.Start);
    EXPECT_EQ(static_cast<int>(bestLength), bar.Length);
  }

  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  const TCase cases[] = {
      {{"--measured-x", "99.4mm"}, "--measured-x requires --printer"},
      {{"--printer", "lab", "--measured-x", "80mm"}, "--measured-x 80mm: the 100 mm bar cannot"},
      {{"--printer", "lab", "--measured-y", "99.4"}, "--measured-y \"99.4\": the unit is missing"},
      {{}, "say where the sheet goes"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"calibrate"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun refused = RunVkruler(args);
    EXPECT_EQ(refused.Status, 2) << refused.Err;
    EXPECT_THAT(refused.Err, HasSubstr(c.Says));
  }
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// A millimetre ruler longer than A4 over several pages at 508 dpi, where 5 mm
// are exactly 100 device pixels: page p shows the ruler 4000 pixels (the page
// less its 10 mm overlap with the next) further on, and every tick on every
// page lies at a multiple of 5 mm from the ruler's start within one pixel.
TEST_F(PrintTest, ATiledRulerKeepsItsScaleAcrossThePages) {
  struct TCase {
    std::string Class, Length;
    int Pages;
    int PageLength, Start, Across;  // device pixels along the axis; a row (column) in the ticks
    double LengthPixels;
  };
  const TCase cases[] = {
      // 1 m across A4 (4200 pixels wide) from Left=48 (254 pixels): six pages.
      {"THRuler", "1000mm", 6, 4200, 254, 266, 20000},
      // 50 cm down A4 (5940 pixels high) from Top=48: two pages; the vertical
      // scale starts 3 pixels below the ruler's top edge.
      {"TVRuler", "500mm", 2, 5940, 257, 266, 10000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Class);
    const bool vertical = c.Class == "TVRuler";
    const std::string pdf = Path("tiled.pdf");
    const TRun run = RunVkruler({"print",
                                 "--new",
                                 c.Class,
                                 "--set",
                                 "LengthUnits=luActualMM",
                                 "--set",
                                 "Color=clWhite",
                                 "--set",
                                 "Left=48",
                                 "--set",
                                 "Top=48",
                                 "--set",
                                 vertical ? "Width=100" : "Height=100",
                                 "--length",
                                 c.Length,
                                 "--tile",
                                 "--dpi",
                                 "508",
                                 "-o",
                                 pdf});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_THAT(run.Out,
                HasSubstr("on " + std::to_string(c.Pages) + " A4 pages, overlapping by 10.00 mm"));
    ASSERT_EQ(Info(pdf).Pages, c.Pages);
    const int step = c.PageLength - 200;
    std::set<long> seen;
    for (int p = 0; p < c.Pages; ++p) {
      SCOPED_TRACE(p + 1);
      const std::string base = Path("page");
      const TRun raster =
          RunProgram("pdftoppm", {"-r", "508", "-gray", "-singlefile", "-f", std::to_string(p + 1),
                                  "-l", std::to_string(p + 1), pdf, base});
      ASSERT_EQ(raster.Status, 0) << raster.Err;
      const std::optional<TPixels> page = ReadPgm(base + ".pgm");
      ASSERT_TRUE(page);
      const std::vector<int> dark =
          vertical ? DarkRows(*page, c.Across) : DarkColumns(*page, c.Across);
      for (std::size_t i = 0; i < dark.size(); ++i) {
        // A tick's first pixel: a TVRuler's ticks are several pixels thick.
        if (i > 0 && dark[i] == dark[i - 1] + 1) continue;
        const int at = dark[i];
        const double fromStart = at + static_cast<double>(p) * step - c.Start;
        // The ruler's edges bound it; the ticks lie between them.
        if (fromStart < -1 || fromStart > c.LengthPixels + 1) continue;
        const long k = std::lround(fromStart / 100);
        EXPECT_NEAR(fromStart, 100.0 * static_cast<double>(k), 1) << "pixel " << at;
        seen.insert(k);
      }
    }
    // Every 5 mm tick from the start to the end, none missing at a join.
    const long ticks = std::lround(c.LengthPixels / 100);
    EXPECT_EQ(static_cast<long>(seen.size()), ticks + 1);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), ticks);
  }

  // One page's worth with --tile is one page; several rulers cannot be tiled.
  TRun run = RunVkruler({"print", "--new", "THRuler", "--tile", "-o", Path("one.pdf")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("on one A4 page"));
  run = RunVkruler({"print", "--tile", "-o", Path("demo.pdf")});
  EXPECT_EQ(run.Status, 2);
  EXPECT_THAT(run.Err, HasSubstr("--tile prints one ruler over several pages"));
}

}  // namespace
}  // namespace clitest
