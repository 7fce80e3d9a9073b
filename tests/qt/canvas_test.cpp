// The rulers as a canvas application uses them: the range in one call, the
// tie to a scrolled and zoomed canvas, the canvas look from the palette, the
// highlighted range and guides dragged out of the ruler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>
#include <memory>

#include "QtTestSupport.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"

namespace {

using testsupport::TPixels;

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A canvas in a scroll area with a ruler along its top and one down its left.
struct TCanvas {
  QWidget Window;
  QScrollArea* Area = new QScrollArea;
  QWidget* Content = new QWidget;
  VkHRuler* Top = new VkHRuler;
  VkVRuler* Left = new VkVRuler;
  TCanvas() {
    auto* grid = new QGridLayout(&Window);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    Content->setFixedSize(3000, 2000);
    Area->setWidget(Content);
    Area->setFrameShape(QFrame::NoFrame);
    grid->addWidget(Top, 0, 1);
    grid->addWidget(Left, 1, 0);
    grid->addWidget(Area, 1, 1);
    Window.resize(633, 433);
    Window.show();
    Settle();
  }
};

// Over every order the two ends come in, and ranges before and after the
// current one, one call gives the range asked for with one pass.
TEST(Range, OneCallOnePassInAnyOrder) {
  VkHRuler ruler;
  ruler.resize(300, 33);
  ruler.show();
  Settle();
  const struct {
    double A, B;
  } cases[] = {{-50, -10}, {-10, -100}, {500, 600}, {0.5, 0.25}, {-1e6, 1e6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.A) + " " + std::to_string(c.B));
    const std::uint64_t passes = ruler.passCount();
    QSignalSpy range(&ruler, &VkRuler::rangeChanged);
    ruler.setRange(c.A, c.B);
    Settle();
    EXPECT_EQ(ruler.passCount(), passes + 1);
    EXPECT_EQ(ruler.xMin(), std::min(c.A, c.B));
    EXPECT_EQ(ruler.xMax(), std::max(c.A, c.B));
    EXPECT_EQ(range.count(), 1);
  }
  // The same range again is no change; a range of a NaN is refused.
  const std::uint64_t passes = ruler.passCount();
  ruler.setRange(1e6, -1e6);
  const qttest::TWarnings warnings;
  ruler.setRange(0, std::nan(""));
  EXPECT_EQ(warnings.Messages().size(), 1u);
  EXPECT_EQ(ruler.xMax(), 1e6);
  EXPECT_EQ(ruler.passCount(), passes);
}

// Bound to a scroll area, both rulers follow every scroll and zoom with one
// pass each, and the value they show under a point of the canvas is that
// point's document position, in both looks.
TEST(Binding, FollowsScrollAndZoomWithOnePassEach) {
  for (const bool classic : {true, false}) {
    SCOPED_TRACE(classic ? "classic" : "canvas look");
    TCanvas canvas;
    for (VkRuler* r : {static_cast<VkRuler*>(canvas.Top), static_cast<VkRuler*>(canvas.Left)}) {
      r->setClassic(classic);
      r->setDocumentUnit(VkRuler::duMillimetres);
      r->setResolution(150);
      r->bindScrollArea(canvas.Area, 40);
    }
    Settle();
    QScrollBar* across = canvas.Area->horizontalScrollBar();
    QScrollBar* down = canvas.Area->verticalScrollBar();
    for (int step = 0; step < 100; ++step) {
      const std::uint64_t top = canvas.Top->passCount(), left = canvas.Left->passCount();
      if (step % 10 == 9) {
        const double zoom = 0.25 * (1 + step / 10);
        canvas.Top->setZoom(zoom);
        canvas.Left->setZoom(zoom);
      } else {
        across->setValue((1 + step * 37) % across->maximum());
        down->setValue((1 + step * 23) % down->maximum());
      }
      Settle();
      ASSERT_EQ(canvas.Top->passCount(), top + 1) << step;
      ASSERT_EQ(canvas.Left->passCount(), left + 1) << step;
      // A point of the content, and where the rulers put it.
      const QPoint point(500 + step, 300 + step);
      const QPoint viewport = canvas.Content->mapTo(canvas.Area->viewport(), point);
      if (!canvas.Area->viewport()->rect().contains(viewport)) continue;
      const double perMm = canvas.Top->zoom() * 150 / 25.4;
      const QPoint onTop = canvas.Content->mapTo(&canvas.Window, point) -
                           canvas.Top->mapTo(&canvas.Window, QPoint(0, 0));
      const QPoint onLeft = canvas.Content->mapTo(&canvas.Window, point) -
                            canvas.Left->mapTo(&canvas.Window, QPoint(0, 0));
      EXPECT_NEAR(*canvas.Top->positionAtPixel(onTop.x()), (point.x() - 40) / perMm, 1e-9);
      EXPECT_NEAR(*canvas.Left->positionAtPixel(onLeft.y()), (point.y() - 40) / perMm, 1e-9);
    }
  }
}

