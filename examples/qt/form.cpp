// The rulers of a Qt Designer form: rulers.ui, compiled by uic, shown with the
// marker of both rulers following the pointer over the canvas between them.
//   vkrulers-qt-form [--quit-after MS] [--grab FILE.png]
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui_rulers.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget form;
  Ui::RulersForm ui;
  ui.setupUi(&form);
  ui.topRuler->trackWidget(ui.canvas);
  ui.leftRuler->trackWidget(ui.canvas);
  form.show();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--quit-after") == 0) {
      QTimer::singleShot(std::atoi(argv[i + 1]), &app, &QApplication::quit);
    } else if (std::strcmp(argv[i], "--grab") == 0) {
      const char* file = argv[i + 1];
      QTimer::singleShot(0, &form, [&form, file] {
        if (!form.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", file);
      });
    }
  }
  return app.exec();
}
