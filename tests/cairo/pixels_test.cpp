// The platform's pixel rules on a form rendered to PNG: which pixels a line,
// a rectangle, a 3-D frame and a text cell cover, and the clip at a control's
// bounds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "support.h"
#include "vcl/Canvas.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"

namespace {

using cairotest::TPicture;
using cairotest::TSketch;
using vcl::TCanvas;
using vcl::TColor;

constexpr TColor kPaper = vcl::clWhite;
constexpr TColor kPen = vcl::clRed;
constexpr TColor kBrush = vcl::clBlue;
constexpr int kLeft = 5, kTop = 4;  // the sketch's place on the form

// A white 40 × 30 form with one 30 × 20 sketch at (5, 4).
class Pixels : public cairotest::TScratch {
 protected:
  Pixels() {
    form.SetColor(kPaper);
    form.SetWidth(40);
    form.SetHeight(30);
    sketch.SetLeft(kLeft);
    sketch.SetTop(kTop);
    sketch.SetWidth(30);
    sketch.SetHeight(20);
  }

  // Renders the form with `paint` as the sketch's Paint and decodes the PNG.
  std::unique_ptr<TPicture> Render(std::function<void(TCanvas&)> paint) {
    sketch.OnPaint = std::move(paint);
    const auto path = dir / "form.png";
    vcl::cairo::RenderForm(form, path);
    auto picture = std::make_unique<TPicture>(path);
    EXPECT_TRUE(picture->Ok());
    return picture;
  }

  // Every pixel of the form is `color` where `inked` holds it (sketch coordinates)
  // and paper elsewhere.
  static void ExpectExactly(const TPicture& p, const std::set<std::pair<int, int>>& inked,
                            TColor color) {
    for (int y = 0; y < p.Height(); ++y) {
      for (int x = 0; x < p.Width(); ++x) {
        const bool want = inked.count({x - kLeft, y - kTop}) > 0;
        ASSERT_EQ(p.At(x, y), want ? color : kPaper)
            << "at sketch pixel (" << x - kLeft << ", " << y - kTop << ")";
      }
    }
  }