// In the canvas look a scroll by k pixels shows the same picture shifted by
// k pixels where the two overlap, labels included.
TEST(CanvasLook, ScrollShiftsThePictureExactly) {
  TCanvas canvas;
  canvas.Top->setClassic(false);
  canvas.Top->bindScrollArea(canvas.Area);
  canvas.Area->horizontalScrollBar()->setValue(325);
  Settle();
  const TPixels before = qttest::Picture(*canvas.Top);
  for (const int k : {20, 37, 111}) {
    SCOPED_TRACE(k);
    canvas.Area->horizontalScrollBar()->setValue(325 + k);
    Settle();
    const TPixels after = qttest::Picture(*canvas.Top);
    int differing = 0;
    for (int y = 0; y < after.Height; ++y)
      for (int x = 0; x + k < after.Width; ++x) differing += after.At(x, y) != before.At(x + k, y);
    EXPECT_EQ(differing, 0);
  }
}

// A new ruler has the canvas look, which takes the palette's colours: a dark
// palette gives a dark ruler with light ticks and labels.
TEST(CanvasLook, DarkPaletteGivesADarkRuler) {
  VkHRuler ruler;
  EXPECT_FALSE(ruler.classic());
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  ruler.setPalette(dark);
  ruler.resize(400, 30);
  ruler.show();
  Settle();
  const TPixels picture = qttest::Picture(ruler);
  int background = 0, light = 0;
  for (const std::uint32_t c : picture.Values) {
    background += c == 0x202020;
    light += c == 0xeeeeee;
  }
  EXPECT_GT(background, static_cast<int>(picture.Values.size()) / 2);
  EXPECT_GT(light, 50) << "ticks and labels in the text colour";
}

void Mouse(QWidget& target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target.mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

// A press on the ruler dragged into the canvas makes a guide at the value
// under the pointer, which follows it; pressed again and dragged back onto
// the ruler, it goes. Guides and the highlight cost no pass.
TEST(Guides, DraggedOutAndBack) {
  TCanvas canvas;
  VkHRuler& ruler = *canvas.Top;
  ruler.setRange(0, 200);
  Settle();
  const std::uint64_t passes = ruler.passCount();
  QSignalSpy added(&ruler, &VkRuler::guideAdded);
  QSignalSpy moved(&ruler, &VkRuler::guideMoved);
  QSignalSpy removed(&ruler, &VkRuler::guideRemoved);
  Mouse(ruler, QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
  Mouse(ruler, QEvent::MouseMove, {100, 20}, Qt::LeftButton);  // still on the ruler
  EXPECT_EQ(added.count(), 0);
  Mouse(ruler, QEvent::MouseMove, {150, 80}, Qt::LeftButton);  // in the canvas
  ASSERT_EQ(added.count(), 1);
  EXPECT_DOUBLE_EQ(added[0][1].toDouble(), *ruler.positionAtPixel(150));
  Mouse(ruler, QEvent::MouseMove, {170.5, 90}, Qt::LeftButton);
  ASSERT_EQ(moved.count(), 1);
  Mouse(ruler, QEvent::MouseButtonRelease, {170.5, 90}, Qt::NoButton);
  ASSERT_EQ(ruler.guides().size(), 1);
  EXPECT_DOUBLE_EQ(ruler.guides()[0], *ruler.positionAtPixel(170.5));
  Settle();
  const auto mark = static_cast<int>(std::lround(*ruler.pixelOfPosition(ruler.guides()[0])));
  EXPECT_EQ(qttest::Picture(ruler).At(mark, 5),
            ruler.palette().color(QPalette::Link).rgb() & 0xFFFFFFu);

  Mouse(ruler, QEvent::MouseButtonPress, {170, 10}, Qt::LeftButton);  // on its mark
  Mouse(ruler, QEvent::MouseMove, {120, 70}, Qt::LeftButton);
  EXPECT_EQ(added.count(), 1) << "the same guide, moved";
  Mouse(ruler, QEvent::MouseMove, {60, 12}, Qt::LeftButton);  // back over the ruler
  Mouse(ruler, QEvent::MouseButtonRelease, {60, 12}, Qt::NoButton);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_TRUE(ruler.guides().isEmpty());

  const TPixels plain = qttest::Picture(ruler);
  ruler.setHighlight(150, 50);
  Settle();
  const TPixels shaded = qttest::Picture(ruler);
  const int from = static_cast<int>(std::ceil(*ruler.pixelOfPosition(50)));
  const int to = static_cast<int>(std::floor(*ruler.pixelOfPosition(150)));
  for (int x = 0; x < plain.Width; ++x) {
    const bool inside = x >= from && x < to;
    if (x >= from - 1 && x <= to) continue;  // the span's edge pixels
    EXPECT_EQ(shaded.At(x, 20) != plain.At(x, 20), inside) << x;
  }
  EXPECT_EQ(ruler.passCount(), passes);
}

}  // namespace
