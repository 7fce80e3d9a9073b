// A form editor plugin for the test that runs the real Qt Designer: loaded by
// Designer beside the rulers' plugin, it reads what Designer shows (the widget
// box, the form, the property editor) and tells the test, line by line in the
// file $VKRULERS_DESIGNER_PROBE, where on the screen to press, drag and type.
// The test gives the input through XTest; the probe only watches, except that
// it selects the horizontal ruler for the property editor and gives the form
// the file name $VKRULERS_DESIGNER_SAVE, so that Designer's own Save writes it.
//
// Lines: "ui" once the widget box is shown; "widgetbox CATEGORY: NAME..." for
// the rulers' group; "icon NAME WxH" per ruler item; "dialog" once a modal
// dialog (Designer's New Form) has the keyboard focus before any form is
// open; "form" once a form is open; "filter X Y" (the widget box's filter
// field); "typing" once that field has the keyboard focus; once "Vk" is typed
// there, "drag NAME X Y TO X Y"; "rulers" once both are on the form; "sheet
// NAME TYPE" per ruler property of the property sheet, "editor missing
// NAME..." for properties without a row in the property editor; "edit X Y"
// (the value cell of xMax); "save" once xMax is 500; "saved" once the form is
// written. A line starting "fail" says what is wrong.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMetaProperty>
#include <QTimer>
#include <QTreeWidget>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormEditorPluginInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerWidgetBoxInterface>
#include <QtDesigner/QExtensionManager>

namespace {

QTreeWidgetItem* FindRow(QTreeWidget* tree, const QString& name) {
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) rows.append(tree->topLevelItem(i));
  while (!rows.isEmpty()) {
    QTreeWidgetItem* item = rows.takeFirst();
    if (item->text(0) == name) return item;
    for (int i = 0; i < item->childCount(); ++i) rows.append(item->child(i));
  }
  return nullptr;
}

