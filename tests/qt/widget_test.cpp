// The Qt ruler widgets on Qt's offscreen platform (or on an X server, with
// the xcb platform): their pictures against `vkruler render`, the device
// pixel ratio, the Qt properties against the rulers' property table, their
// notifications, the marker under pointer motion, and bad input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "QtTestSupport.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"
#include "vkrulers/VkRulers.h"

namespace {

using testsupport::TPixels;

// A ruler in the rulers' own look, the one `vkruler render` draws.
std::unique_ptr<VkRuler> NewRuler(bool horizontal) {
  std::unique_ptr<VkRuler> ruler;
  if (horizontal)
    ruler = std::make_unique<VkHRuler>();
  else
    ruler = std::make_unique<VkVRuler>();
  ruler->setClassic(true);
  return ruler;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A property set of the picture table: the words of `vkruler render --set`
// and the same value as a Qt property.
struct TSet {
  const char* Word;
  const char* Name;
  QVariant Value;
};
struct TPictureCase {
  const char* Label;
  bool Horizontal;
  int Width, Height;
  std::vector<TSet> Sets;
};

// The property sets of the GTK widget's picture tests.
const std::vector<TPictureCase>& PictureCases() {
  static const std::vector<TPictureCase> cases = {
      {"hruler defaults", true, 320, 33, {}},
      {"vruler defaults", false, 33, 240, {}},
      {"hruler range and decimals",
       true,
       400,
       40,
       {{"XMin=-1.5", "xMin", -1.5}, {"XMax=2.5", "xMax", 2.5}, {"Decimals=1", "decimals", 1}}},
      {"hruler millimetres at the bottom, colours of its own",
       true,
       500,
       33,
       {{"LengthUnits=luActualMM", "lengthUnits", "luActualMM"},
        {"DivisionPlacement=dpBottom", "divisionPlacement", "dpBottom"},
        {"Color=clNavy", "color", QColor("#000080")},
        {"TicColor=clYellow", "ticColor", QColor("#ffff00")},
        {"Font.Color=clYellow", "fontColor", QColor("#ffff00")}}},
      {"hruler inches right to left, bevels",
       true,
       420,
       33,
       {{"LengthUnits=luActualInches", "lengthUnits", "luActualInches"},
        {"InchDivisions=16", "inchDivisions", 16},
        {"LeftToRight=false", "leftToRight", false},
        {"BevelInner=bvLowered", "bevelInner", "bvLowered"},
        {"BevelWidth=2", "bevelWidth", 2}}},
      {"vruler millimetres bottom to top, middle ticks, larger font",
       false,
       40,
       300,
       {{"LengthUnits=luActualMM", "lengthUnits", "luActualMM"},
        {"BottomToTop=true", "bottomToTop", true},
        {"DivisionPlacement=dpVMiddle", "divisionPlacement", "dpVMiddle"},
        {"Font.Size=8", "font", QFont("arial", 8)}}},
      {"vruler scientific labels, no border",
       false,
       33,
       260,
       {{"YMin=0", "yMin", 0.0},
        {"YMax=0.000002", "yMax", 0.000002},
        {"AutoLabelFormat=true", "autoLabelFormat", true},
        {"ShowBorder=false", "showBorder", false}}},
  };
  return cases;
}

// The words that give `vkruler render` the widget's size.
std::vector<std::string> RenderWords(const TPictureCase& c) {
  std::vector<std::string> words;
  for (const TSet& s : c.Sets) words.push_back(s.Word);
  words.push_back("Width=" + std::to_string(c.Width));
  words.push_back("Height=" + std::to_string(c.Height));
  return words;
}

int Differing(const TPixels& shown, const TPixels& expected) {
  int differing = 0;
  for (int y = 0; y < shown.Height; ++y)
    for (int x = 0; x < shown.Width; ++x)
      if (shown.At(x, y) != expected.At(x, y) && differing++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": shown " << std::hex << shown.At(x, y)
                      << ", rendered " << expected.At(x, y);
  return differing;
}

// The resolution a widget's rulers draw at: its screen's physical one.
int ScreenPpi(const QWidget& widget) {
  return static_cast<int>(std::lround(widget.screen()->physicalDotsPerInchX()));
}

qreal Ratio() {
  return qApp->primaryScreen()->devicePixelRatio();
}

class Widget : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Ratio() != 1) GTEST_SKIP() << "for a device pixel ratio of 1";
  }
};

