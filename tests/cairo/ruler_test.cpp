// The rulers on real pixels: a ruler rendered to PNG has its ticks where its
// recorded drawing puts them, its background, border and bevel shades, and
// label ink where labels are drawn; printed to PDF, its ticks land on the
// paper's pixels at the printer's resolution.
#include <functional>
#include <variant>
#include <vector>

#include "support.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/PdfPrinter.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/VkRulers.h"

namespace {

using cairotest::TPicture;
using vcl::TColor;
using vcl::recording::TLineRecord;
using vcl::recording::TTextRecord;

constexpr TColor kFace = vcl::RGB(0xC0, 0xC0, 0xC0);
constexpr TColor kHighlight = vcl::RGB(230, 230, 230);
constexpr TColor kShadow = vcl::RGB(154, 154, 154);

class Ruler : public cairotest::TScratch {
 protected:
  Ruler() {
    form.SetWidth(200);
    form.SetHeight(33);
    ruler = new vkrulers::THRuler(&form);  // owned by the form
  }

  // What one paint of the ruler draws, recorded.
  template <class R>
  std::vector<R> Recorded() {
    return RecordedOf<R>(form, *ruler);
  }
  template <class R>
  static std::vector<R> RecordedOf(vcl::TForm& owner, vcl::TGraphicControl& control) {
    vcl::recording::TRecordLog log;
    owner.SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&log));
    control.Paint();
    owner.SetSurface(nullptr);
    std::vector<R> out;
    for (const auto& record : log.Records)
      if (const R* r = std::get_if<R>(&record)) out.push_back(*r);
    return out;
  }

  std::unique_ptr<TPicture> Render() {
    vcl::cairo::RenderControl(*ruler, dir / "ruler.png");
    auto picture = std::make_unique<TPicture>(dir / "ruler.png");
    EXPECT_TRUE(picture->Ok());
    EXPECT_EQ(picture->Width(), ruler->Width());
    EXPECT_EQ(picture->Height(), ruler->Height());
    return picture;
  }

  // The extent of `text` in the ruler's font on a Cairo canvas at the screen's resolution.
  vcl::TTextExtent Measure(std::string_view text) {
    vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, 1, 1);
    vcl::TCanvas canvas(surface.DeviceFor(*ruler));
    canvas.SetFont(ruler->Font());
    return canvas.TextExtent(text);
  }

  // How many pixels of the label cell at x are not background.
  int LabelInk(const TPicture& p, std::int64_t x, std::string_view text) {
    const vcl::TTextExtent e = Measure(text);
    const int y = static_cast<int>((ruler->Height() - Measure("2").Height) / 2);
    int ink = 0;
    for (int py = y; py < y + e.Height; ++py)
      for (int px = static_cast<int>(x); px < x + e.Width; ++px) ink += p.At(px, py) != kFace;
    return ink;
  }

  vcl::TForm form;
  vkrulers::THRuler* ruler;
};

TEST_F(Ruler, TicksStandWhereTheRecordedDrawingPutsThem) {
  const std::vector<TLineRecord> lines = Recorded<TLineRecord>();
  ASSERT_EQ(lines.size(), 11u);
  auto p = Render();
  for (const TLineRecord& line : lines) {
    SCOPED_TRACE(line.From.X);
    ASSERT_EQ(line.From.X, line.To.X);
    const int x = static_cast<int>(line.From.X);
    // The bevel covers the outer columns and rows, and x 200 lies outside.
    if (x < 1 || x > 198) continue;
    for (int y = static_cast<int>(line.From.Y); y < line.To.Y; ++y)
      EXPECT_EQ(p->At(x, y), vcl::clBlack) << "y " << y;
    EXPECT_EQ(p->At(x, static_cast<int>(line.To.Y)), kFace) << "the end point is not drawn";
    EXPECT_EQ(p->At(x + 1, 2), kFace);
  }
  // The lengths of the default ruler below the border: even ticks 11 pixels, odd ones 5.
  EXPECT_EQ(p->At(100, 5), vcl::clBlack);
  EXPECT_EQ(p->At(100, 6), kFace);
  EXPECT_EQ(p->At(40, 11), vcl::clBlack);
  EXPECT_EQ(p->At(40, 12), kFace);
  EXPECT_EQ(p->At(20, 5), vcl::clBlack);
  EXPECT_EQ(p->At(20, 6), kFace);
}