class TProbe : public QObject, public QDesignerFormEditorPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.Designer.QDesignerFormEditorPluginInterface")
  Q_INTERFACES(QDesignerFormEditorPluginInterface)

 public:
  bool isInitialized() const override { return FCore != nullptr; }
  QDesignerFormEditorInterface* core() const override { return FCore; }
  // No tool of its own in Designer's menus and tool bars.
  QAction* action() const override { return nullptr; }

  void initialize(QDesignerFormEditorInterface* core) override {
    FCore = core;
    FReport.setFileName(qEnvironmentVariable("VKRULERS_DESIGNER_PROBE"));
    if (FReport.fileName().isEmpty() || !FReport.open(QIODevice::WriteOnly | QIODevice::Text))
      return;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TProbe::Step);
    timer->start(100);
  }

 private:
  void Say(const QString& line) {
    FReport.write(line.toUtf8() + '\n');
    FReport.flush();
  }

  // The item of `name` in the widget box's lists, with its list.
  QModelIndex ItemOf(const QString& name, QListView** view) const {
    for (QListView* list : FCore->widgetBox()->findChildren<QListView*>()) {
      const QModelIndexList found = list->model()->match(
          list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
      if (!found.isEmpty()) {
        *view = list;
        return found.first();
      }
    }
    return {};
  }

  QDesignerFormWindowInterface* Form() const {
    QDesignerFormWindowManagerInterface* manager = FCore->formWindowManager();
    return manager->formWindowCount() > 0 ? manager->formWindow(0) : nullptr;
  }

  QWidget* Ruler(const char* className) const {
    QDesignerFormWindowInterface* form = Form();
    if (!form || !form->mainContainer()) return nullptr;
    for (QWidget* w : form->mainContainer()->findChildren<QWidget*>())
      if (qstrcmp(w->metaObject()->className(), className) == 0) return w;
    return nullptr;
  }

  void Step() {
    switch (FStage) {
      case 0: {  // the widget box with the rulers' group
        QDesignerWidgetBoxInterface* box = FCore->widgetBox();
        if (!box || !box->isVisible()) return;
        Say("ui");
        for (int c = 0; c < box->categoryCount(); ++c) {
          const QDesignerWidgetBoxInterface::Category category = box->category(c);
          QStringList names;
          for (int w = 0; w < category.widgetCount(); ++w) names << category.widget(w).name();
          if (names.contains("VkHRuler") || names.contains("VkVRuler"))
            Say("widgetbox " + category.name() + ": " + names.join(' '));
        }
        for (const char* name : {"VkHRuler", "VkVRuler"}) {
          QListView* list = nullptr;
          const QModelIndex item = ItemOf(name, &list);
          if (!item.isValid()) {
            Say(QString("fail: no item %1 in the widget box").arg(name));
            continue;
          }
          const QIcon icon = item.data(Qt::DecorationRole).value<QIcon>();
          const QSize size = icon.isNull() ? QSize() : icon.availableSizes().value(0);
          Say(QString("icon %1 %2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        FStage = 1;
        return;
      }
      case 1: {  // a form, and the widget box's filter to type into
        QDesignerFormWindowInterface* form = Form();
        if (!form || !form->mainContainer() || !form->mainContainer()->isVisible()) {
          // Keys reach a dialog only once the window manager has focused it.
          QWidget* dialog = QApplication::activeModalWidget();
          if (!FDialogSaid && dialog && dialog->isVisible() && dialog->isActiveWindow()) {
            Say("dialog");
            FDialogSaid = true;
          }
          return;
        }
        Say("form");
        auto* filter = FCore->widgetBox()->findChild<QLineEdit*>();
        if (!filter) {
          Say("fail: the widget box has no filter");
          FStage = 9;
          return;
        }
        const QPoint at = filter->mapToGlobal(filter->rect().center());
        Say(QString("filter %1 %2").arg(at.x()).arg(at.y()));
        FStage = 10;
        return;
      }
      case 10: {  // filtered: where to drag the rulers onto the form
        auto* filter = FCore->widgetBox()->findChild<QLineEdit*>();
        if (!FTypingSaid && filter->hasFocus() && filter->isActiveWindow()) {
          Say("typing");
          FTypingSaid = true;
        }
        if (filter->text() != "Vk") return;
        QWidget* target = Form()->mainContainer();
        const QPoint origin = target->mapToGlobal(QPoint(0, 0));
        int row = 0;
        for (const char* name : {"VkHRuler", "VkVRuler"}) {
          QListView* list = nullptr;
          const QModelIndex item = ItemOf(name, &list);
          if (!item.isValid()) return;
          list->scrollTo(item);
          const QPoint from = list->viewport()->mapToGlobal(list->visualRect(item).center());
          const QRect box(FCore->widgetBox()->mapToGlobal(QPoint(0, 0)),
                          FCore->widgetBox()->size());
          if (!box.contains(from)) {
            Say(QString("fail: %1 is not in sight in the widget box").arg(name));
            FStage = 9;
            return;
          }
          const QPoint to = origin + QPoint(30 + 60 * row, 30 + 60 * row);
          Say(QString("drag %1 %2 %3 TO %4 %5")
                  .arg(name)
                  .arg(from.x())
                  .arg(from.y())
                  .arg(to.x())
                  .arg(to.y()));
          ++row;
        }
        FStage = 2;
        return;
      }
      case 2: {  // both rulers on the form: the horizontal one in the property editor
        QWidget* ruler = Ruler("VkHRuler");
        if (!ruler || !Ruler("VkVRuler")) return;
        Say("rulers");
        QDesignerFormWindowInterface* form = Form();
        form->clearSelection(false);
        form->selectWidget(ruler, true);
        FCore->formWindowManager()->setActiveFormWindow(form);
        FStage = 3;
        return;
      }
      case 3: {  // the property sheet's types and the editor's rows
        QWidget* ruler = Ruler("VkHRuler");
        QDesignerPropertyEditorInterface* editor = FCore->propertyEditor();
        if (!ruler || editor->object() != ruler) return;
        QTreeWidget* tree = editor->findChild<QTreeWidget*>();
        if (!tree) {
          Say("fail: the property editor shows no tree");
          FStage = 9;
          return;
        }
        auto* sheet =
            qt_extension<QDesignerPropertySheetExtension*>(FCore->extensionManager(), ruler);
        const QMetaObject* meta = ruler->metaObject();
        QStringList missing;
        for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
          const QString name = meta->property(i).name();
          const int index = sheet ? sheet->indexOf(name) : -1;
          if (index < 0 || !sheet->isVisible(index)) {
            missing << name;
            continue;
          }
          Say(QString("sheet %1 %2").arg(name, sheet->property(index).typeName()));
          if (!FindRow(tree, name)) missing << name;
        }
        if (!missing.isEmpty()) Say("editor missing " + missing.join(' '));
        QTreeWidgetItem* row = FindRow(tree, "xMax");
        if (!row) {
          Say("fail: no row xMax in the property editor");
          FStage = 9;
          return;
        }
        tree->scrollToItem(row);
        const QPoint at = tree->viewport()->mapToGlobal(tree->visualItemRect(row).center());
        const int value =
            tree->viewport()
                ->mapToGlobal(QPoint(tree->columnViewportPosition(1) + tree->columnWidth(1) / 2, 0))
                .x();
        Say(QString("edit %1 %2").arg(value).arg(at.y()));
        FStage = 4;
        return;
      }
      case 4: {  // the edit made: the form gets its file name for Designer's Save
        QWidget* ruler = Ruler("VkHRuler");
        if (!ruler || ruler->property("xMax").toDouble() != 500) return;
        Form()->setFileName(qEnvironmentVariable("VKRULERS_DESIGNER_SAVE"));
        Say("save");
        FStage = 5;
        return;
      }
      case 5: {
        QDesignerFormWindowInterface* form = Form();
        if (!form || form->isDirty() || !QFile::exists(form->fileName())) return;
        Say("saved");
        FStage = 9;
        return;
      }
      default:
        return;
    }
  }

  QDesignerFormEditorInterface* FCore = nullptr;
  QFile FReport;
  int FStage = 0;
  bool FDialogSaid = false;
  bool FTypingSaid = false;
};

}  // namespace

#include "DesignerProbe.moc"