  vcl::TForm form;
  TSketch sketch{&form};
};

TEST_F(Pixels, LineCoversItsStartAndStopsBeforeItsEnd) {
  using Set = std::set<std::pair<int, int>>;
  const struct {
    const char* what;
    vcl::TPoint from, to;
    Set covered;
  } cases[] = {
      {"rightwards", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"leftwards", {6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {"downwards", {4, 2}, {4, 5}, {{4, 2}, {4, 3}, {4, 4}}},
      {"upwards", {4, 5}, {4, 2}, {{4, 5}, {4, 4}, {4, 3}}},
      {"a point", {6, 6}, {6, 6}, {}},
      {"diagonal", {1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {"steep upwards", {3, 6}, {2, 2}, {{3, 6}, {3, 5}, {2, 4}, {2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = Render([&](TCanvas& canvas) {
      canvas.Pen().SetColor(kPen);
      canvas.MoveTo(c.from.X, c.from.Y);
      canvas.LineTo(c.to.X, c.to.Y);
    });
    ExpectExactly(*p, c.covered, kPen);
  }
}

TEST_F(Pixels, RectangleOutlinesWithThePenAndFillsInsideWithTheBrush) {
  auto p = Render([](TCanvas& canvas) {
    canvas.Pen().SetColor(kPen);
    canvas.Brush().SetColor(kBrush);
    canvas.Rectangle(2, 3, 8, 7);
  });
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 7;
      const bool edge = inside && (x == 2 || x == 7 || y == 3 || y == 6);
      const TColor want = edge ? kPen : inside ? kBrush : kPaper;
      ASSERT_EQ(p->At(kLeft + x, kTop + y), want) << x << ", " << y;
    }
  }
}

TEST_F(Pixels, RectangleWithClearPenOrBrush) {
  using Set = std::set<std::pair<int, int>>;
  Set outline, fillWithoutPen;
  for (int x = 2; x < 6; ++x) {
    for (int y = 1; y < 4; ++y) {
      if (x == 2 || x == 5 || y == 1 || y == 3) outline.insert({x, y});
      // Without a pen the fill stops one pixel short on the right and at the bottom.
      if (x < 5 && y < 3) fillWithoutPen.insert({x, y});
    }
  }
  const struct {
    const char* what;
    vcl::TPenStyle pen;
    vcl::TBrushStyle brush;
    vcl::TRect rect;
    Set covered;
    TColor color;
  } cases[] = {
      {"clear brush", vcl::psSolid, vcl::bsClear, {2, 1, 6, 4}, outline, kPen},
      {"clear pen", vcl::psClear, vcl::bsSolid, {2, 1, 6, 4}, fillWithoutPen, kBrush},
      {"both clear", vcl::psClear, vcl::bsClear, {2, 1, 6, 4}, {}, kPen},
      {"right left of left", vcl::psSolid, vcl::bsSolid, {6, 1, 2, 4}, {}, kPen},
      {"one pixel", vcl::psSolid, vcl::bsSolid, {3, 3, 4, 4}, {{3, 3}}, kPen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = Render([&](TCanvas& canvas) {
      canvas.Pen().SetColor(kPen);
      canvas.Pen().SetStyle(c.pen);
      canvas.Brush().SetColor(kBrush);
      canvas.Brush().SetStyle(c.brush);
      canvas.Rectangle(c.rect);
    });
    ExpectExactly(*p, c.covered, c.color);
  }
}

TEST_F(Pixels, Frame3DGivesTheFarCornersToTheBottomRightColour) {
  auto p = Render([](TCanvas& canvas) { canvas.Frame3D({1, 1, 9, 7}, kPen, kBrush, 2); });
  auto at = [&](int x, int y) { return p->At(kLeft + x, kTop + y); };
  // Outer ring: rows 1 and 6, columns 1 and 8.
  EXPECT_EQ(at(1, 1), kPen);
  EXPECT_EQ(at(7, 1), kPen);
  EXPECT_EQ(at(8, 1), kBrush);  // top-right corner
  EXPECT_EQ(at(1, 5), kPen);
  EXPECT_EQ(at(1, 6), kBrush);  // bottom-left corner
  EXPECT_EQ(at(8, 6), kBrush);
  // Inner ring: rows 2 and 5, columns 2 and 7.
  EXPECT_EQ(at(2, 2), kPen);
  EXPECT_EQ(at(7, 2), kBrush);
  EXPECT_EQ(at(2, 5), kBrush);
  EXPECT_EQ(at(6, 5), kBrush);
  // Inside and outside the frame nothing is drawn.
  EXPECT_EQ(p->CountOther(kLeft + 3, kTop + 3, kLeft + 7, kTop + 5, kPaper), 0);
  EXPECT_EQ(at(0, 0), kPaper);
  EXPECT_EQ(at(9, 7), kPaper);
  EXPECT_EQ(p->CountOther(0, 0, 40, 30, kPaper), 2 * 8 + 2 * 4 + 2 * 6 + 2 * 2);
}

TEST_F(Pixels, Frame3DOfAnyWidthColoursEachPixelByItsNearestEdges) {
  // Wide frames, cut by the control's bounds (30 x 20) or not, are filled
  // band by band; every pixel must still be that of its ring: the top-left
  // colour where the top or left edge is strictly nearer than the bottom or
  // right one, the bottom-right colour otherwise.
  const struct {
    vcl::TRect rect;
    std::int64_t width;
  } cases[] = {
      {{1, 1, 9, 7}, 3},      {{2, 0, 9, 20}, 3},
      {{0, 0, 30, 20}, 6},    {{3, 2, 27, 18}, 100},
      {{-4, -3, 34, 23}, 7},  {{-40, 3, 70, 17}, 50},
      {{10, -30, 14, 50}, 9}, {{-1000, -1000, 1000, 1000}, 1005},
  };
  for (const auto& c : cases) {
    auto p = Render([&](TCanvas& canvas) { canvas.Frame3D(c.rect, kPen, kBrush, c.width); });
    const vcl::TRect& r = c.rect;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const std::int64_t sx = x - kLeft, sy = y - kTop;
        const bool inside = sx >= 0 && sx < 30 && sy >= 0 && sy < 20 && sx >= r.Left &&
                            sx < r.Right && sy >= r.Top && sy < r.Bottom;
        const std::int64_t nearTopLeft = std::min(sx - r.Left, sy - r.Top);
        const std::int64_t nearBottomRight = std::min(r.Right - 1 - sx, r.Bottom - 1 - sy);
        const bool framed = inside && std::min(nearTopLeft, nearBottomRight) < c.width;
        const TColor want = !framed ? kPaper : nearTopLeft < nearBottomRight ? kPen : kBrush;
        ASSERT_EQ(p->At(x, y), want)
            << "frame " << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom
            << " of width " << c.width << " at sketch pixel (" << sx << ", " << sy << ")";
      }
    }
  }
}

TEST_F(Pixels, Frame3DOfWidthZeroOrLessDrawsNothing) {
  for (std::int64_t width : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN}) {
    auto p = Render([&](TCanvas& canvas) { canvas.Frame3D({1, 1, 9, 7}, kPen, kBrush, width); });
    EXPECT_EQ(p->CountOther(0, 0, 40, 30, kPaper), 0) << width;
  }
}

TEST_F(Pixels, TextPiledOnItselfIsLeftOutUntilTheControlIsPaintedWhole) {
  // Spaces in a font far larger than the control: each cell covers it whole
  // in its own brush, and has no glyphs of its own.
  constexpr int kTexts = 100;
  auto p = Render([](TCanvas& canvas) {
    canvas.Font().SetSize(2000);
    for (int i = 0; i < kTexts; ++i) {
      canvas.Brush().SetColor(vcl::RGB(i, 0, 0));
      canvas.TextOut(-10, -10, " ");
    }
  });
  const TColor piled = p->At(kLeft + 15, kTop + 10);
  EXPECT_EQ(vcl::GetGValue(piled), 0);
  EXPECT_LT(vcl::GetRValue(piled), 10) << "the texts on top of the first few are left out";
  EXPECT_EQ(p->CountOther(kLeft, kTop, kLeft + 30, kTop + 20, piled), 0);

  p = Render([](TCanvas& canvas) {
    canvas.Font().SetSize(2000);
    for (int i = 0; i < kTexts; ++i) canvas.TextOut(-10, -10, " ");
    canvas.Brush().SetColor(kBrush);
    canvas.Rectangle(0, 0, 30, 20);
    canvas.Brush().SetColor(kPen);
    canvas.TextOut(-10, -10, " ");
  });
  EXPECT_EQ(p->CountOther(kLeft, kTop, kLeft + 30, kTop + 20, kPen), 0)
      << "after a rectangle over the whole control text is drawn again";
}

TEST_F(Pixels, DrawingIsCutAtTheControlsBounds) {
  auto p = Render([](TCanvas& canvas) {
    canvas.Pen().SetColor(kPen);
    canvas.Brush().SetColor(kBrush);
    canvas.Rectangle(-10, -10, 100, 100);
    canvas.MoveTo(-10, 5);
    canvas.LineTo(100, 5);
    canvas.MoveTo(7, 100);
    canvas.LineTo(7, -10);
  });
  // The whole sketch is brush but row 5 and column 7; nothing outside it changed.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= kLeft && x < kLeft + 30 && y >= kTop && y < kTop + 20;
      const bool lined = y == kTop + 5 || x == kLeft + 7;
      const TColor want = !inside ? kPaper : lined ? kPen : kBrush;
      ASSERT_EQ(p->At(x, y), want) << x << ", " << y;
    }
  }
}

TEST_F(Pixels, DeviceFollowsTheControlWhenItMoves) {
  auto p = Render([this](TCanvas& canvas) {
    canvas.Brush().SetColor(kBrush);
    canvas.Pen().SetColor(kBrush);
    canvas.Rectangle(0, 1, 10, 2);
    // The same device, after the control has moved and shrunk.
    sketch.SetLeft(20);
    sketch.SetWidth(3);
    canvas.Rectangle(0, 0, 10, 1);
  });
  EXPECT_EQ(p->At(kLeft, kTop + 1), kBrush) << "drawn before the move";
  EXPECT_EQ(p->At(kLeft, kTop), kPaper);
  EXPECT_EQ(p->At(20, kTop), kBrush);
  EXPECT_EQ(p->At(22, kTop), kBrush);
  EXPECT_EQ(p->At(23, kTop), kPaper);
}

TEST_F(Pixels, ExtremeCoordinatesDrawOnlyWhatFallsInside) {
  auto p = Render([](TCanvas& canvas) {
    // Rings of the widest frame cover every pixel once; only those inside are drawn.
    canvas.Frame3D({INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}, kBrush, kBrush, INT64_MAX);
    canvas.Pen().SetColor(kPen);
    canvas.MoveTo(INT64_MIN, INT64_MIN);
    canvas.LineTo(INT64_MAX, INT64_MAX);  // the diagonal through (0, 0)
    canvas.MoveTo(INT64_MAX, 15);
    canvas.LineTo(INT64_MIN, 15);
    canvas.Brush().SetColor(kPen);
    canvas.TextOut(INT64_MAX, INT64_MIN, "far away");
    canvas.Rectangle(INT64_MAX - 1, INT64_MIN, INT64_MAX, INT64_MIN + 1);
  });
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int sx = x - kLeft, sy = y - kTop;
      const bool inside = sx >= 0 && sx < 30 && sy >= 0 && sy < 20;
      const TColor want = !inside ? kPaper : (sx == sy || sy == 15) ? kPen : kBrush;
      ASSERT_EQ(p->At(x, y), want) << sx << ", " << sy;
    }
  }
}

