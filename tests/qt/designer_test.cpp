// The Qt Designer plugin as Designer loads it (QPluginLoader), a form made
// with it compiled by uic into this program, the same form loaded at run time
// by QUiLoader through the plugin, and (on an X server) the real Designer:
// both rulers dragged from its widget box onto a form, a property edited in
// its property editor, the form saved and loaded again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUiLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "QtTestSupport.h"
#include "ui_rulers.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"

namespace {

const QString kPluginDir = VKRULERS_QT_PLUGIN_DIR "/designer";
const QString kPlugin = kPluginDir + "/libvkrulers-designer.so";
const QString kForm = VKRULERS_EXAMPLE_UI;

TEST(DesignerPlugin, ListsBothRulersInVkGraphAndCreatesThem) {
  QPluginLoader loader(kPlugin);
  QObject* instance = loader.instance();
  ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
  auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance);
  ASSERT_NE(collection, nullptr);
  const QList<QDesignerCustomWidgetInterface*> widgets = collection->customWidgets();
  std::set<QString> names;
  for (QDesignerCustomWidgetInterface* w : widgets) {
    SCOPED_TRACE(w->name().toStdString());
    names.insert(w->name());
    EXPECT_EQ(w->group(), "VkGraph");
    EXPECT_EQ(w->includeFile(), "vkrulers-qt/" + w->name() + ".h");
    EXPECT_FALSE(w->toolTip().isEmpty());
    EXPECT_FALSE(w->whatsThis().isEmpty());
    EXPECT_FALSE(w->isContainer());
    // The package's palette bitmap: 24 x 24, in several of its 16 colours.
    const QImage icon = w->icon().pixmap(24, 24).toImage();
    ASSERT_EQ(icon.size(), QSize(24, 24));
    std::set<QRgb> colours;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) colours.insert(icon.pixel(x, y));
    EXPECT_GE(colours.size(), 2u);
    EXPECT_LE(colours.size(), 16u);

    const std::unique_ptr<QWidget> made(w->createWidget(nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->metaObject()->className(), w->name());
    // Every property the ruler declares is one Designer's property editor edits.
    const QMetaObject* meta = made->metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      EXPECT_TRUE(p.isWritable() && p.isDesignable() && p.isStored()) << p.name();
    }

    // The DOM XML is a form QUiLoader reads: it makes the ruler at its size,
    // with a new ruler's values.
    QUiLoader ui;
    ui.addPluginPath(kPluginDir);
    QByteArray xml = w->domXml().toUtf8();
    QBuffer buffer(&xml);
    const std::unique_ptr<QWidget> fromXml(ui.load(&buffer));
    ASSERT_NE(fromXml, nullptr) << ui.errorString().toStdString();
    EXPECT_EQ(fromXml->metaObject()->className(), w->name());
    EXPECT_EQ(fromXml->size(), made->sizeHint());
    EXPECT_EQ(qttest::RulerValues(*fromXml), qttest::RulerValues(*made));
  }
  EXPECT_EQ(names, (std::set<QString>{"VkHRuler", "VkVRuler"}));
  loader.unload();
}

// The example form, compiled by uic, and loaded by QUiLoader through the
// plugin, gives the same rulers with the values the form file sets.
TEST(DesignerForm, UicAndUiLoaderGiveTheSameRulers) {
  QWidget compiled;
  Ui::RulersForm form;
  form.setupUi(&compiled);
  // The form shows the package's own look.
  EXPECT_TRUE(form.topRuler->classic());
  EXPECT_TRUE(form.leftRuler->classic());
  EXPECT_EQ(form.topRuler->lengthUnits(), VkRuler::luActualMM);
  EXPECT_EQ(form.topRuler->divisionPlacement(), VkRuler::dpBottom);
  EXPECT_EQ(form.topRuler->color(), QColor(255, 255, 224));
  EXPECT_EQ(form.topRuler->bevelWidth(), 2);
  EXPECT_EQ(form.topRuler->font().family(), "Liberation Sans");
  EXPECT_EQ(form.topRuler->font().pointSize(), 7);
  EXPECT_EQ(form.leftRuler->yMin(), -50);
  EXPECT_EQ(form.leftRuler->yMax(), 250);
  EXPECT_FALSE(form.leftRuler->bottomToTop());
  EXPECT_EQ(form.leftRuler->divisionPlacement(), VkRuler::dpRight);

  QUiLoader loader;
  loader.addPluginPath(kPluginDir);
  EXPECT_TRUE(loader.availableWidgets().contains("VkHRuler"));
  EXPECT_TRUE(loader.availableWidgets().contains("VkVRuler"));
  QFile file(kForm);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::unique_ptr<QWidget> loaded(loader.load(&file));
  ASSERT_NE(loaded, nullptr) << loader.errorString().toStdString();
  for (const char* name : {"topRuler", "leftRuler"}) {
    SCOPED_TRACE(name);
    auto* ruler = loaded->findChild<VkRuler*>(name);
    ASSERT_NE(ruler, nullptr) << "not a VkRuler: the plugin did not make it";
    EXPECT_EQ(qttest::RulerValues(*ruler),
              qttest::RulerValues(*compiled.findChild<VkRuler*>(name)));
  }
  // Whatever the form sets, each ruler is drawn once when it is first shown.
  loaded->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (const VkRuler* ruler : loaded->findChildren<VkRuler*>()) EXPECT_EQ(ruler->passCount(), 1u);
}