// At a ratio of 1 the widget shows exactly what `vkruler render` draws of a
// form holding the same ruler, for both classes and every property set.
TEST_F(Widget, PictureEqualsRenderedForm) {
  for (const TPictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.Label);
    const std::unique_ptr<VkRuler> ruler = NewRuler(c.Horizontal);
    for (const TSet& s : c.Sets) ASSERT_TRUE(ruler->setProperty(s.Name, s.Value)) << s.Name;
    ruler->resize(c.Width, c.Height);
    ruler->show();
    Settle();
    const TPixels shown = qttest::Picture(*ruler);
    const TPixels expected = qttest::Rendered(c.Horizontal, RenderWords(c), ScreenPpi(*ruler));
    ASSERT_EQ(shown.Width, expected.Width);
    ASSERT_EQ(shown.Height, expected.Height);
    EXPECT_EQ(Differing(shown, expected), 0);
  }
}

// The Qt properties are the ruler's table: every entry has a Qt property of
// its name in lower camel case and of the Qt type of its kind, or is one Qt
// has of its own; the enumerations are the table's, member for member.
TEST(Properties, EveryTableEntryIsAQtProperty) {
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "VkHRuler" : "VkVRuler");
    const std::unique_ptr<VkRuler> ruler = NewRuler(horizontal);
    const QMetaObject* meta = ruler->metaObject();
    const std::span<const vcl::TPropInfo> table =
        horizontal ? vkrulers::THRuler::Properties() : vkrulers::TVRuler::Properties();
    // Qt's own: the place and the length along the ruler are the geometry.
    const std::map<std::string_view, const char*> qtOwn = {
        {"Align", "geometry"},
        {"Visible", "visible"},
        {"Left", "geometry"},
        {"Top", "geometry"},
        {horizontal ? "Width" : "Height", "geometry"},
        {horizontal ? "Height" : "Width", "thickness"}};
    std::set<std::string> published;
    for (const vcl::TPropInfo& prop : table) {
      SCOPED_TRACE(std::string(prop.Name));
      std::string name(prop.Name);
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
      if (auto own = qtOwn.find(prop.Name); own != qtOwn.end()) name = own->second;
      const int index = meta->indexOfProperty(name.c_str());
      ASSERT_GE(index, 0) << "no Qt property " << name;
      const QMetaProperty p = meta->property(index);
      published.insert(name);
      if (qtOwn.count(prop.Name)) continue;
      EXPECT_TRUE(p.isWritable() && p.isDesignable() && p.hasNotifySignal());
      EXPECT_GE(index, QWidget::staticMetaObject.propertyCount()) << "declared by the ruler";
      switch (prop.Kind) {
        case vcl::TPropKind::Real:
          EXPECT_EQ(p.metaType(), QMetaType::fromType<double>());
          break;
        case vcl::TPropKind::Integer:
          EXPECT_EQ(p.metaType(), QMetaType::fromType<int>());
          break;
        case vcl::TPropKind::Boolean:
          EXPECT_EQ(p.metaType(), QMetaType::fromType<bool>());
          break;
        case vcl::TPropKind::Color:
          EXPECT_EQ(p.metaType(), QMetaType::fromType<QColor>());
          break;
        case vcl::TPropKind::Object:
          EXPECT_EQ(p.metaType(), QMetaType::fromType<QFont>());
          EXPECT_GE(meta->indexOfProperty("fontColor"), 0);
          published.insert("fontColor");
          break;
        case vcl::TPropKind::Enumeration: {
          ASSERT_TRUE(p.isEnumType());
          const QMetaEnum e = p.enumerator();
          ASSERT_EQ(static_cast<std::size_t>(e.keyCount()), prop.Enum->Members.size());
          for (int k = 0; k < e.keyCount(); ++k) {
            EXPECT_EQ(e.key(k), prop.Enum->Members[static_cast<std::size_t>(k)].Name);
            EXPECT_EQ(e.value(k), prop.Enum->Members[static_cast<std::size_t>(k)].Value);
          }
          break;
        }
        case vcl::TPropKind::String:
          EXPECT_EQ(p.metaType(), QMetaType::fromType<QString>());
          break;
      }
    }
    // And nothing of the ruler's besides the table, but for the marker and
    // the canvas's properties, which are the widget's own.
    const std::set<std::string> kWidgetOwn = {"position",     "showMarker", "classic",
                                              "documentUnit", "resolution", "zoom"};
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      const std::string name = meta->property(i).name();
      if (kWidgetOwn.count(name)) continue;
      EXPECT_EQ(published.count(name), 1u) << name << " is not in the table";
    }
  }
}

