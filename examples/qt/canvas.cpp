// A canvas viewer with rulers: an image in a scroll area with zoom buttons
// and Ctrl+wheel zoom, rulers along its top and left edges in millimetres of
// the image at 150 pixels per inch that follow scrolling and zooming,
// markers that follow the pointer, guides dragged out of the rulers and drawn
// on the canvas, and the selection (drag on the canvas) shaded on both rulers.
//   vkrulers-qt-canvas [IMAGE] [--dark] [--classic] [--quit-after MS] [--grab FILE.png]
#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"

namespace {

constexpr double kResolution = 150;  // the image's pixels per inch
constexpr double kMargin = 24;       // around the image, in widget pixels

// The image at the zoom, with the guides and the selection over it.
class TCanvas : public QWidget {
 public:
  explicit TCanvas(QImage image) : FImage(std::move(image)) { setMouseTracking(true); }
  double Zoom() const { return FZoom; }
  void SetZoom(double zoom) {
    FZoom = std::clamp(zoom, 0.25, 8.0);
    setFixedSize(QSize(int(FImage.width() * FZoom + 2 * kMargin),
                       int(FImage.height() * FZoom + 2 * kMargin)));
    update();
  }
  // Guides in millimetres of the image, across (x) and down (y).
  QList<double> Across, Down;
  std::function<void(QRectF)> OnSelection;

 protected:
  double PerMm() const { return FZoom * kResolution / 25.4; }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.drawImage(QRectF(kMargin, kMargin, FImage.width() * FZoom, FImage.height() * FZoom), FImage);
    p.setPen(QPen(QColor(0, 160, 255), 0));
    for (double x : Across)
      p.drawLine(QPointF(kMargin + x * PerMm(), 0), QPointF(kMargin + x * PerMm(), height()));
    for (double y : Down)
      p.drawLine(QPointF(0, kMargin + y * PerMm()), QPointF(width(), kMargin + y * PerMm()));
    if (!FSelection.isNull()) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 0, Qt::DashLine));
      p.drawRect(FSelection);
    }
  }
  void mousePressEvent(QMouseEvent* e) override { FFrom = e->position(); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    FSelection = QRectF(FFrom, e->position()).normalized();
    if (OnSelection)
      OnSelection(QRectF((FSelection.left() - kMargin) / PerMm(),
                         (FSelection.top() - kMargin) / PerMm(), FSelection.width() / PerMm(),
                         FSelection.height() / PerMm()));
    update();
  }

 private:
  QImage FImage;
  double FZoom = 1;
  QPointF FFrom;
  QRectF FSelection;
};