// What the probe plugin inside the running Designer has said so far.
class TProbeReport {
 public:
  explicit TProbeReport(QString path) : FPath(std::move(path)) {}
  QStringList Lines() const {
    QFile file(FPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // The first line starting with `prefix`, waited for up to `ms`.
  QString WaitFor(const QString& prefix, int ms = 20000) const {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      for (const QString& line : Lines())
        if (line.startsWith(prefix)) return line;
      QThread::msleep(50);
    }
    return {};
  }
  QString Text() const { return Lines().join('\n'); }

 private:
  QString FPath;
};

// XTest input through xdotool; false when it fails.
bool Xdo(const QStringList& args) {
  return QProcess::execute("xdotool", args) == 0;
}

// A press on the widget box item at `from`, moved in steps to `to` and released:
// a drag as a hand gives it.
bool Drag(QPoint from, QPoint to) {
  bool done = Xdo({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())}) &&
              Xdo({"mousedown", "1"});
  for (int i = 1; done && i <= 10; ++i) {
    const QPoint at = from + (to - from) * i / 10;
    QThread::msleep(40);
    done = Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
  }
  QThread::msleep(150);
  return Xdo({"mouseup", "1"}) && done;
}

QPoint PointOf(const QStringList& words, int at) {
  return QPoint(words.value(at).toInt(), words.value(at + 1).toInt());
}

