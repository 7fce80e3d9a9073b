// VkRuler's own members: the properties both classes share, the marker and
// tracking, painting, sizes and printing.
#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

#include "QtPrinter.h"
#include "RulerHost.h"
#include "WindowPixels.h"
#include "vcl/Color.h"
#include "vkrulers-qt/VkHRuler.h"
#include "vkrulers-qt/VkVRuler.h"
#include "vkrulers/RulerMapping.h"
#include "vkrulers/VkRulers.h"

using vkrulers::qt::detail::TEntry;
using vkrulers::qt::detail::TEntryKind;
using vkrulers::qt::detail::TRulerHost;
using vkrulers::qt::detail::TWindowPixels;

namespace {

// The whole scale factor an image of the ruler is drawn at for a device
// pixel ratio (fractional ratios take the next whole one up).
int ScaleOf(qreal ratio) {
  // The test is written so that a NaN ratio gives 1 too. The small tolerance keeps 2.0000001 at 2,
  // while 1.25 becomes 2.
  if (!(ratio > 1)) return 1;
  return std::min(vcl::cairo::kMaxDeviceScale, static_cast<int>(std::ceil(ratio - 1e-6)));
}

// A QColor the rulers can take, or the reason they cannot.
std::optional<vcl::TColor> RulerColor(const QColor& color, QString* why) {
  // The caller's why must not be null; it is written only when no colour is returned.
  if (!color.isValid()) {
    *why = "an invalid colour is not a colour the ruler takes";
    return std::nullopt;
  }
  if (color.alpha() != 255) {
    *why =
        QString("the rulers draw in opaque colours only, and the alpha is %1").arg(color.alpha());
    return std::nullopt;
  }
  const QColor rgb = color.toRgb();
  return vcl::RGB(rgb.red(), rgb.green(), rgb.blue());
}

}  // namespace

// The host creates the hosted ruler, but its property table is joined to Qt only by
// publishProperties. Until that has run, the accessors by name must not be called, as they
// dereference what EntryOf finds.
VkRuler::VkRuler(bool horizontal, QWidget* parent)
    : QWidget(parent), d(std::make_unique<TRulerHost>(*this, horizontal)) {
  // The widget's own QWidget font is the ruler's.
  QWidget::setFont(font());
  // Every paint covers its whole region with the kept picture: Qt need not
  // clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(horizontal ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                           : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
  d->UpdateScreen();
}

// Entries, Known and Touched share one index and must be rebuilt together. Known starts with the
// present values, so that SyncNotify reports only what differs from them.
void VkRuler::publishProperties(const QMetaObject& meta) {
  d->Entries = vkrulers::qt::detail::MakeEntries(
      d->Horizontal ? vkrulers::THRuler::Properties() : vkrulers::TVRuler::Properties(), meta,
      d->Horizontal);
  d->Known.clear();
  for (const TEntry& e : d->Entries) d->Known.push_back(e.Property.read(this));
  d->Touched.assign(d->Entries.size(), false);
}

VkRuler::~VkRuler() {
  for (const QPointer<QWidget>& w : d->Tracked)
    if (w) w->removeEventFilter(this);
}

// --- the table's values ---

double VkRuler::realValue(std::string_view name) const {
  // The name has to be one that MakeEntries published and its value a double; std::get throws on
  // another type. Names such as Left or Align have no entry.
  return std::get<double>(vcl::GetPropValue(*d->Ruler, *d->EntryOf(name)->Prop));
}

std::int64_t VkRuler::integerValue(std::string_view name) const {
  return std::get<std::int64_t>(vcl::GetPropValue(*d->Ruler, *d->EntryOf(name)->Prop));
}

bool VkRuler::booleanValue(std::string_view name) const {
  return std::get<bool>(vcl::GetPropValue(*d->Ruler, *d->EntryOf(name)->Prop));
}

// System colours come back as the plain RGB they resolve to, so a value read here need not be the
// number the table holds.
QColor VkRuler::colorValue(std::string_view name) const {
  return vkrulers::qt::detail::ToQColor(integerValue(name));
}

