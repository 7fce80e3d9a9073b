// VkHRuler: a horizontal ruler widget hosting a THRuler, its scale along the
// widget's width.
#pragma once

#include "vkrulers-qt/VkRuler.h"

namespace vkrulers {
// Declared but not defined here, which is enough for the references ruler() returns; code that
// calls members of the ruler includes the library's header itself.
class THRuler;
}

class VKRULERS_QT_API VkHRuler : public VkRuler {
  Q_OBJECT
  Q_PROPERTY(double xMin READ xMin WRITE setXMin NOTIFY xMinChanged)
  Q_PROPERTY(double xMax READ xMax WRITE setXMax NOTIFY xMaxChanged)
  Q_PROPERTY(double xDiv READ xDiv WRITE setXDiv NOTIFY xDivChanged)
  Q_PROPERTY(bool leftToRight READ leftToRight WRITE setLeftToRight NOTIFY leftToRightChanged)
  Q_PROPERTY(VkRuler::HRDivisionPlacement divisionPlacement READ divisionPlacement WRITE
                 setDivisionPlacement NOTIFY divisionPlacementChanged)

 public:
  explicit VkHRuler(QWidget* parent = nullptr);

  double xMin() const;
  // While a scroll bar is bound, the canvas look takes its range from the bar and not from this
  // value.
  void setXMin(double value);
  double xMax() const;
  void setXMax(double value);
  double xDiv() const;
  void setXDiv(double value);
  bool leftToRight() const;
  // Binding a scroll bar sets this to true.
  void setLeftToRight(bool value);
  HRDivisionPlacement divisionPlacement() const;
  void setDivisionPlacement(HRDivisionPlacement value);

  vkrulers::THRuler& ruler();
  const vkrulers::THRuler& ruler() const;

 Q_SIGNALS:
  void xMinChanged(double value);
  void xMaxChanged(double value);
  void xDivChanged(double value);
  void leftToRightChanged(bool value);
  // The enumeration is qualified because string-based connections compare the signature's text.
  void divisionPlacementChanged(VkRuler::HRDivisionPlacement value);
};
