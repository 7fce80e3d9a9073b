// What a canvas application asks of a ruler: the range in one call, the tie
// to a scrolled and zoomed canvas in document units, the canvas look drawn
// from the palette, the highlighted range and the guides. The scale itself
// (where values lie, which ticks and labels stand where) is the rulers
// library's; this draws it with QPainter.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <limits>

#include "RulerHost.h"
#include "vkrulers/VkRulers.h"

using vkrulers::TCanvasView;
using vkrulers::qt::detail::TRulerHost;

namespace vkrulers::qt::detail {

// The part of the document beside the ruler, worked out afresh from the bar's value, so no scroll
// state is kept that could go stale. None without a bar, or where the unit, resolution or
// resulting view is not usable.
std::optional<TCanvasView> TRulerHost::BoundView() const {
  if (!Bar) return std::nullopt;
  const std::optional<double> perUnit = vkrulers::DocumentPixelsPerUnit(Unit, Resolution);
  if (!perUnit) return std::nullopt;
  // How far the ruler's start lies past the viewport's, along the axis: a ruler at x 30 beside a
  // viewport at x 50 gives -20. Both are mapped to the ruler's window to be comparable, so the
  // scroll area has to be in that same window. With a bar alone the offset stays 0.
  double offset = 0;
  if (Area && Area->viewport()) {
    const QWidget* top = Widget.window();
    const QPoint viewport = Area->viewport()->mapTo(top, QPoint(0, 0));
    const QPoint ruler = Widget.mapTo(top, QPoint(0, 0));
    offset = Horizontal ? ruler.x() - viewport.x() : ruler.y() - viewport.y();
  }
  // Zoom times perUnit is widget pixels per unit: inches at a resolution of 96 and a zoom of 2
  // give 192.
  const TCanvasView view =
      TCanvasView::OfScroll(ContentOrigin, Bar->value(), offset, Zoom * *perUnit, Length());
  if (!view.Valid()) return std::nullopt;
  return view;
}

// A bound ruler does not fall back on its own minimum and maximum, even when BoundView has no view
// to give.
std::optional<TCanvasView> TRulerHost::CanvasView() const {
  if (Bar) return BoundView();
  const double min = std::get<double>(vcl::GetPropValue(*Ruler, *EntryOf(MinName())->Prop));
  const double max = std::get<double>(vcl::GetPropValue(*Ruler, *EntryOf(MaxName())->Prop));
  return TCanvasView::OfRange(min, max, Length());
}

// Expects `lower` not above `upper`; setRange sorts the two before it calls this.
void TRulerHost::AssignRange(double lower, double upper) {
  const TEntry& min = *EntryOf(MinName());
  const TEntry& max = *EntryOf(MaxName());
  // A count, not a flag, so a change nested in another does not end the outer one's mark. The
  // catch below turns an exception into a warning, so the count is still lowered.
  ++Changing;
  try {
    // Both ends in one update scope: its one pass, and the span guard in
    // it, see the whole range, whatever the range was before.
    vcl::TUpdateScope update(Form);
    vcl::SetPropValue(*Ruler, *min.Prop, lower);
    vcl::SetPropValue(*Ruler, *max.Prop, upper);
    // Closed by hand inside the try, so that an exception from closing reaches the catch too.
    update.Close();
  } catch (const std::exception& e) {
    Warn("range", e.what());
  }
  --Changing;
  RunPendingPass();
  SyncNotify();
}

// The canvas look reads the bar whenever it draws, but the ruler's own pass knows just its minimum
// and maximum, so under `classic` these are brought up to the view first. AssignRange runs the
// pending pass itself, hence the return before Pass.
void TRulerHost::Refresh() {
  if (Classic && Bar) {
    if (const std::optional<TCanvasView> view = BoundView()) {
      const double min = std::get<double>(vcl::GetPropValue(*Ruler, *EntryOf(MinName())->Prop));
      const double max = std::get<double>(vcl::GetPropValue(*Ruler, *EntryOf(MaxName())->Prop));
      if (view->Lower() != min || view->Upper() != max) {
        AssignRange(view->Lower(), view->Upper());
        return;
      }
    }
  }
  Pass();
}

void TRulerHost::NoteRange() {
  const double lower = Widget.lower(), upper = Widget.upper();
  if (lower == ShownLower && upper == ShownUpper) return;
  // Stored before the signal goes out, so a slot that leads back here with the same range does not
  // emit it again.
  ShownLower = lower;
  ShownUpper = upper;
  Q_EMIT Widget.rangeChanged(lower, upper);
}

// Paints the picture that stays the same while the ruler does: background, edge, ticks, then
// labels. Coordinates are widget pixels throughout; at a SurfaceScale of 2, a 200 by 30 widget
// gets a 400 by 60 image.
void TRulerHost::DrawCanvas() {
  const int s = std::max(SurfaceScale, 1);
  const int w = Widget.width(), h = Widget.height();
  if (w < 1 || h < 1) {
    // Drops the old picture, which would no longer fit the widget.
    CanvasImage = QImage();
    return;
  }
  CanvasImage = QImage(w * s, h * s, QImage::Format_RGB32);
  CanvasImage.setDevicePixelRatio(s);
  QPainter p(&CanvasImage);
  const QPalette& colours = Widget.palette();
  p.fillRect(QRect(0, 0, w, h), colours.color(QPalette::Window));
  const QColor ink = colours.color(QPalette::WindowText);
  // The edge toward the canvas.
  p.fillRect(Horizontal ? QRect(0, h - 1, w, 1) : QRect(w - 1, 0, 1, h),
             colours.color(QPalette::Mid));
  const std::optional<TCanvasView> view = CanvasView();
  // Without a view the ruler shows its background and edge line alone.
  if (!view) return;
  // The labels a little smaller than the widget's text, as rulers have them.
  QFont font = QApplication::font(&Widget);
  // A 10 point font gives 8, a 7 point one is held at 6. A font sized in pixels reports -1 and
  // gets 6 as well.
  font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
  const QFontMetricsF metrics(font, &CanvasImage);
  // The layout measures label texts through this callback, so the font has to be settled before
  // it. The view carries no terminating null, so its size is passed along.
  const vkrulers::TCanvasLayout layout =
      vkrulers::LayOutCanvasScale(*view, [&](std::string_view text) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
      });
  const double breadth = Horizontal ? h : w;
  const double labelEnd = 1 + metrics.height();
  for (const vkrulers::TCanvasTick& tick : layout.Ticks) {
    const double length = vkrulers::CanvasTickLength(tick.Level, breadth, labelEnd);
    // Puts the tick on the whole pixel it falls in, 12.7 on 12. Ticks grow from the edge toward
    // the canvas: on a ruler 30 high, a length of 10 covers 20 to 30.
    const double at = std::floor(tick.Pixel);
    p.fillRect(Horizontal ? QRectF(at, h - length, 1, length) : QRectF(w - length, at, length, 1),
               ink);
  }
  p.setFont(font);
  p.setPen(ink);
  p.setClipRect(QRect(0, 0, w, h));
  for (const vkrulers::TCanvasLabel& label : layout.Labels) {
    const QString text = QString::fromStdString(label.Text);
    if (Horizontal) {
      // drawText takes the baseline, so the ascent is added to leave one pixel above the text.
      p.drawText(QPointF(label.Start, 1 + metrics.ascent()), text);
    } else {
      // Turned to run down the ruler, its top toward the canvas.
      p.save();
      // After the quarter turn the descent points left, so this leaves one pixel at the left edge.
      // The save and restore keep the turn from adding up over the labels.
      p.translate(1 + metrics.descent(), label.Start);
      p.rotate(90);
      p.drawText(QPointF(0, 0), text);
      p.restore();
    }
  }
}

}  // namespace vkrulers::qt::detail