// Qt Designer itself, on the X server of $DISPLAY with a window manager: its
// widget box shows both rulers in "VkGraph" with their icons; both are
// dragged from it onto a new form by XTest, xMax is typed into the property
// editor, Designer's Save writes the form, and QUiLoader loads it with the
// plugin to the rulers and the value given.
TEST(DesignerGui, RulersDraggedEditedSavedAndLoaded) {
  const QString designer =
      QStandardPaths::findExecutable("designer", {"/usr/lib/qt6/bin", "/usr/lib/qt6/libexec"});
  if (designer.isEmpty()) GTEST_SKIP() << "Qt Designer (qt6-tools-dev-tools) is not installed";
  if (QString(VKRULERS_DESIGNER_PROBE_DIR).isEmpty())
    GTEST_SKIP() << "built with the sanitizers, whose runtime Designer cannot load plugins with";
  if (QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "xdotool is not installed";
  if (QStandardPaths::findExecutable("openbox").isEmpty())
    GTEST_SKIP() << "openbox (the window manager the keys go through) is not installed";
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server ($DISPLAY)";
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString reportPath = scratch.filePath("probe.txt");
  const QString saved = scratch.filePath("made.ui");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("HOME", scratch.path());  // Designer's settings, new
  env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
  env.insert("QT_PLUGIN_PATH", VKRULERS_QT_PLUGIN_DIR ":" VKRULERS_DESIGNER_PROBE_DIR);
  env.insert("VKRULERS_DESIGNER_PROBE", reportPath);
  env.insert("VKRULERS_DESIGNER_SAVE", saved);
  // openbox runs its start-up command once it manages the screen: Designer's
  // windows are framed and focused from their first one.
  const QString managing = scratch.filePath("managing");
  QProcess manager;
  manager.setProcessEnvironment(env);
  manager.start("openbox", {"--sm-disable", "--startup", "touch " + managing});
  ASSERT_TRUE(manager.waitForStarted());
  QElapsedTimer managed;
  managed.start();
  while (!QFile::exists(managing) && managed.elapsed() < 30000) QThread::msleep(20);
  if (!QFile::exists(managing)) {
    manager.kill();
    manager.waitForFinished();
    FAIL() << "openbox did not start managing the screen";
  }
  QProcess app;
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(designer, {});
  ASSERT_TRUE(app.waitForStarted());
  const TProbeReport report(reportPath);
  auto stop = [&] {
    app.kill();
    app.waitForFinished();
    manager.kill();
    manager.waitForFinished();
  };
  auto context = [&] {
    return "probe said:\n" + report.Text().toStdString() + "\nDesigner said:\n" +
           app.readAll().toStdString();
  };

  if (report.WaitFor("ui").isEmpty()) {
    ADD_FAILURE() << "Designer did not show its widget box\n" << context();
    return stop();
  }
  EXPECT_EQ(report.WaitFor("widgetbox"), "widgetbox VkGraph: VkHRuler VkVRuler");
  EXPECT_EQ(report.WaitFor("icon VkHRuler"), "icon VkHRuler 24x24");
  EXPECT_EQ(report.WaitFor("icon VkVRuler"), "icon VkVRuler 24x24");
  // The New Form dialog Designer opens with: its default form, once the
  // dialog has the keys (a form already open needs none).
  QElapsedTimer opening;
  opening.start();
  for (bool pressed = false; !report.Lines().contains("form") && opening.elapsed() < 30000;) {
    if (!pressed && report.Lines().contains("dialog")) pressed = Xdo({"key", "Return"});
    QThread::msleep(50);
  }
  if (report.WaitFor("form").isEmpty()) {
    ADD_FAILURE() << "no form was opened\n" << context();
    return stop();
  }
  // The widget box filtered to the rulers, as one finds them there.
  const QStringList filter = report.WaitFor("filter").split(' ');
  ASSERT_EQ(filter.size(), 3) << context();
  Xdo({"mousemove", "--sync", filter[1], filter[2]});
  Xdo({"click", "1"});
  if (report.WaitFor("typing").isEmpty()) {
    ADD_FAILURE() << "the widget box's filter did not take the keyboard focus\n" << context();
    return stop();
  }
  Xdo({"type", "Vk"});
  for (const char* name : {"drag VkHRuler", "drag VkVRuler"}) {
    const QStringList words = report.WaitFor(name).split(' ');
    ASSERT_EQ(words.size(), 7) << context();
    EXPECT_TRUE(Drag(PointOf(words, 2), PointOf(words, 5)));
    QThread::msleep(400);
  }
  if (report.WaitFor("rulers").isEmpty()) {
    ADD_FAILURE() << "the rulers did not land on the form\n" << context();
    return stop();
  }
  // The property editor: every property of the ruler has its row, of its type.
  const QString edit = report.WaitFor("edit");
  ASSERT_FALSE(edit.isEmpty()) << context();
  const QStringList lines = report.Lines();
  EXPECT_FALSE(lines.filter(QRegularExpression("^(fail|editor missing)")).size() > 0) << context();
  for (const char* typed : {"sheet xMax double", "sheet decimals int", "sheet ticColor QColor",
                            "sheet font QFont", "sheet classic bool"})
    EXPECT_TRUE(lines.contains(typed)) << typed << "\n" << context();
  // Enumerations are Designer's enum values (a list of the members).
  EXPECT_TRUE(lines.contains("sheet lengthUnits qdesigner_internal::PropertySheetEnumValue"))
      << context();
  const QPoint cell = PointOf(edit.split(' '), 1);
  Xdo({"mousemove", "--sync", QString::number(cell.x()), QString::number(cell.y())});
  Xdo({"click", "1"});
  QThread::msleep(300);
  Xdo({"click", "--repeat", "2", "1"});
  QThread::msleep(300);
  Xdo({"key", "ctrl+a"});
  Xdo({"type", "500"});
  Xdo({"key", "Return"});
  if (report.WaitFor("save").isEmpty()) {
    ADD_FAILURE() << "xMax typed into the property editor did not reach the ruler\n" << context();
    return stop();
  }
  Xdo({"key", "ctrl+s"});
  const bool written = !report.WaitFor("saved").isEmpty();
  // A picture of Designer as it is now, for the documentation.
  const QString shot = qEnvironmentVariable("VKRULERS_DESIGNER_SHOT");
  if (written && !shot.isEmpty()) {
    QThread::msleep(300);
    EXPECT_EQ(QProcess::execute("sh", {"-c", "xwd -root -silent | /usr/bin/python3 \"$0\" \"$1\"",
                                       VKRULERS_SOURCE_DIR "/scripts/xwd-to-png.py", shot}),
              0);
  }
  const std::string said = context();
  stop();
  ASSERT_TRUE(written) << "Designer's Save did not write the form\n" << said;

  // uic compiles it, including the plugin's header for each ruler.
  QProcess uic;
  uic.start(QStandardPaths::findExecutable("uic", {"/usr/lib/qt6/libexec", "/usr/lib/qt6/bin"}),
            {saved});
  ASSERT_TRUE(uic.waitForFinished());
  EXPECT_EQ(uic.exitCode(), 0);
  const QString code = QString::fromUtf8(uic.readAllStandardOutput());
  EXPECT_TRUE(code.contains("#include \"vkrulers-qt/VkHRuler.h\"")) << code.toStdString();
  EXPECT_TRUE(code.contains("#include \"vkrulers-qt/VkVRuler.h\"")) << code.toStdString();

  QUiLoader loader;
  loader.addPluginPath(kPluginDir);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::unique_ptr<QWidget> loaded(loader.load(&file));
  ASSERT_NE(loaded, nullptr) << loader.errorString().toStdString();
  const QList<VkHRuler*> top = loaded->findChildren<VkHRuler*>();
  const QList<VkVRuler*> side = loaded->findChildren<VkVRuler*>();
  ASSERT_EQ(top.size(), 1);
  ASSERT_EQ(side.size(), 1);
  EXPECT_EQ(top[0]->xMax(), 500);
  EXPECT_FALSE(top[0]->classic());
  EXPECT_EQ(side[0]->yMax(), VkVRuler().yMax());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