TEST_F(Pixels, TextCellIsFilledWithASolidBrushAndTheTextIsAntialiased) {
  std::int64_t w = 0, h = 0;
  auto p = Render([&](TCanvas& canvas) {
    canvas.Font().SetName("arial");
    canvas.Font().SetSize(10);
    canvas.Font().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::clYellow);
    w = canvas.TextWidth("Wg");
    h = canvas.TextHeight("Wg");
    canvas.TextOut(2, 1, "Wg");
  });
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  ASSERT_LE(2 + w, 30);
  int ink = 0, grey = 0, paper = 0;
  for (int y = 1; y < 1 + h; ++y) {
    for (int x = 2; x < 2 + w; ++x) {
      const TColor c = p->At(kLeft + x, kTop + y);
      paper += c == kPaper;
      ink += c != vcl::clYellow;
      grey += c != vcl::clYellow && c != vcl::clBlack;
    }
  }
  EXPECT_EQ(paper, 0) << "the whole cell is filled";
  EXPECT_GT(ink, 10);
  EXPECT_GT(grey, 0) << "glyph edges are blended";
  // Just outside the cell the brush does not reach.
  EXPECT_EQ(p->At(kLeft + 1, kTop + 1), kPaper);
  EXPECT_EQ(p->At(kLeft + 2 + static_cast<int>(w), kTop + 1), kPaper);
  EXPECT_EQ(p->At(kLeft + 2, kTop + static_cast<int>(h) + 1), kPaper);
}