bool VkRuler::classic() const {
  return d->Classic;
}

void VkRuler::setClassic(bool value) {
  if (value == d->Classic) return;
  d->Classic = value;
  // Before the first size, the look is drawn in that size's pass.
  if (!d->Unshown) d->Refresh();
  Q_EMIT classicChanged(value);
  d->NoteRange();
}

VkRuler::DocumentUnit VkRuler::documentUnit() const {
  return static_cast<DocumentUnit>(d->Unit);
}

void VkRuler::setDocumentUnit(DocumentUnit value) {
  // Catches integers cast to the enumeration that name no unit.
  if (!vkrulers::TDocumentUnitInfo.NameOf(value)) {
    d->Warn("documentUnit", QString("%1 is not a document unit").arg(int(value)));
    return;
  }
  if (static_cast<int>(value) == d->Unit) return;
  // The cast goes by value, so both enumerations must keep the same numbering.
  d->Unit = static_cast<vkrulers::TDocumentUnit>(value);
  // The unit matters to BoundView alone; an unbound ruler just stores it for a later binding.
  if (d->Bar) d->Refresh();
  Q_EMIT documentUnitChanged(value);
}

double VkRuler::resolution() const {
  return d->Resolution;
}

void VkRuler::setResolution(double value) {
  // Inches serve as the test unit, so the check does not depend on the unit now set.
  if (!vkrulers::DocumentPixelsPerUnit(vkrulers::duInches, value)) {
    d->Warn("resolution", QString("%1 is not a resolution in pixels per inch").arg(value));
    return;
  }
  if (value == d->Resolution) return;
  d->Resolution = value;
  if (d->Bar) d->Refresh();
  Q_EMIT resolutionChanged(value);
}