// A picture to measure when no image is given: a grid every centimetre.
QImage SampleImage() {
  QImage image(1200, 900, QImage::Format_RGB32);
  image.fill(QColor(250, 248, 240));
  QPainter p(&image);
  const double perCm = kResolution / 2.54;
  p.setPen(QColor(200, 200, 220));
  for (double x = 0; x < image.width(); x += perCm)
    p.drawLine(QPointF(x, 0), QPointF(x, image.height()));
  for (double y = 0; y < image.height(); y += perCm)
    p.drawLine(QPointF(0, y), QPointF(image.width(), y));
  p.setBrush(QColor(240, 120, 80));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(4 * perCm, 3 * perCm), 2 * perCm, 2 * perCm);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString imageFile, grabFile;
  bool dark = false, classic = false;
  int quitAfter = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dark") == 0)
      dark = true;
    else if (std::strcmp(argv[i], "--classic") == 0)
      classic = true;
    else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc)
      quitAfter = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc)
      grabFile = argv[++i];
    else
      imageFile = argv[i];
  }
  if (dark) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    QApplication::setPalette(palette);
  }
  QImage image = imageFile.isEmpty() ? SampleImage() : QImage(imageFile);
  if (image.isNull()) {
    std::fprintf(stderr, "vkrulers-qt-canvas: cannot read the image %s\n", qPrintable(imageFile));
    return 1;
  }

  QWidget window;
  auto* grid = new QGridLayout(&window);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* canvas = new TCanvas(image);
  canvas->SetZoom(1);
  auto* area = new QScrollArea;
  area->setWidget(canvas);
  area->setFrameShape(QFrame::NoFrame);
  auto* top = new VkHRuler;
  auto* left = new VkVRuler;
  auto* zoomIn = new QToolButton;
  zoomIn->setText("+");
  auto* zoomOut = new QToolButton;
  zoomOut->setText("-");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(zoomOut);
  buttons->addWidget(zoomIn);
  buttons->addStretch();
  grid->addWidget(top, 0, 1);
  grid->addWidget(left, 1, 0);
  grid->addWidget(area, 1, 1);
  grid->addLayout(buttons, 2, 0, 1, 2);

  // The rulers' wiring: look, document, scroll area, pointer.
  for (VkRuler* ruler : {static_cast<VkRuler*>(top), static_cast<VkRuler*>(left)}) {
    ruler->setClassic(classic);
    ruler->setDocumentUnit(VkRuler::duMillimetres);
    ruler->setResolution(kResolution);
    ruler->bindScrollArea(area, kMargin);
    ruler->trackWidget(canvas);
  }

  // Guides dragged out of a ruler are drawn on the canvas.
  auto guidesOf = [canvas](VkRuler* ruler, QList<double>* into) {
    auto changed = [=] {
      *into = ruler->guides();
      canvas->update();
    };
    QObject::connect(ruler, &VkRuler::guideAdded, canvas, changed);
    QObject::connect(ruler, &VkRuler::guideMoved, canvas, changed);
    QObject::connect(ruler, &VkRuler::guideRemoved, canvas, changed);
  };
  guidesOf(top, &canvas->Across);
  guidesOf(left, &canvas->Down);
  // The selection's extent shaded on both rulers.
  canvas->OnSelection = [top, left](QRectF mm) {
    top->setHighlight(mm.left(), mm.right());
    left->setHighlight(mm.top(), mm.bottom());
  };

  // Zoom: the buttons and Ctrl+wheel, the rulers with the canvas.
  auto zoomBy = [=](double factor) {
    canvas->SetZoom(canvas->Zoom() * factor);
    top->setZoom(canvas->Zoom());
    left->setZoom(canvas->Zoom());
  };
  QObject::connect(zoomIn, &QToolButton::clicked, canvas, [=] { zoomBy(1.25); });
  QObject::connect(zoomOut, &QToolButton::clicked, canvas, [=] { zoomBy(0.8); });
  struct TWheelZoom : QObject {
    std::function<void(double)> Zoom;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::Wheel) return false;
      auto* wheel = static_cast<QWheelEvent*>(e);
      if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
      Zoom(wheel->angleDelta().y() > 0 ? 1.25 : 0.8);
      return true;
    }
  } wheelZoom;
  wheelZoom.Zoom = zoomBy;
  area->viewport()->installEventFilter(&wheelZoom);

  window.resize(760, 540);
  window.setWindowTitle("Rulers on a canvas");
  window.show();
  if (!grabFile.isEmpty()) {
    QTimer::singleShot(0, &window, [&] {
      // A scene to show: scrolled in, a guide each way, a selection, the markers.
      area->horizontalScrollBar()->setValue(60);
      canvas->Across = {40.0};
      canvas->Down = {30.0};
      top->setHighlight(20, 55);
      left->setHighlight(15, 40);
      top->setPosition(47);
      top->setShowMarker(true);
      left->setPosition(25);
      left->setShowMarker(true);
      QTimer::singleShot(50, &window, [&] {
        if (!window.grab().save(grabFile))
          std::fprintf(stderr, "cannot write %s\n", qPrintable(grabFile));
        QApplication::quit();
      });
    });
  }
  if (quitAfter >= 0) QTimer::singleShot(quitAfter, &app, &QApplication::quit);
  return app.exec();
}