TEST_F(Pixels, TextWithAClearBrushLeavesTheBackground) {
  auto p = Render([](TCanvas& canvas) {
    canvas.Font().SetColor(vcl::clBlack);
    canvas.Brush().SetColor(vcl::clYellow);
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.TextOut(2, 1, "Wg");
  });
  int yellow = 0, ink = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      yellow += p->At(x, y) == vcl::clYellow;
      ink += p->At(x, y) != kPaper;
    }
  }
  EXPECT_EQ(yellow, 0);
  EXPECT_GT(ink, 10);
}

TEST_F(Pixels, TextIsCutAtTheControlsBounds) {
  auto p = Render([](TCanvas& canvas) {
    canvas.Font().SetSize(40);
    canvas.Font().SetColor(vcl::clBlack);
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.TextOut(-10, -10, "WWW");
  });
  EXPECT_GT(p->CountOther(kLeft, kTop, kLeft + 30, kTop + 20, kPaper), 0);
  EXPECT_EQ(p->CountOther(0, 0, 40, kTop, kPaper), 0);
  EXPECT_EQ(p->CountOther(0, 0, kLeft, 30, kPaper), 0);
  EXPECT_EQ(p->CountOther(kLeft + 30, 0, 40, 30, kPaper), 0);
  EXPECT_EQ(p->CountOther(0, kTop + 20, 40, 30, kPaper), 0);
}

