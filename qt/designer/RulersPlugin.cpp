// The Qt Designer plugin of the rulers: one collection holding VkHRuler and
// VkVRuler, both in the widget box group "VkGraph". Designer's property
// editor shows every Qt property the widgets declare; the DOM XML gives a new
// ruler its size, its look (the canvas look, as a new widget has it: `classic`
// turns it into the package's) and its range.
#include <QIcon>
#include <QMetaProperty>
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"

namespace {

// One property of `widget` as a .ui file writes it.
QString PropertyXml(const QWidget& widget, const char* name) {
  // `name` has to be a property the widget declares: for an unknown name indexOfProperty gives -1,
  // the value read is an invalid QVariant, and the last branch writes it as the number 0.
  const QMetaProperty p = widget.metaObject()->property(widget.metaObject()->indexOfProperty(name));
  const QVariant v = p.read(&widget);
  QString value;
  // An enumeration is written as scope and key, such as VkRuler::luCustom. A double gets 17
  // significant digits, enough to read back the same value, while the g format still writes 100 as
  // 100.
  if (p.isEnumType())
    value = QString("<enum>%1::%2</enum>")
                .arg(p.enumerator().scope(), p.enumerator().valueToKey(v.toInt()));
  else if (v.typeId() == QMetaType::Double)
    value = QString("<double>%1</double>").arg(v.toDouble(), 0, 'g', 17);
  else if (v.typeId() == QMetaType::Bool)
    value = QString("<bool>%1</bool>").arg(v.toBool() ? "true" : "false");
  else
    value = QString("<number>%1</number>").arg(v.toInt());
  return QString("  <property name=\"%1\">%2</property>\n").arg(name, value);
}

// One Designer entry for one ruler class. `Ruler` is needed just to create the widget and to
// sample its defaults; the texts come from the constructor. There is no Q_OBJECT, because moc does
// not support class templates.
template <class Ruler>
class TRulerInterface : public QObject, public QDesignerCustomWidgetInterface {
 public:
  TRulerInterface(const char* name, const char* icon, const char* toolTip,
                  std::initializer_list<const char*> defaults, QObject* parent)
      : QObject(parent), FName(name), FIcon(icon), FToolTip(toolTip), FDefaults(defaults) {}

  QString name() const override { return FName; }
  QString group() const override { return QStringLiteral("VkGraph"); }
  QString toolTip() const override { return FToolTip; }
  QString whatsThis() const override {
    return FToolTip + QStringLiteral(
                          ": a scale in custom units with automatic 1-2-5 steps and "
                          "formatted labels, or a true length in inches or millimetres.");
  }
  // The class name doubles as the header's name, so a ruler's header has to be called after its
  // class.
  QString includeFile() const override { return "vkrulers-qt/" + FName + ".h"; }
  QIcon icon() const override { return QIcon(FIcon); }
  bool isContainer() const override { return false; }
  QWidget* createWidget(QWidget* parent) override { return new Ruler(parent); }
  bool isInitialized() const override { return FInitialized; }
  void initialize(QDesignerFormEditorInterface*) override { FInitialized = true; }

  // A temporary ruler supplies the size hint and the values, so the XML follows the widget's own
  // defaults with no second copy of them here. The object name drops "Vk" and lowers the next
  // letter: VkHRuler gives hRuler, so FName needs at least three characters.
  QString domXml() const override {
    const Ruler sample;
    const QSize size = sample.sizeHint();
    QString xml = QString(
                      "<ui language=\"c++\">\n"
                      " <widget class=\"%1\" name=\"%2\">\n"
                      "  <property name=\"geometry\"><rect><x>0</x><y>0</y>"
                      "<width>%3</width><height>%4</height></rect></property>\n")
                      .arg(FName, FName.at(2).toLower() + FName.mid(3))
                      .arg(size.width())
                      .arg(size.height());
    for (const char* name : FDefaults) xml += PropertyXml(sample, name);
    xml += " </widget>\n</ui>\n";
    return xml;
  }

 private:
  QString FName, FIcon, FToolTip;
  // Bare pointers, not copies: the names must outlive this object, as the string literals passed
  // below do.
  std::vector<const char*> FDefaults;
  bool FInitialized = false;
};

class TRulersCollection : public QObject, public QDesignerCustomWidgetCollectionInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
  Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

 public:
  explicit TRulersCollection(QObject* parent = nullptr) : QObject(parent) {
    // The collection is the parent and deletes the entry with itself; FWidgets holds plain
    // pointers. The listed names must match the Q_PROPERTY names of that ruler class, hence xMin
    // here and yMin below.
    FWidgets.append(new TRulerInterface<VkHRuler>("VkHRuler", ":/vkrulers/THRULER.bmp",
                                                  "Horizontal measuring ruler",
                                                  {"classic", "xMin", "xMax"}, this));
    FWidgets.append(new TRulerInterface<VkVRuler>("VkVRuler", ":/vkrulers/TVRULER.bmp",
                                                  "Vertical measuring ruler",
                                                  {"classic", "yMin", "yMax"}, this));
  }
  QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return FWidgets; }

 private:
  QList<QDesignerCustomWidgetInterface*> FWidgets;
};

}  // namespace

#include "RulersPlugin.moc"