// Counts each notify signal of the ruler's properties, and checks that it
// carries the property's new value.
struct TNotifyCount {
  std::vector<std::pair<std::string, std::unique_ptr<QSignalSpy>>> Spies;
  explicit TNotifyCount(QObject& object) {
    const QMetaObject* meta = object.metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      Spies.emplace_back(p.name(), std::make_unique<QSignalSpy>(&object, p.notifySignal()));
    }
  }
  std::map<std::string, int> Counts(const std::map<std::string, QVariant>& values) const {
    std::map<std::string, int> counts;
    for (const auto& [name, spy] : Spies) {
      if (spy->isEmpty()) continue;
      counts[name] = static_cast<int>(spy->count());
      EXPECT_EQ(spy->last().value(0), values.at(name)) << name;
    }
    return counts;
  }
};

// Each set notifies exactly the properties whose values changed, once each,
// the ones the ruler changes by itself included; an equal value notifies
// nothing and paints nothing. So does a change made on the hosted ruler.
TEST_F(Widget, NotifyOncePerChangedProperty) {
  struct TStep {
    const char* Name;
    QVariant Value;
    std::vector<std::string> AlsoChanged;  // besides the property set
  };
  const std::vector<TStep> steps = {
      {"xMin", 500.0, {"xMax"}},  // the span guard moves xMax on the pass
      {"xMin", 500.0, {}},        // the same value: nothing
      {"decimals", 3, {"autoDecimals"}},
      {"autoDecimals", true, {"decimals"}},
      {"xMax", 2000000.0, {"decimals"}},
      {"autoLabelFormat", true, {"labelFormat"}},  // the long range's labels turn scientific
      {"ticColor", QColor("#ff0000"), {"autoColor"}},
      {"autoColor", true, {"ticColor"}},  // the automatic colour is back on the pass
      {"font", QFont("Liberation Sans", 7), {}},
      {"thickness", 40, {}},
      {"lengthUnits", "luActualMM", {}},
  };
  VkHRuler ruler;
  ruler.resize(400, 33);
  ruler.show();
  Settle();
  for (const TStep& step : steps) {
    SCOPED_TRACE(std::string(step.Name) + "=" + step.Value.toString().toStdString());
    const auto before = qttest::RulerValues(ruler);
    const std::uint64_t passes = ruler.passCount();
    const TNotifyCount notify(ruler);
    ASSERT_TRUE(ruler.setProperty(step.Name, step.Value));
    Settle();
    const auto after = qttest::RulerValues(ruler);
    std::map<std::string, int> changed;
    for (const auto& [name, value] : after)
      if (before.at(name) != value) changed[name] = 1;
    EXPECT_EQ(notify.Counts(after), changed);
    for (const std::string& name : step.AlsoChanged) EXPECT_EQ(changed.count(name), 1u) << name;
    if (changed.empty()) {
      EXPECT_EQ(ruler.passCount(), passes);
    }
  }
  // Through the ruler's own interface: noticed after the pass it runs.
  const TNotifyCount notify(ruler);
  ruler.ruler().SetXMax(3000000);
  ruler.ruler().SetDecimals(2);
  Settle();
  const auto counts = notify.Counts(qttest::RulerValues(ruler));
  EXPECT_EQ(counts,
            (std::map<std::string, int>{{"xMax", 1}, {"decimals", 1}, {"autoDecimals", 1}}));
}