TEST_F(Ruler, EveryRecordedTickIsOnItsPixelsInEveryPlacement) {
  using vkrulers::THRuler;
  using vkrulers::TVRuler;
  const struct {
    const char* what;
    std::function<vcl::TGraphicControl*(vcl::TForm&)> make;
  } cases[] = {
      {"horizontal at the bottom",
       [](vcl::TForm& f) {
         auto* r = new THRuler(&f);
         r->SetDivisionPlacement(vkrulers::dpBottom);
         return r;
       }},
      {"horizontal in the middle, right to left",
       [](vcl::TForm& f) {
         auto* r = new THRuler(&f);
         r->SetDivisionPlacement(vkrulers::dpHMiddle);
         r->SetLefttoRight(false);
         return r;
       }},
      {"horizontal in millimetres",
       [](vcl::TForm& f) {
         auto* r = new THRuler(&f);
         r->SetLengthUnits(vkrulers::luActualMM);
         return r;
       }},
      {"vertical", [](vcl::TForm& f) { return new TVRuler(&f); }},
      {"vertical on the right, top to bottom",
       [](vcl::TForm& f) {
         auto* r = new TVRuler(&f);
         r->SetDivisionPlacement(vkrulers::dpRight);
         r->SetBottomToTop(false);
         return r;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vcl::TForm owner;
    owner.SetWidth(300);
    owner.SetHeight(300);
    vcl::TGraphicControl* control = c.make(owner);
    const std::vector<TLineRecord> lines = RecordedOf<TLineRecord>(owner, *control);
    ASSERT_GE(lines.size(), 5u);
    vcl::cairo::RenderControl(*control, dir / "ruler.png");
    TPicture p(dir / "ruler.png");
    ASSERT_TRUE(p.Ok());
    // Inside the bevel ring every pixel a line covers is in the tick colour.
    auto interior = [&](std::int64_t x, std::int64_t y) {
      return x >= 1 && y >= 1 && x < p.Width() - 1 && y < p.Height() - 1;
    };
    int checked = 0;
    for (const TLineRecord& line : lines) {
      ASSERT_TRUE(line.From.X == line.To.X || line.From.Y == line.To.Y);
      const std::int64_t dx = line.To.X > line.From.X ? 1 : line.To.X < line.From.X ? -1 : 0;
      const std::int64_t dy = line.To.Y > line.From.Y ? 1 : line.To.Y < line.From.Y ? -1 : 0;
      for (vcl::TPoint q = line.From; q != line.To; q = {q.X + dx, q.Y + dy}) {
        if (!interior(q.X, q.Y)) continue;
        ASSERT_EQ(p.At(static_cast<int>(q.X), static_cast<int>(q.Y)), line.Pen)
            << "(" << q.X << ", " << q.Y << ")";
        ++checked;
      }
      if (interior(line.To.X, line.To.Y)) {
        EXPECT_EQ(p.At(static_cast<int>(line.To.X), static_cast<int>(line.To.Y)), kFace);
      }
    }
    EXPECT_GE(checked, 35);
  }
}

TEST_F(Ruler, BackgroundAndBevelShades) {
  auto p = Render();
  EXPECT_EQ(p->At(10, 25), kFace);
  EXPECT_EQ(p->At(190, 28), kFace);
  // One raised ring along the edge, the far corners in the shadow.
  EXPECT_EQ(p->CountOther(0, 0, 199, 1, kHighlight), 0);
  EXPECT_EQ(p->CountOther(0, 0, 1, 32, kHighlight), 0);
  EXPECT_EQ(p->CountOther(199, 0, 200, 33, kShadow), 0);
  EXPECT_EQ(p->CountOther(0, 32, 200, 33, kShadow), 0);
}

TEST_F(Ruler, BorderShowsWithoutABevel) {
  ruler->SetBevelOuter(vcl::bvNone);
  auto p = Render();
  EXPECT_EQ(p->CountOther(0, 32, 200, 33, vcl::clBlack), 0);
  EXPECT_EQ(p->CountOther(199, 0, 200, 33, vcl::clBlack), 0);
  EXPECT_EQ(p->At(10, 25), kFace);
  ruler->SetBorderBoolean(false);
  p = Render();
  EXPECT_EQ(p->CountOther(199, 0, 200, 33, kFace), 0) << "the outline is in the ruler's colour";
}

TEST_F(Ruler, LabelsHaveInkWhereDrawnAndNoneWhereDropped) {
  const std::vector<TTextRecord> texts = Recorded<TTextRecord>();
  ASSERT_EQ(texts.size(), 5u);
  auto p = Render();
  for (const TTextRecord& t : texts) {
    SCOPED_TRACE(t.Text);
    EXPECT_EQ(t.At.X % 40, 3);
    EXPECT_GT(LabelInk(*p, t.At.X, t.Text), 3);
  }
  // Between the label of 80 and the right edge there is nothing but the tick at 180.
  EXPECT_EQ(p->CountOther(175, 1, 180, 32, kFace), 0);
  EXPECT_EQ(p->CountOther(181, 6, 199, 32, kFace), 0);

  // In the middle the label of the first tick fails its fit test: no ink at the left end.
  ruler->SetDivisionPlacement(vkrulers::dpHMiddle);
  p = Render();
  const std::int64_t w = Measure("0").Width;
  EXPECT_EQ(p->CountOther(1, 1, static_cast<int>(w), 32, kFace), 0);
  EXPECT_GT(LabelInk(*p, 40 - Measure("20").Width / 2, "20"), 3);
}

TEST_F(Ruler, LabelsTurnWhiteOnADarkRuler) {
  form.SetColor(vcl::clNavy);
  auto p = Render();
  // Small antialiased glyphs rarely reach pure white: light pixels are the label's.
  int light = 0;
  for (int y = 1; y < 32; ++y)
    for (int x = 41; x < 60; ++x) light += vcl::GetRValue(p->At(x, y)) > 128;
  EXPECT_GT(light, 3);
  EXPECT_EQ(p->At(40, 5), vcl::clWhite) << "ticks too";
}

TEST_F(Ruler, PrintedRulerTicksLandOnThePrintersPixels) {
  auto previous =
      vcl::SetPrinter(std::make_unique<vcl::TPrinter>(std::make_unique<vcl::cairo::TPdfPrinter>(
          vcl::cairo::TPdfPrinterSettings{vcl::cairo::TPaper::A4, 600, 600, dir / "ruler.pdf"})));
  ruler->SetLengthUnits(vkrulers::luActualInches);
  // One inch from the left, half an inch down: the offsets are 600 and 300 pixels.
  ruler->Print(1.0, 0.5, true, true);
  vcl::SetPrinter(std::move(previous));
  ASSERT_EQ(ruler->PrintOffsetX(), 600);
  ASSERT_EQ(ruler->PrintOffsetY(), 300);

  int status = -1;
  cairotest::Shell("pdftoppm -r 600 -png -singlefile -x 0 -y 0 -W 1300 -H 500 " +
                       cairotest::Quoted(dir / "ruler.pdf") + " " + cairotest::Quoted(dir / "page"),
                   &status);
  ASSERT_EQ(status, 0);
  TPicture page(dir / "page.png");
  ASSERT_TRUE(page.Ok());
  // Eight ticks an inch: the tick of half an inch is 300 pixels right of the
  // offset, 3 × Round(33 × 4960 / 1920 / 10) = 27 pixels long.
  auto dark = [&](int x, int y) { return vcl::GetRValue(page.At(x, y)) < 64; };
  EXPECT_TRUE(dark(900, 300));
  EXPECT_TRUE(dark(900, 326));
  EXPECT_FALSE(dark(900, 327));
  EXPECT_FALSE(dark(899, 310));
  EXPECT_FALSE(dark(901, 310));
  EXPECT_TRUE(dark(825, 300)) << "the tick of three eighths";
  EXPECT_FALSE(dark(825, 309)) << "9 pixels long";
  EXPECT_EQ(page.At(700, 380), kFace) << "the ruler's background";
  EXPECT_EQ(page.At(599, 380), vcl::clWhite) << "paper left of the ruler";
  EXPECT_EQ(page.At(700, 299), vcl::clWhite) << "paper above it, and no bevel";
}

}  // namespace