// Assign does the rest for the setters by name: it refuses NaN or an out-of-range integer with a
// warning, changes the ruler in one update scope, runs a pending pass and notifies. The setters
// built on it therefore emit nothing themselves.
void VkRuler::setRealValue(std::string_view name, double value) {
  d->Assign(*d->EntryOf(name), value);
}

void VkRuler::setIntegerValue(std::string_view name, std::int64_t value) {
  d->Assign(*d->EntryOf(name), value);
}

void VkRuler::setBooleanValue(std::string_view name, bool value) {
  d->Assign(*d->EntryOf(name), value);
}

void VkRuler::setColorValue(std::string_view name, const QColor& value) {
  const TEntry& entry = *d->EntryOf(name);
  QString why;
  const std::optional<vcl::TColor> color = RulerColor(value, &why);
  if (!color) {
    d->Warn(entry.Property.name(), why);
    return;
  }
  d->Assign(entry, std::int64_t{*color});
}

QColor VkRuler::color() const {
  return colorValue("Color");
}
void VkRuler::setColor(const QColor& value) {
  setColorValue("Color", value);
}
int VkRuler::decimals() const {
  return static_cast<int>(integerValue("Decimals"));
}
void VkRuler::setDecimals(int value) {
  setIntegerValue("Decimals", value);
}
bool VkRuler::showBorder() const {
  return booleanValue("ShowBorder");
}
void VkRuler::setShowBorder(bool value) {
  setBooleanValue("ShowBorder", value);
}
// The enumerators' numbers must equal those of the ruler's table, as the value is cast both ways
// without a mapping; BevelCut and LabelFormat work alike.
VkRuler::LengthUnits VkRuler::lengthUnits() const {
  return static_cast<LengthUnits>(integerValue("LengthUnits"));
}
void VkRuler::setLengthUnits(LengthUnits value) {
  setIntegerValue("LengthUnits", value);
}
bool VkRuler::parentFont() const {
  return booleanValue("ParentFont");
}
void VkRuler::setParentFont(bool value) {
  setBooleanValue("ParentFont", value);
}
bool VkRuler::parentColor() const {
  return booleanValue("ParentColor");
}
void VkRuler::setParentColor(bool value) {
  setBooleanValue("ParentColor", value);
}
QColor VkRuler::ticColor() const {
  return colorValue("TicColor");
}
void VkRuler::setTicColor(const QColor& value) {
  setColorValue("TicColor", value);
}
bool VkRuler::autoColor() const {
  return booleanValue("AutoColor");
}
void VkRuler::setAutoColor(bool value) {
  setBooleanValue("AutoColor", value);
}
VkRuler::BevelCut VkRuler::bevelInner() const {
  return static_cast<BevelCut>(integerValue("BevelInner"));
}
void VkRuler::setBevelInner(BevelCut value) {
  setIntegerValue("BevelInner", value);
}
VkRuler::BevelCut VkRuler::bevelOuter() const {
  return static_cast<BevelCut>(integerValue("BevelOuter"));
}
void VkRuler::setBevelOuter(BevelCut value) {
  setIntegerValue("BevelOuter", value);
}
int VkRuler::bevelWidth() const {
  return static_cast<int>(integerValue("BevelWidth"));
}
void VkRuler::setBevelWidth(int value) {
  setIntegerValue("BevelWidth", value);
}
QColor VkRuler::bevelColor() const {
  return colorValue("BevelColor");
}
void VkRuler::setBevelColor(const QColor& value) {
  setColorValue("BevelColor", value);
}
bool VkRuler::autoDecimals() const {
  return booleanValue("AutoDecimals");
}
void VkRuler::setAutoDecimals(bool value) {
  setBooleanValue("AutoDecimals", value);
}
int VkRuler::inchDivisions() const {
  return static_cast<int>(integerValue("InchDivisions"));
}
void VkRuler::setInchDivisions(int value) {
  setIntegerValue("InchDivisions", value);
}
VkRuler::LabelFormat VkRuler::labelFormat() const {
  return static_cast<LabelFormat>(integerValue("LabelFormat"));
}
void VkRuler::setLabelFormat(LabelFormat value) {
  setIntegerValue("LabelFormat", value);
}
bool VkRuler::autoLabelFormat() const {
  return booleanValue("AutoLabelFormat");
}
void VkRuler::setAutoLabelFormat(bool value) {
  setBooleanValue("AutoLabelFormat", value);
}