// Properties set before the widget is first shown, as uic's and QUiLoader's
// code sets them, cost one pass at the first size, and a set through the
// widget afterwards one more.
TEST_F(Widget, PropertiesBeforeTheFirstShowCostOnePass) {
  VkHRuler ruler;
  ruler.setXMin(-20);
  ruler.setXMax(-30);  // below the minimum: no pass sees half a range
  ruler.setXMax(80);
  ruler.setDecimals(1);
  ruler.setLengthUnits(VkRuler::luCustom);
  ruler.setTicColor(Qt::darkBlue);
  ruler.setBevelInner(VkRuler::bvLowered);
  ruler.setBevelWidth(2);
  ruler.setInchDivisions(10);
  ruler.setAutoLabelFormat(true);
  ruler.setFont(QFont("Liberation Sans", 7));
  EXPECT_EQ(ruler.passCount(), 0u);
  ruler.resize(300, 33);
  ruler.show();
  Settle();
  EXPECT_EQ(ruler.passCount(), 1u);
  EXPECT_EQ(ruler.xMin(), -20);
  EXPECT_EQ(ruler.xMax(), 80);
  ruler.setXDiv(5);
  Settle();
  EXPECT_EQ(ruler.passCount(), 2u);
}

// A set through the widget repaints it: its picture changes.
TEST_F(Widget, SetRepaints) {
  VkVRuler ruler;
  ruler.setClassic(true);
  ruler.resize(33, 300);
  ruler.show();
  Settle();
  const TPixels before = qttest::Picture(ruler);
  ruler.setLengthUnits(VkRuler::luActualMM);
  Settle();
  EXPECT_NE(qttest::Picture(ruler).Values, before.Values);
}

// The paint events a widget receives.
struct TPaintLog : QObject {
  std::vector<QRegion> Regions;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      Regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// Over a tracked widget the marker follows the pointer: its position is the
// ruler's value under the pointer, it repaints the marker's old and new
// columns only, it runs no ruler pass, and it hides when the pointer leaves.
TEST_F(Widget, MarkerFollowsPointerWithoutAPass) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* ruler = new VkHRuler;
  auto* canvas = new QWidget;
  canvas->setMinimumSize(400, 200);
  layout->addWidget(ruler);
  layout->addWidget(canvas);
  window.show();
  // On a window system the paints wait for the window to be shown on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
  ruler->trackWidget(canvas);
  TPaintLog paints;
  ruler->installEventFilter(&paints);
  const std::uint64_t passes = ruler->passCount();
  const QColor highlight = ruler->palette().color(QPalette::Highlight);
  int last = 40;
  for (const int x : {40, 41, 150, 399}) {
    SCOPED_TRACE(x);
    paints.Regions.clear();
    const QPointF at(x, 100);
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.Regions.empty(); }, 2000)) << "no repaint";
    Settle();
    ASSERT_TRUE(ruler->showMarker());
    EXPECT_DOUBLE_EQ(ruler->position(), *ruler->positionAtPixel(x));
    const QRegion columns =
        QRegion(last, 0, 1, ruler->height()) + QRegion(x, 0, 1, ruler->height());
    for (const QRegion& region : paints.Regions)
      EXPECT_TRUE(region.subtracted(columns).isEmpty()) << "only the marker's columns";
    last = x;
    const QImage picture = ruler->grab().toImage();
    EXPECT_EQ(picture.pixelColor(x, 16), highlight);
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(canvas, &leave);
  EXPECT_FALSE(ruler->showMarker());
  Settle();
  EXPECT_EQ(ruler->passCount(), passes);
  // A destroyed canvas is tracked no more.
  delete canvas;
  ruler->setShowMarker(true);
  Settle();
}