TEST_F(Pixels, TextNearTheBoundsNeverBleedsOutside) {
  // A text is drawn without a clip only when its glyphs cannot cross the
  // bounds: at every place around the edges, nothing lands outside.
  const struct {
    int x0, x1, y0, y1;
  } bands[] = {{-20, 2, 2, 3}, {14, 31, 2, 3}, {3, 4, -16, 2}, {3, 4, 4, 21}};
  for (const auto& band : bands) {
    for (int x = band.x0; x < band.x1; ++x) {
      for (int y = band.y0; y < band.y1; ++y) {
        auto p = Render([&](TCanvas& canvas) {
          canvas.Font().SetSize(11);
          canvas.Font().SetColor(vcl::clBlack);
          canvas.Brush().SetStyle(vcl::bsClear);
          canvas.TextOut(x, y, "Wj|g");
        });
        ASSERT_EQ(p->CountOther(0, 0, 40, kTop, kPaper), 0) << x << ", " << y;
        ASSERT_EQ(p->CountOther(0, 0, kLeft, 30, kPaper), 0) << x << ", " << y;
        ASSERT_EQ(p->CountOther(kLeft + 30, 0, 40, 30, kPaper), 0) << x << ", " << y;
        ASSERT_EQ(p->CountOther(0, kTop + 20, 40, 30, kPaper), 0) << x << ", " << y;
      }
    }
  }
}

TEST_F(Pixels, FillsOfTwoControlsKeepTheirOrderAndAllReachThePicture) {
  TSketch other{&form};
  other.SetLeft(kLeft);
  other.SetTop(kTop);
  other.SetWidth(30);
  other.SetHeight(20);
  other.SetVisible(false);  // painted only in the middle of the first sketch's pass
  // The second sketch's red line joins the first one's, its blue square
  // covers both, and the first sketch's last line is drawn over the square.
  other.OnPaint = [](TCanvas& canvas) {
    canvas.Pen().SetColor(kPen);
    canvas.MoveTo(0, 3);
    canvas.LineTo(10, 3);
    canvas.Pen().SetColor(kBrush);
    canvas.Brush().SetColor(kBrush);
    canvas.Rectangle(2, 2, 6, 6);
  };
  auto p = Render([&](TCanvas& canvas) {
    canvas.Pen().SetColor(kPen);
    canvas.MoveTo(0, 2);
    canvas.LineTo(10, 2);
    other.Paint();
    canvas.MoveTo(4, 0);
    canvas.LineTo(4, 10);
  });
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool square = x >= 2 && x < 6 && y >= 2 && y < 6;
      const TColor want = x == 4 ? kPen : square ? kBrush : (y == 2 || y == 3) ? kPen : kPaper;
      ASSERT_EQ(p->At(kLeft + x, kTop + y), want) << x << ", " << y;
    }
  }
}