double VkRuler::zoom() const {
  return d->Zoom;
}

void VkRuler::setZoom(double value) {
  if (!std::isfinite(value) || !(value > 0)) {
    d->Warn("zoom", QString("%1 is not a zoom factor above 0").arg(value));
    return;
  }
  if (value == d->Zoom) return;
  d->Zoom = value;
  if (d->Bar) d->Refresh();
  Q_EMIT zoomChanged(value);
}

void VkRuler::setRange(double lower, double upper) {
  if (!std::isfinite(lower) || !std::isfinite(upper)) {
    d->Warn("range", QString("%1 to %2 is not a range of finite values").arg(lower).arg(upper));
    return;
  }
  if (d->Bar) {
    d->Warn("range", "the ruler is bound to a scroll bar, which sets its range");
    return;
  }
  // Ends given in reverse are swapped: 10 to 0 becomes 0 to 10. A range already in place returns
  // below without a pass.
  const double min = std::min(lower, upper), max = std::max(lower, upper);
  if (min == realValue(d->MinName()) && max == realValue(d->MaxName())) return;
  d->AssignRange(min, max);
}

void VkRuler::bindScrollBar(QScrollBar* bar, double origin) {
  // Comes before the checks, so a refused bar or origin also leaves the ruler unbound.
  unbind();
  if (!bar || !std::isfinite(origin)) {
    d->Warn("bindScrollBar", bar ? "the origin is not finite" : "there is no scroll bar");
    return;
  }
  d->Bar = bar;
  d->ContentOrigin = origin;
  auto follow = [this] { d->Refresh(); };
  // The connections are kept so that unbind can cut exactly these, and a bar that is destroyed
  // releases the ruler by itself.
  d->BarConnections = {connect(bar, &QScrollBar::valueChanged, this, follow),
                       connect(bar, &QScrollBar::rangeChanged, this, follow),
                       connect(bar, &QObject::destroyed, this, [this] { unbind(); })};
  // A bound scale runs the way the canvas does: to the right, and down.
  if (d->Horizontal)
    setBooleanValue("LeftToRight", true);
  else
    setBooleanValue("BottomToTop", false);
  d->Refresh();
}

void VkRuler::bindScrollArea(QAbstractScrollArea* area, double origin) {
  if (!area) {
    d->Warn("bindScrollArea", "there is no scroll area");
    return;
  }
  bindScrollBar(d->Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar(), origin);
  // Set after bindScrollBar, whose unbind clears Area. The first refresh ran without the
  // viewport's offset, so a second one follows below.
  d->Area = area;
  // The viewport's place and size change what lies under the ruler.
  area->viewport()->installEventFilter(this);
  d->Refresh();
}

// Harmless on an unbound ruler. The next drawing goes back to the hosted ruler's own range.
void VkRuler::unbind() {
  for (const QMetaObject::Connection& c : d->BarConnections) disconnect(c);
  d->BarConnections.clear();
  if (d->Area && d->Area->viewport()) d->Area->viewport()->removeEventFilter(this);
  d->Bar = nullptr;
  d->Area = nullptr;
}

// The value at the left or top edge, which on a reversed scale is the larger one; NaN where the
// ruler has no mapping.
double VkRuler::lower() const {
  return positionAtPixel(0).value_or(std::numeric_limits<double>::quiet_NaN());
}