// Kept by the host, not read from the hosted ruler, which takes the widget's actual size at each
// resize. The two differ when a layout gives the widget another size.
int VkRuler::thickness() const {
  return d->Thickness;
}
void VkRuler::setThickness(int value) {
  // Found by kind because the table's name for it is Height or Width depending on the axis. Assign
  // refuses values outside 1 to 32767 and asks the layout for the new size; the picture follows
  // with the resize event.
  for (const TEntry& e : d->Entries)
    if (e.Kind == TEntryKind::Thickness) d->Assign(e, std::int64_t{value});
}

// Only the family and the point size are carried over; weight, slant and the like of a font given
// to setFont are not kept.
QFont VkRuler::font() const {
  QFont f(QString::fromStdString(d->Ruler->Font().Name()));
  f.setPointSize(d->Ruler->Font().Size());
  return f;
}

void VkRuler::setFont(const QFont& value) {
  // A copy of the present font, so that its colour stays.
  vcl::TFont font = d->Ruler->Font();
  const QString family = value.family();
  if (family.isEmpty()) {
    d->Warn("font", "the font names no family");
    return;
  }
  if (value.pointSize() <= 0) {
    d->Warn("font", "the rulers take a size in whole points, not in pixels");
    return;
  }
  font.SetName(family.toStdString());
  font.SetSize(value.pointSize());
  d->AssignFont(font);
  // Read back from the ruler, so QWidget's font agrees with it even when AssignFont could not
  // apply the change.
  QWidget::setFont(this->font());
}

QColor VkRuler::fontColor() const {
  return vkrulers::qt::detail::ToQColor(d->Ruler->Font().Color());
}

void VkRuler::setFontColor(const QColor& value) {
  QString why;
  const std::optional<vcl::TColor> color = RulerColor(value, &why);
  if (!color) {
    d->Warn("fontColor", why);
    return;
  }
  // font and fontColor stand on the same table entry: a touch of it marks both, and SyncNotify
  // notifies the one whose value differs. The copy keeps the family and size.
  vcl::TFont font = d->Ruler->Font();
  font.SetColor(*color);
  d->AssignFont(font);
}

// --- the marker ---

double VkRuler::position() const {
  return d->Position;
}

void VkRuler::setPosition(double value) {
  // Checked before the comparison, since a NaN never equals the stored value.
  if (!std::isfinite(value)) {
    d->Warn("position", QString("%1 is not a position on the ruler").arg(value));
    return;
  }
  if (value == d->Position) return;
  // MarkerRect works from the current Position, so the old place must be taken before the
  // assignment. A move from pixel 10.2 to 10.4 rounds to the same column and repaints nothing, yet
  // the signal is still sent.
  const std::optional<QRect> before = d->MarkerRect();
  d->Position = value;
  d->UpdateMarker(before);
  Q_EMIT positionChanged(value);
}

bool VkRuler::showMarker() const {
  return d->ShowMarker;
}

void VkRuler::setShowMarker(bool value) {
  if (value == d->ShowMarker) return;
  const std::optional<QRect> before = d->MarkerRect();
  d->ShowMarker = value;
  d->UpdateMarker(before);
  Q_EMIT showMarkerChanged(value);
}

std::optional<double> VkRuler::pixelOfPosition(double position) const {
  // The canvas look maps through its view, the classic look through the hosted ruler's own scale.
  // The pixel may lie outside the widget, so callers check it against the length themselves.
  if (!d->Classic) {
    const std::optional<vkrulers::TCanvasView> view = d->CanvasView();
    if (!view || !std::isfinite(position)) return std::nullopt;
    return view->PixelOf(position);
  }
  return d->Ref().Visit([&](auto& ruler) { return vkrulers::PixelOfPosition(ruler, position); });
}