TEST_F(Pixels, ASurfaceShowsEverythingDrawnWhenItsPixelsAreRead) {
  vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, 40, 30);
  form.SetSurface(std::shared_ptr<vcl::cairo::TCairoSurface>(&surface, [](auto*) {}));
  sketch.Canvas().Pen().SetColor(kPen);
  sketch.Canvas().MoveTo(0, 1);
  sketch.Canvas().LineTo(5, 1);
  cairo_surface_t* image = surface.Handle();
  const unsigned char* row =
      cairo_image_surface_get_data(image) + (kTop + 1) * cairo_image_surface_get_stride(image);
  const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[kLeft + 4];
  EXPECT_EQ(px & 0xFFFFFFu, 0xFF0000u);  // red, in Cairo's native order
  form.SetSurface(nullptr);
}

// Labels and fills wait on a PNG surface to be drawn together; where they
// meet, the picture must be that of drawing each in its turn, as it is when
// the surface is read after every operation.
TEST_F(Pixels, WaitingLabelsAndFillsKeepTheirOrderWhereTheyMeet) {
  const auto draw = [&](bool readEachTime) {
    vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, 40, 30);
    form.SetSurface(std::shared_ptr<vcl::cairo::TCairoSurface>(&surface, [](auto*) {}));
    TCanvas& canvas = sketch.Canvas();
    const auto step = [&](const std::function<void()>& op) {
      op();
      if (readEachTime) surface.Handle();
    };
    canvas.Font().SetName("arial");
    canvas.Font().SetSize(10);
    canvas.Brush().SetStyle(vcl::bsClear);
    step([&] {
      canvas.Pen().SetColor(kPen);
      canvas.Brush().SetStyle(vcl::bsSolid);
      canvas.Brush().SetColor(vcl::clSilver);
      canvas.Rectangle(0, 0, 30, 20);  // a border, partly painted over below
      canvas.Brush().SetStyle(vcl::bsClear);
    });
    step([&] {
      canvas.Font().SetColor(vcl::clBlack);
      canvas.TextOut(2, 2, "88");  // over the fills before it
    });
    step([&] {
      canvas.Pen().SetColor(kBrush);
      canvas.MoveTo(5, 0);
      canvas.LineTo(5, 20);  // through the label: over its glyphs
      canvas.MoveTo(0, 0);
      canvas.LineTo(0, 20);  // over the border's left column
      canvas.MoveTo(0, 19);
      canvas.LineTo(15, 19);  // over a part of its bottom row
    });
    step([&] { canvas.TextOut(7, 3, "88"); });  // over the first label
    step([&] { canvas.TextOut(16, 2, "8"); });  // beside them
    step([&] {
      canvas.Font().SetColor(vcl::clGreen);
      canvas.TextOut(17, 6, "8");  // another colour over the last label
    });
    step([&] {
      canvas.Pen().SetColor(vcl::clYellow);
      canvas.MoveTo(0, 10);
      canvas.LineTo(30, 10);  // across every label
    });
    step([&] {
      canvas.Font().SetColor(vcl::clBlack);
      canvas.TextOut(22, 3, "8");  // over that line
    });
    std::vector<std::uint32_t> pixels;
    cairo_surface_t* image = surface.Handle();
    for (int y = 0; y < 30; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
      for (int x = 0; x < 40; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
    }
    form.SetSurface(nullptr);
    return pixels;
  };
  const std::vector<std::uint32_t> waiting = draw(false), inTurn = draw(true);
  ASSERT_EQ(waiting.size(), inTurn.size());
  for (std::size_t i = 0; i < waiting.size(); ++i)
    ASSERT_EQ(waiting[i], inTurn[i]) << "at (" << i % 40 << ", " << i / 40 << ")";
  // The lines drawn after the labels lie over them.
  const auto at = [&](int x, int y) { return waiting[static_cast<std::size_t>(y * 40 + x)]; };
  for (int y = 0; y < 20; ++y)
    if (y != 10) {
      EXPECT_EQ(at(kLeft + 5, kTop + y), 0x0000FFu) << y;
    }
  for (int x = 0; x < 21; ++x) EXPECT_EQ(at(kLeft + x, kTop + 10), 0xFFFF00u) << x;
  // The border's right column is still the pen's.
  EXPECT_EQ(at(kLeft + 29, kTop + 5), 0xFF0000u);
}

