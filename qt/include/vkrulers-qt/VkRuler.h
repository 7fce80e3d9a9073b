// VkRuler: what VkHRuler and VkVRuler share. Each widget hosts one ruler
// (THRuler or TVRuler) on a form of its own, draws the ruler's own paint pass
// and publishes the ruler's properties as Qt properties, each with a NOTIFY
// signal that is emitted once per change, whoever made it: a setter of the
// widget, the hosted ruler's own pass (automatic decimals, colours, label
// format), or code working on the hosted ruler directly.
//
// The picture (the canvas look's, or under `classic` the ruler's own pass)
// is drawn on an image kept by the widget; a paint event only copies what it
// needs of that image, so a repaint in which the ruler did not
// change (the marker moved, a window uncovered it) runs no pass.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "vkrulers-qt/Export.h"

namespace vcl {
class TGraphicControl;
}

namespace vkrulers::qt::detail {
class TRulerHost;
}

class QAbstractScrollArea;
class QPrinter;
class QScrollBar;

class VKRULERS_QT_API VkRuler : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged)
  Q_PROPERTY(bool showBorder READ showBorder WRITE setShowBorder NOTIFY showBorderChanged)
  Q_PROPERTY(
      LengthUnits lengthUnits READ lengthUnits WRITE setLengthUnits NOTIFY lengthUnitsChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
  Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor NOTIFY fontColorChanged)
  Q_PROPERTY(bool parentFont READ parentFont WRITE setParentFont NOTIFY parentFontChanged)
  Q_PROPERTY(bool parentColor READ parentColor WRITE setParentColor NOTIFY parentColorChanged)
  Q_PROPERTY(QColor ticColor READ ticColor WRITE setTicColor NOTIFY ticColorChanged)
  Q_PROPERTY(bool autoColor READ autoColor WRITE setAutoColor NOTIFY autoColorChanged)
  Q_PROPERTY(BevelCut bevelInner READ bevelInner WRITE setBevelInner NOTIFY bevelInnerChanged)
  Q_PROPERTY(BevelCut bevelOuter READ bevelOuter WRITE setBevelOuter NOTIFY bevelOuterChanged)
  Q_PROPERTY(int bevelWidth READ bevelWidth WRITE setBevelWidth NOTIFY bevelWidthChanged)
  Q_PROPERTY(QColor bevelColor READ bevelColor WRITE setBevelColor NOTIFY bevelColorChanged)
  Q_PROPERTY(bool autoDecimals READ autoDecimals WRITE setAutoDecimals NOTIFY autoDecimalsChanged)
  Q_PROPERTY(
      int inchDivisions READ inchDivisions WRITE setInchDivisions NOTIFY inchDivisionsChanged)
  Q_PROPERTY(
      LabelFormat labelFormat READ labelFormat WRITE setLabelFormat NOTIFY labelFormatChanged)
  Q_PROPERTY(bool autoLabelFormat READ autoLabelFormat WRITE setAutoLabelFormat NOTIFY
                 autoLabelFormatChanged)
  // The size across the ruler that the layout is asked for (the hosted
  // ruler's Height on VkHRuler, its Width on VkVRuler); the length along it is
  // the widget's own.
  Q_PROPERTY(int thickness READ thickness WRITE setThickness NOTIFY thicknessChanged)
  // The marker: a line across the ruler at `position`, in the ruler's own
  // units (values of the custom scale, millimetres or inches from its start).
  Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
  Q_PROPERTY(bool showMarker READ showMarker WRITE setShowMarker NOTIFY showMarkerChanged)
  // The look: false (the default) draws a canvas ruler in the style of the
  // widget's palette and font (window, text and highlight colours; a dark
  // palette gives a dark ruler): ticks chosen from the pixel length, labels
  // on multiples of their step, flat. True shows the hosted ruler's own pass,
  // as the component package draws it (its 1-2-5 steps, bevel and colours).
  Q_PROPERTY(bool classic READ classic WRITE setClassic NOTIFY classicChanged)
  // The document a bound ruler measures: its unit, its resolution in
  // document pixels per inch, and the zoom (widget pixels per document pixel).
  Q_PROPERTY(
      DocumentUnit documentUnit READ documentUnit WRITE setDocumentUnit NOTIFY documentUnitChanged)
  Q_PROPERTY(double resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
  Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

 public:
  // The rulers' enumerations, member for member and value for value.
  enum LengthUnits { luActualInches, luActualMM, luCustom };
  Q_ENUM(LengthUnits)
  enum LabelFormat { lfFixed, lfScientific };
  Q_ENUM(LabelFormat)
  enum BevelCut { bvNone, bvLowered, bvRaised, bvSpace };
  Q_ENUM(BevelCut)
  enum HRDivisionPlacement { dpTop, dpBottom, dpHMiddle };
  Q_ENUM(HRDivisionPlacement)
  enum VRDivisionPlacement { dpLeft, dpRight, dpVMiddle };
  Q_ENUM(VRDivisionPlacement)
  enum DocumentUnit { duPixels, duPoints, duPicas, duInches, duMillimetres, duCentimetres };
  Q_ENUM(DocumentUnit)

  ~VkRuler() override;

  QColor color() const;
  void setColor(const QColor& value);
  int decimals() const;
  void setDecimals(int value);
  bool showBorder() const;
  void setShowBorder(bool value);
  LengthUnits lengthUnits() const;
  void setLengthUnits(LengthUnits value);
  // The labels' family and size in whole points (the ruler's Font.Name and
  // Font.Size); the widget's own QWidget font follows it.
  QFont font() const;
  void setFont(const QFont& value);
  QColor fontColor() const;
  void setFontColor(const QColor& value);
  bool parentFont() const;
  void setParentFont(bool value);
  bool parentColor() const;
  void setParentColor(bool value);
  QColor ticColor() const;
  void setTicColor(const QColor& value);
  bool autoColor() const;
  void setAutoColor(bool value);
  BevelCut bevelInner() const;
  void setBevelInner(BevelCut value);
  BevelCut bevelOuter() const;
  void setBevelOuter(BevelCut value);
  int bevelWidth() const;
  void setBevelWidth(int value);
  QColor bevelColor() const;
  void setBevelColor(const QColor& value);
  bool autoDecimals() const;
  void setAutoDecimals(bool value);
  int inchDivisions() const;
  void setInchDivisions(int value);
  LabelFormat labelFormat() const;
  void setLabelFormat(LabelFormat value);
  bool autoLabelFormat() const;
  void setAutoLabelFormat(bool value);
  int thickness() const;
  void setThickness(int value);

  double position() const;
  void setPosition(double value);
  bool showMarker() const;
  void setShowMarker(bool value);

  bool classic() const;
  void setClassic(bool value);
  DocumentUnit documentUnit() const;
  void setDocumentUnit(DocumentUnit value);
  double resolution() const;
  void setResolution(double value);
  double zoom() const;
  void setZoom(double value);

  // The range from `lower` to `upper` in one call and one pass, whatever the
  // order of the two and the range before (the range properties one by one
  // may meet the span guard between them). Refuses, with a warning, values
  // that are not finite or not in order.
  void setRange(double lower, double upper);

  // Binds the ruler to a scroll bar along its axis (or to a scroll area's
  // bar of its orientation, whose viewport's place it also follows): the
  // scale shows the document part in sight, the document's 0 `origin`
  // content pixels from the content's start, at the document unit,
  // resolution and zoom of the properties; it follows every scroll, resize
  // and zoom with one pass. A bound ruler's range is the bar's to set.
  void bindScrollBar(QScrollBar* bar, double origin = 0);
  void bindScrollArea(QAbstractScrollArea* area, double origin = 0);
  void unbind();
  // The document's value at the ruler's start and end, as the scale shows them.
  double lower() const;
  double upper() const;

  // A range of values shaded on the ruler (a selection's extent), in any
  // order; cleared with clearHighlight.
  void setHighlight(double from, double to);
  void clearHighlight();

  // The guides: a press on the ruler dragged into the canvas makes one at the
  // value under the pointer, which follows the pointer and is removed when
  // released over the ruler; a press on a guide's mark moves it.
  QList<double> guides() const;
  void clearGuides();

  // The marker follows the pointer over `widget` (and hides when it leaves),
  // the pointer's place mapped onto this ruler across the two widgets'
  // positions on the screen. A widget that is destroyed is no longer tracked.
  void trackWidget(QWidget* widget);
  void untrackWidget(QWidget* widget);

  // The pixel along the ruler (from its left or top edge, not rounded) where
  // `position` lies, and the position at a pixel; none where the ruler has no
  // mapping (a NaN, a range that is not finite or not positive).
  std::optional<double> pixelOfPosition(double position) const;
  std::optional<double> positionAtPixel(double pixel) const;

  // Prints the ruler at true size, as long on paper as it is on this screen
  // (its pixels at the screen's resolution), `xOffset` and `yOffset` inches
  // from the printable area's origin, in one job: through `printer`, or on
  // the platform's Printer. A ruler that would not land whole on the page is
  // not printed. On failure returns false and puts the reason in `error`; a
  // job it opened is abandoned.
  bool print(QPrinter& printer, double xOffset, double yOffset, QString* error = nullptr);
  bool print(double xOffset, double yOffset, QString* error = nullptr);

  // The hosted ruler, for code that works with the rulers' own interface;
  // whatever is changed on it is notified as if set through the widget.
  vcl::TGraphicControl& hostedControl();
  const vcl::TGraphicControl& hostedControl() const;

  // How many paint passes the hosted ruler has run, for tests and benchmarks.
  std::uint64_t passCount() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void colorChanged(const QColor& value);
  void decimalsChanged(int value);
  void showBorderChanged(bool value);
  void lengthUnitsChanged(VkRuler::LengthUnits value);
  void fontChanged(const QFont& value);
  void fontColorChanged(const QColor& value);
  void parentFontChanged(bool value);
  void parentColorChanged(bool value);
  void ticColorChanged(const QColor& value);
  void autoColorChanged(bool value);
  void bevelInnerChanged(VkRuler::BevelCut value);
  void bevelOuterChanged(VkRuler::BevelCut value);
  void bevelWidthChanged(int value);
  void bevelColorChanged(const QColor& value);
  void autoDecimalsChanged(bool value);
  void inchDivisionsChanged(int value);
  void labelFormatChanged(VkRuler::LabelFormat value);
  void autoLabelFormatChanged(bool value);
  void thicknessChanged(int value);
  void positionChanged(double value);
  void showMarkerChanged(bool value);
  void classicChanged(bool value);
  void documentUnitChanged(VkRuler::DocumentUnit value);
  void resolutionChanged(double value);
  void zoomChanged(double value);
  // The range shown changed (a set, a scroll, a zoom or a resize).
  void rangeChanged(double lower, double upper);
  void guideAdded(int index, double position);
  void guideMoved(int index, double position);
  void guideRemoved(int index);

 protected:
  VkRuler(bool horizontal, QWidget* parent);
  // Called by the final class's constructor: binds the ruler's table to the
  // class's Qt properties, whose values are notified from then on.
  void publishProperties(const QMetaObject& meta);

  // The value of the hosted ruler's property `name` (a name of its table),
  // and a new one for it: through the table's setter, with its side
  // effects, then the pass it asked for and the notification of every
  // property that changed with it. A value the ruler cannot take is refused
  // with a warning that names the class and the property, and changes nothing.
  double realValue(std::string_view name) const;
  std::int64_t integerValue(std::string_view name) const;
  bool booleanValue(std::string_view name) const;
  QColor colorValue(std::string_view name) const;
  void setRealValue(std::string_view name, double value);
  void setIntegerValue(std::string_view name, std::int64_t value);
  void setBooleanValue(std::string_view name, bool value);
  void setColorValue(std::string_view name, const QColor& value);

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class vkrulers::qt::detail::TRulerHost;
  std::unique_ptr<vkrulers::qt::detail::TRulerHost> d;
};
