// What the Qt widget tests share: the widget's picture, the picture
// `vkruler render` draws of the same ruler, and the Qt messages of a test.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "support/PngPixels.h"

namespace qttest {

// The ruler properties of `object` (those its classes declare, not QWidget's), by name.
std::map<std::string, QVariant> RulerValues(const QObject& object);

// The widget as grab() shows it, in device pixels, each as 0xRRGGBB.
testsupport::TPixels Picture(QWidget& widget);

// What `vkruler render --new CLASS --set WORD... --screen-ppi PPI -o PNG`
// draws, or a failure of the test (and an empty picture).
testsupport::TPixels Rendered(bool horizontal, const std::vector<std::string>& sets, int screenPpi);

// The warnings Qt reports while one lives, recorded rather than printed.
class TWarnings {
 public:
  TWarnings();
  ~TWarnings();
  TWarnings(const TWarnings&) = delete;
  TWarnings& operator=(const TWarnings&) = delete;
  const std::vector<QString>& Messages() const;
  void Clear();
};

}  // namespace qttest