// The ruler's part of what the window shows, in device pixels, each as
// 0xRRGGBB: the pixels its paints left in the window (read back from the
// screen), not a fresh paint of the widget.
TPixels OnScreen(QWidget& window, QWidget& ruler) {
  const qreal ratio = window.devicePixelRatioF();
  const QImage shot =
      window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QRect area(ruler.mapTo(&window, QPoint(0, 0)) * ratio, ruler.size() * ratio);
  if (!shot.rect().contains(area)) {
    ADD_FAILURE() << "the screen's picture of the window lacks the ruler";
    return {};
  }
  TPixels pixels;
  pixels.Width = area.width();
  pixels.Height = area.height();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) pixels.Values.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

// As the marker moves (to the next pixel, across a guide's mark, into and out
// of the highlighted range, to the far end), the window shows exactly what a
// whole paint of the widget draws: the repaint of its two columns leaves no
// trace of the old marker and writes nothing beside them, in both looks and
// along both axes, whichever way the paint reaches the window.
void MarkerMovesShowAsPainted() {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(3, 5, 0, 0);
  layout->setSpacing(0);
  auto* top = new VkHRuler;
  top->setClassic(true);
  top->setFixedSize(400, 33);
  auto* left = new VkVRuler;  // the canvas look
  left->setFixedSize(30, 300);
  auto* canvas = new QWidget;
  canvas->setFixedSize(400, 100);
  layout->addWidget(top);
  layout->addWidget(left);
  layout->addWidget(canvas);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
  const QSize grabbed =
      window.screen()->grabWindow(window.winId(), 0, 0, window.width(), window.height()).size();
  if (grabbed != window.size() * window.devicePixelRatioF())
    GTEST_SKIP() << "this platform's screen picture of a window is not in device pixels";
  // A guide dragged out of the top ruler at pixel 150, and a highlighted range.
  auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, top->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(top, &event);
  };
  mouse(QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {150, 80}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {150, 80}, Qt::NoButton);
  ASSERT_EQ(top->guides().size(), 1);
  top->setHighlight(*top->positionAtPixel(200), *top->positionAtPixel(260));
  Settle();
  for (VkRuler* ruler : {static_cast<VkRuler*>(top), static_cast<VkRuler*>(left)}) {
    SCOPED_TRACE(ruler->metaObject()->className());
    ruler->setShowMarker(true);
    for (const int px : {40, 41, 150, 151, 230, 231, 299, 0}) {
      SCOPED_TRACE(px);
      ruler->setPosition(*ruler->positionAtPixel(px));
      Settle();
      const TPixels shown = OnScreen(window, *ruler);
      const TPixels painted = qttest::Picture(*ruler);
      ASSERT_EQ(shown.Width, painted.Width);
      ASSERT_EQ(shown.Height, painted.Height);
      ASSERT_EQ(Differing(shown, painted), 0);
    }
    ruler->setShowMarker(false);
    Settle();
    EXPECT_EQ(Differing(OnScreen(window, *ruler), qttest::Picture(*ruler)), 0);
  }
}

TEST_F(Widget, MarkerMovesShowAsPainted) {
  MarkerMovesShowAsPainted();
}

