// The Qt Designer plugin as Designer loads it (QPluginLoader), a form made
// with it compiled by uic into this program, and the same form loaded at run
// time by QUiLoader through the plugin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <map>
#include <memory>
#include <set>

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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
