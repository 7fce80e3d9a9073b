// A program built on the installed Qt widgets: a millimetre ruler and a
// custom scale, grabbed into a PNG file; with a second argument, the path of
// the designer plugin, it also loads the plugin and lists what it offers.
//   qt_consumer OUT.png [PLUGIN.so]
#include <QApplication>
#include <QImage>
#include <QPluginLoader>
#include <QVBoxLayout>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <cstdio>

#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qt_consumer OUT.png [PLUGIN.so]\n");
    return 2;
  }
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* millimetres = new VkHRuler;
  millimetres->setLengthUnits(VkRuler::luActualMM);
  auto* custom = new VkHRuler;
  custom->setXMax(50);
  layout->addWidget(millimetres);
  layout->addWidget(custom);
  window.resize(400, 100);
  if (!window.grab().save(argv[1])) {
    std::fprintf(stderr, "qt_consumer: cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc > 2) {
    QPluginLoader loader(argv[2]);
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
    if (!collection) {
      std::fprintf(stderr, "qt_consumer: %s\n", qPrintable(loader.errorString()));
      return 1;
    }
    for (auto* widget : collection->customWidgets())
      std::printf("%s: %s\n", qPrintable(widget->group()), qPrintable(widget->name()));
  }
  return 0;
}