// At a scale that is no whole number (a view zoomed), the image has the
// scaled size rounded up, and each edge of a fill lands on the image pixel
// whose centre it passes: one-pixel columns side by side cover the image's
// pixels with neither gap nor overlap, each pixel the colour of the column
// its centre lies in.
TEST_F(Pixels, AFractionalDeviceScaleCoversEachImagePixelOnceByItsCentre) {
  for (const double scale : {0.25, 1.0 / 3, 0.5, 2.0 / 3, 1.5, 3.0}) {
    auto surface = std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, 40, 30,
                                                               vcl::TPoint{}, scale);
    surface->Fill(kPaper);
    form.SetSurface(surface);
    TCanvas& canvas = sketch.Canvas();
    canvas.Pen().SetStyle(vcl::psClear);
    for (int c = 0; c < 30; ++c) {
      canvas.Brush().SetColor(c % 2 ? kBrush : kPen);
      canvas.Rectangle(c, 0, c + 2, 20);  // the clear pen leaves the right and bottom edges out
    }
    cairo_surface_t* image = surface->Handle();
    ASSERT_EQ(cairo_image_surface_get_width(image), static_cast<int>(std::ceil(40 * scale - 1e-9)));
    ASSERT_EQ(cairo_image_surface_get_height(image),
              static_cast<int>(std::ceil(30 * scale - 1e-9)));
    const int y = static_cast<int>((kTop + 10) * scale);
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
    for (int i = 0; i < cairo_image_surface_get_width(image); ++i) {
      const double centre = (i + 0.5) / scale;
      if (centre == std::floor(centre)) continue;  // on an edge: either side may take it
      const int c = static_cast<int>(std::floor(centre)) - kLeft;
      const std::uint32_t want = c < 0 || c >= 30 ? 0xFFFFFFu : c % 2 ? 0x0000FFu : 0xFF0000u;
      ASSERT_EQ(row[i] & 0xFFFFFFu, want) << "scale " << scale << ", image pixel " << i;
    }
    form.SetSurface(nullptr);
  }
}

TEST(CairoSurface, AScaleOutsideItsBoundsIsRefusedWithTheBounds) {
  for (const double scale : {0.1, 0.0, -1.0, 9.0, std::nan("")}) {
    try {
      vcl::cairo::TCairoSurface surface(vcl::cairo::TImageKind::Png, 10, 10, vcl::TPoint{}, scale);
      ADD_FAILURE() << "scale " << scale << " taken";
    } catch (const vcl::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("the scale must be 0.125 to 8 (1 for SVG)"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_THROW(vcl::cairo::TCairoSurface(vcl::cairo::TImageKind::Svg, 10, 10, vcl::TPoint{}, 1.5),
               vcl::Exception);
  // The sides are counted in the image's pixels: a quarter of a side too long at 1.
  EXPECT_NO_THROW(
      vcl::cairo::TCairoSurface(vcl::cairo::TImageKind::Png, 40000, 4, vcl::TPoint{}, 0.25));
  EXPECT_THROW(vcl::cairo::TCairoSurface(vcl::cairo::TImageKind::Png, 40000, 4), vcl::Exception);
}

}  // namespace