// A value the ruler cannot take is refused with a warning naming the class
// and the property; nothing changes and nothing is drawn.
TEST_F(Widget, BadInputWarnsAndChangesNothing) {
  QFont pixelFont("arial");
  pixelFont.setPixelSize(12);
  const struct {
    const char* Name;
    QVariant Value;
    const char* Says;
  } cases[] = {
      {"xMin", std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"decimals", 256, "outside 0 to 255"},
      {"decimals", -1, "outside 0 to 255"},
      {"color", QColor(10, 20, 30, 128), "opaque"},
      {"ticColor", QColor(), "invalid"},
      {"fontColor", QColor(1, 2, 3, 0), "opaque"},
      {"font", pixelFont, "points"},
      {"thickness", 0, "thickness"},
      {"position", std::numeric_limits<double>::infinity(), "not a position"},
  };
  VkHRuler ruler;
  ruler.resize(300, 33);
  ruler.show();
  Settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto before = qttest::RulerValues(ruler);
    const std::uint64_t passes = ruler.passCount();
    const qttest::TWarnings warnings;
    ruler.setProperty(c.Name, c.Value);
    Settle();
    ASSERT_EQ(warnings.Messages().size(), 1u);
    const QString message = warnings.Messages()[0];
    EXPECT_TRUE(message.startsWith(QString("VkHRuler.") + c.Name)) << message.toStdString();
    EXPECT_TRUE(message.contains(c.Says)) << message.toStdString();
    EXPECT_EQ(qttest::RulerValues(ruler), before);
    EXPECT_EQ(ruler.passCount(), passes);
  }
}

class Ratio2 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Ratio() != 2) GTEST_SKIP() << "for QT_SCALE_FACTOR=2";
  }
};

// At a ratio of 2 every pixel of a tick row is a 2 x 2 block of device
// pixels at twice its place in the picture of ratio 1, and the labels are
// drawn at the device's resolution.
TEST_F(Ratio2, TicksCoverWholeDevicePixels) {
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "VkHRuler" : "VkVRuler");
    const std::unique_ptr<VkRuler> ruler = NewRuler(horizontal);
    ruler->setBevelInner(VkRuler::bvLowered);
    const int w = horizontal ? 300 : 33, h = horizontal ? 33 : 300;
    ruler->resize(w, h);
    ruler->show();
    Settle();
    const TPixels shown = qttest::Picture(*ruler);
    ASSERT_EQ(shown.Width, 2 * w);
    ASSERT_EQ(shown.Height, 2 * h);
    const TPixels single = qttest::Rendered(
        horizontal,
        {"BevelInner=bvLowered", "Width=" + std::to_string(w), "Height=" + std::to_string(h)},
        ScreenPpi(*ruler));
    ASSERT_EQ(single.Width, w);
    int ticks = 0;
    for (int along = 0; along < (horizontal ? w : h); ++along) {
      for (int across = 0; across < 5; ++across) {
        const int x = horizontal ? along : across, y = horizontal ? across : along;
        const std::uint32_t c = single.At(x, y);
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            ASSERT_EQ(shown.At(2 * x + dx, 2 * y + dy), c) << x << "," << y;
        ticks += c == 0 ? 1 : 0;
      }
    }
    EXPECT_GT(ticks, 10);
    int finer = 0;
    for (int along = 0; along < (horizontal ? w : h); ++along) {
      for (int across = 5; across < (horizontal ? h : w) - 5; ++across) {
        const int x = horizontal ? along : across, y = horizontal ? across : along;
        const std::uint32_t c = shown.At(2 * x, 2 * y);
        if (shown.At(2 * x + 1, 2 * y) != c || shown.At(2 * x, 2 * y + 1) != c ||
            shown.At(2 * x + 1, 2 * y + 1) != c)
          ++finer;
      }
    }
    EXPECT_GT(finer, 20);
  }
}

TEST_F(Ratio2, MarkerMovesShowAsPainted) {
  MarkerMovesShowAsPainted();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