double VkRuler::upper() const {
  // Length() is the far edge of the last pixel: 200 on a ruler of 200 pixels, not 199.
  return positionAtPixel(d->Length()).value_or(std::numeric_limits<double>::quiet_NaN());
}

void VkRuler::setHighlight(double from, double to) {
  if (!std::isfinite(from) || !std::isfinite(to)) {
    d->Warn("highlight", QString("%1 to %2 is not a range of finite values").arg(from).arg(to));
    return;
  }
  // Kept in the order given. A repaint is enough, since the ruler's picture does not change.
  d->Highlight = std::pair{from, to};
  update();
}

void VkRuler::clearHighlight() {
  if (!d->Highlight) return;
  d->Highlight.reset();
  update();
}

QList<double> VkRuler::guides() const {
  const auto positions = d->Guides.Positions();
  return QList<double>(positions.begin(), positions.end());
}

void VkRuler::clearGuides() {
  // Removed from the end, so the remaining indexes stay valid for slots: three guides are reported
  // as 2, 1, 0.
  while (d->Guides.Count() > 0) {
    const auto last = d->Guides.Count() - 1;
    d->Guides.Remove(last);
    Q_EMIT guideRemoved(static_cast<int>(last));
  }
  update();
}

namespace {

// What a step of a guide's drag changed, told by the ruler's signals.
void Announce(VkRuler& ruler, const vkrulers::TGuideChange& change) {
  const int index = static_cast<int>(change.Index);
  switch (change.Kind) {
    case vkrulers::TGuideChange::Added:
      Q_EMIT ruler.guideAdded(index, change.Position);
      break;
    case vkrulers::TGuideChange::Moved:
      Q_EMIT ruler.guideMoved(index, change.Position);
      break;
    case vkrulers::TGuideChange::Removed:
      Q_EMIT ruler.guideRemoved(index);
      break;
    case vkrulers::TGuideChange::None:
      // A step that changed nothing needs no repaint.
      return;
  }
  ruler.update();
}

}  // namespace

void VkRuler::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const double along = d->Horizontal ? event->position().x() : event->position().y();
  // A press on a guide's mark takes that guide; anywhere else makes a new one.
  const std::optional<double> lowerEnd = positionAtPixel(0),
                              upperEnd = positionAtPixel(d->Length());
  std::optional<std::size_t> near;
  if (lowerEnd && upperEnd) {
    // OfRange gets the ends in ascending order, so on a reversed scale the pixel is mirrored to
    // match: a press at 30 of 200 is looked up at 170. Without a mapping `near` stays empty and a
    // new drag begins.
    const auto view = TCanvasView::OfRange(std::min(*lowerEnd, *upperEnd),
                                           std::max(*lowerEnd, *upperEnd), d->Length());
    // The ruler's own pixels run the other way on a reversed scale.
    const double pixel = *lowerEnd <= *upperEnd ? along : d->Length() - along;
    if (view) near = d->Guides.Near(*view, pixel, 3);
  }
  if (near)
    d->Drag.BeginExisting(*near);
  else
    d->Drag.BeginNew();
}

void VkRuler::mouseMoveEvent(QMouseEvent* event) {
  if (!d->Drag.Active()) return QWidget::mouseMoveEvent(event);
  const double along = d->Horizontal ? event->position().x() : event->position().y();
  const std::optional<double> position = positionAtPixel(along);
  if (!position) return;
  // Qt keeps sending moves to the pressed widget, so the pointer may be outside it; the second
  // argument tells the drag whether it is over the ruler.
  Announce(*this, d->Drag.Motion(*position, rect().contains(event->position().toPoint())));
}

void VkRuler::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button leaves the drag running.
  if (!d->Drag.Active() || event->button() != Qt::LeftButton)
    return QWidget::mouseReleaseEvent(event);
  const double along = d->Horizontal ? event->position().x() : event->position().y();
  const std::optional<double> position = positionAtPixel(along);
  if (!position) {
    // With no value to drop the guide at, the drag is cancelled so that it does not stay active
    // after the release.
    d->Drag.Cancel();
    return;
  }
  Announce(*this, d->Drag.End(*position, rect().contains(event->position().toPoint())));
}