std::optional<double> VkRuler::positionAtPixel(double pixel) const {
  if (!d->Classic) {
    const std::optional<vkrulers::TCanvasView> view = d->CanvasView();
    if (!view || !std::isfinite(pixel)) return std::nullopt;
    return view->ValueAt(pixel);
  }
  return d->Ref().Visit([&](auto& ruler) { return vkrulers::PositionOfPixel(ruler, pixel); });
}

void VkRuler::trackWidget(QWidget* widget) {
  if (!widget) {
    qWarning("%s::trackWidget: no widget to track", d->TypeName());
    return;
  }
  for (const QPointer<QWidget>& w : d->Tracked)
    if (w == widget) return;
  d->Tracked.emplace_back(widget);
  // Without it Qt sends moves only while a button is held.
  widget->setMouseTracking(true);
  widget->installEventFilter(this);
}

void VkRuler::untrackWidget(QWidget* widget) {
  for (auto it = d->Tracked.begin(); it != d->Tracked.end(); ++it) {
    if (*it == widget) {
      widget->removeEventFilter(this);
      d->Tracked.erase(it);
      return;
    }
  }
  qWarning("%s::untrackWidget: the ruler does not track this %s", d->TypeName(),
           widget ? widget->metaObject()->className() : "null widget");
}

bool VkRuler::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget) break;
      const QPointF at = event->type() == QEvent::MouseMove
                             ? static_cast<QMouseEvent*>(event)->position()
                             : static_cast<QEnterEvent*>(event)->position();
      d->PointerAt(widget, at);
      break;
    }
    case QEvent::Leave:
      setShowMarker(false);
      break;
    case QEvent::Destroy:
      std::erase_if(d->Tracked, [&](const QPointer<QWidget>& w) { return !w || w == watched; });
      break;
    case QEvent::Resize:
    case QEvent::Move:
      // The bound scroll area's viewport: what lies under the ruler moved.
      if (d->Area && watched == d->Area->viewport()) d->Refresh();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// --- painting and sizes ---

bool VkRuler::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ScreenChangeInternal:
    case QEvent::Show:
      // UpdateScreen returns early when the screen's size and resolution are unchanged, so showing
      // the ruler again costs no pass here.
      d->UpdateScreen();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void VkRuler::resizeEvent(QResizeEvent* event) {
  d->Resize(event->size().width(), event->size().height(), ScaleOf(devicePixelRatioF()));
}

