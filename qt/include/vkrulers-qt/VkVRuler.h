// VkVRuler: a vertical ruler widget hosting a TVRuler, its scale along the
// widget's height.
#pragma once

#include "vkrulers-qt/VkRuler.h"

namespace vkrulers {
// An incomplete type suffices for ruler()'s references and keeps the library's header out of this
// one.
class TVRuler;
}

class VKRULERS_QT_API VkVRuler : public VkRuler {
  Q_OBJECT
  Q_PROPERTY(double yMin READ yMin WRITE setYMin NOTIFY yMinChanged)
  Q_PROPERTY(double yMax READ yMax WRITE setYMax NOTIFY yMaxChanged)
  Q_PROPERTY(double yDiv READ yDiv WRITE setYDiv NOTIFY yDivChanged)
  Q_PROPERTY(bool bottomToTop READ bottomToTop WRITE setBottomToTop NOTIFY bottomToTopChanged)
  Q_PROPERTY(VkRuler::VRDivisionPlacement divisionPlacement READ divisionPlacement WRITE
                 setDivisionPlacement NOTIFY divisionPlacementChanged)

 public:
  explicit VkVRuler(QWidget* parent = nullptr);

  double yMin() const;
  void setYMin(double value);
  double yMax() const;
  // With a bar bound and `classic` set, the next Refresh writes the bar's range over a differing
  // value.
  void setYMax(double value);
  double yDiv() const;
  void setYDiv(double value);
  bool bottomToTop() const;
  // Binding a scroll bar sets this to false, so that values grow downwards as the canvas does.
  void setBottomToTop(bool value);
  VRDivisionPlacement divisionPlacement() const;
  void setDivisionPlacement(VRDivisionPlacement value);

  vkrulers::TVRuler& ruler();
  const vkrulers::TVRuler& ruler() const;

 Q_SIGNALS:
  void yMinChanged(double value);
  void yMaxChanged(double value);
  void yDivChanged(double value);
  void bottomToTopChanged(bool value);
  // Written with its class so that the signal's text matches in string-based connections.
  void divisionPlacementChanged(VkRuler::VRDivisionPlacement value);
};