void VkRuler::paintEvent(QPaintEvent* event) {
  // Another screen may have another ratio: the image follows it.
  d->Resize(width(), height(), ScaleOf(devicePixelRatioF()));
  if (d->NeedsPass) {
    d->Pass();
    // Queued, so that slots connected to the changed properties run from the event loop and not in
    // the middle of this paint.
    d->QueueSync();
  }
  const int s = d->SurfaceScale;
  const QImage& image = d->Classic ? d->Image : d->CanvasImage;
  const QRect bounds = event->rect();
  const QRegion& region = event->region();
  const QPalette& colours = palette();
  const std::optional<QRect> marker = d->MarkerRect();
  const QColor markerColour = colours.color(QPalette::Highlight);
  const QColor guideColour = colours.color(QPalette::Link);
  const std::optional<QRectF> band = d->HighlightBand();
  // Over the kept picture, drawn at every paint: the highlighted range, the
  // guides' marks and the marker. The guides' marks that meet the paint:
  auto guideMarks = [&](auto&& draw) {
    for (const double guide : d->Guides.Positions()) {
      const std::optional<double> at = pixelOfPosition(guide);
      // Same bounds as MarkerRect: on a length of 200, 199.4 rounds to pixel 199, the last one,
      // and 199.5 is left out. The negated form also drops NaN.
      if (!at || !(*at > -0.5) || !(*at < d->Length() - 0.5)) continue;
      const int px = static_cast<int>(std::lround(*at));
      const QRect mark = d->Horizontal ? QRect(px, 0, 1, height()) : QRect(0, px, width(), 1);
      if (mark.intersects(bounds)) draw(mark);
    }
  };
  // The marker's own column is not copied: the opaque marker covers it.
  const bool markerCovers = marker && markerColour.alpha() == 255;
  // Only a rectangle wholly inside the marker can be skipped; one that reaches past it must be
  // copied, with the marker drawn over it.
  auto covered = [&](const QRect& r) { return markerCovers && marker->contains(r); };

  // Opaque copies and fills straight into the window's image, where the
  // paint goes to one this widget may write (a marker move: two columns).
  if (!image.isNull() && image.depth() == 32 && markerColour.alpha() == 255 &&
      guideColour.alpha() == 255 && !(band && band->intersects(bounds))) {
    // This way has no blending, hence the tests for opaque colours and for a band out of sight.
    // Without a window image to write to, Of gives none and the QPainter below draws the same
    // layers in the same order.
    QPoint offset;
    QPaintDevice* device = sharedPainter() ? nullptr : redirected(&offset);
    if (std::optional<TWindowPixels> pixels = TWindowPixels::Of(device, offset, s, size())) {
      for (const QRect& r : region)
        if (!covered(r)) pixels->Copy(image, r);
      guideMarks([&](const QRect& mark) {
        for (const QRect& r : region) pixels->Fill(mark & r, guideColour.rgb());
      });
      if (marker && marker->intersects(bounds))
        for (const QRect& r : region) pixels->Fill(*marker & r, markerColour.rgb());
      return;
    }
  }

  QPainter painter(this);
  if (image.isNull()) {
    // With no picture, as when the surface could not be made, the region is still filled whole,
    // because the widget has promised Qt an opaque paint.
    painter.fillRect(bounds, vkrulers::qt::detail::ToQColor(d->Form.Color()));
  } else {
    // Only the region asked for, copied as it is: the picture is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) {
      if (covered(r)) continue;
      // The source is in image pixels: at scale 2 a rectangle at x 10, 5 wide, is read from x 20,
      // 10 wide.
      if (s == 1)
        painter.drawImage(r.topLeft(), image, r);
      else
        painter.drawImage(r, image, QRect(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
    }
    // The band is translucent and has to blend; in Source mode it would replace the picture
    // instead.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (band) {
    QColor shade = markerColour;
    shade.setAlpha(80);
    painter.fillRect(*band, shade);
  }
  guideMarks([&](const QRect& mark) { painter.fillRect(mark, guideColour); });
  if (marker && marker->intersects(bounds)) painter.fillRect(*marker & bounds, markerColour);
}

QSize VkRuler::sizeHint() const {
  return d->Horizontal ? QSize(d->NaturalLength, d->Thickness)
                       : QSize(d->Thickness, d->NaturalLength);
}

QSize VkRuler::minimumSizeHint() const {
  // The length may shrink to 0, for which Resize makes no surface; the thickness may not shrink.
  return d->Horizontal ? QSize(0, d->Thickness) : QSize(d->Thickness, 0);
}

// --- the hosted ruler and printing ---

vcl::TGraphicControl& VkRuler::hostedControl() {
  // The form owns the control. Changes made through this reference are noticed by the form's
  // callbacks and notified later from the event loop.
  return *d->Ruler;
}

const vcl::TGraphicControl& VkRuler::hostedControl() const {
  return *d->Ruler;
}

// Counts drawings of the ruler's picture, printed ones included, not paint events: moving the
// marker leaves it as it is.
std::uint64_t VkRuler::passCount() const {
  return d->Passes;
}

bool VkRuler::print(double xOffset, double yOffset, QString* error) {
  return d->Print(nullptr, xOffset, yOffset, error);
}

bool VkRuler::print(QPrinter& printer, double xOffset, double yOffset, QString* error) {
  // The local TPrinter owns the backend, so on return the backend's destructor aborts a run still
  // open. The QPrinter is only borrowed for the call.
  vcl::TPrinter onQt(std::make_unique<vkrulers::qt::detail::TQtPrintBackend>(printer));
  return d->Print(&onQt, xOffset, yOffset, error);
}
