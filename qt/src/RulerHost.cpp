// The host of one ruler widget: the hidden form and its Cairo image, the
// passes, the notifications and the marker.
//
// Device pixel ratio: one widget pixel is scale × scale image pixels, scale
// being the ratio rounded up to a whole number. The ruler is drawn in its own
// pixels on an image of scale times the widget's size along each axis, so
// every tick, border and bevel line covers whole device pixels and the labels
// are rasterised at the device's resolution.
#include "RulerHost.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "vcl/Color.h"
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vkrulers/FormPrinting.h"
#include "vkrulers/RulerMapping.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers::qt::detail {

QColor ToQColor(std::int64_t color) {
  const vcl::TColor rgb = vcl::ColorToRGB(static_cast<vcl::TColor>(color));
  return QColor(vcl::GetRValue(rgb), vcl::GetGValue(rgb), vcl::GetBValue(rgb));
}

namespace {

// "XMin" → "xMin", "TicColor" → "ticColor".
QByteArray QtName(std::string_view name) {
  QByteArray out(name.data(), static_cast<qsizetype>(name.size()));
  if (!out.isEmpty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}

}  // namespace

std::vector<TEntry> MakeEntries(std::span<const vcl::TPropInfo> table, const QMetaObject& meta,
                                bool horizontal) {
  // What Qt has of its own: the place and the length are the widget's
  // geometry, Visible its visibility, Align its layout's business.
  const std::string_view length = horizontal ? "Width" : "Height";
  const std::string_view across = horizontal ? "Height" : "Width";
  std::vector<TEntry> entries;
  auto add = [&](TEntryKind kind, const vcl::TPropInfo* prop, const char* name) {
    const int index = meta.indexOfProperty(name);
    if (index < 0) {
      qWarning("%s: the ruler's property %s has no Qt property %s", meta.className(),
               prop ? std::string(prop->Name).c_str() : "?", name);
      return;
    }
    entries.push_back({kind, prop, meta.property(index)});
  };
  for (const vcl::TPropInfo& prop : table) {
    if (prop.Name == "Align" || prop.Name == "Visible" || prop.Name == "Left" ||
        prop.Name == "Top" || prop.Name == length)
      continue;
    if (prop.Name == across) {
      add(TEntryKind::Thickness, &prop, "thickness");
    } else if (prop.Kind == vcl::TPropKind::Object) {
      if (prop.Name != "Font") continue;
      add(TEntryKind::Font, &prop, "font");
      add(TEntryKind::FontColor, &prop, "fontColor");
    } else {
      add(TEntryKind::Table, &prop, QtName(prop.Name).constData());
    }
  }
  return entries;
}

TRulerHost::TRulerHost(VkRuler& widget, bool horizontal) : Widget(widget), Horizontal(horizontal) {
  Form.SetPaintContext(vcl::TPaintContext(Screen));
  Form.BeginUpdate();
  if (horizontal)
    Ruler = new vkrulers::THRuler(&Form);
  else
    Ruler = new vkrulers::TVRuler(&Form);
  Thickness = horizontal ? Ruler->Height() : Ruler->Width();
  NaturalLength = horizontal ? Ruler->Width() : Ruler->Height();
  Form.OnControlPaint = [this](vcl::TControl&, vcl::TPaintPhase phase) {
    if (phase != vcl::TPaintPhase::End) return;
    // Under the canvas look the hosted ruler's pass shows nothing: the canvas
    // picture of the new values is what is drawn, and counted.
    if (Classic || Printing) ++Passes;
    if (!Printing) {
      NeedsPass = !Classic;
      if (Surface) cairo_surface_flush(Surface->Handle());
      Widget.update();
    }
    // A change through the hosted ruler itself: its values are compared soon.
    if (Changing == 0) QueueSync();
  };
  Form.OnControlInvalidate = [this](vcl::TControl&) {
    NeedsPass = true;
    if (Changing == 0) QueueFlush();
  };
  Form.OnControlPropertyChanged = [this](vcl::TControl&, std::string_view name) {
    Touch(name);
    // A change through the hosted ruler itself, outside a pass.
    if (Changing == 0) QueueSync();
  };
}

void TRulerHost::Touch(std::string_view tableName) {
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    if (Entries[i].Prop && Entries[i].Prop->Name == tableName) {
      Touched[i] = true;
      AnyTouched = true;
    }
  }
}

void TRulerHost::EndUnshown() {
  if (!Unshown) return;
  Unshown = false;
  ++Changing;
  try {
    Form.EndUpdate();
  } catch (const std::exception& e) {
    qWarning("%s: the ruler could not be drawn: %s", TypeName(), e.what());
  }
  --Changing;
}

TRulerHost::~TRulerHost() {
  Form.OnControlPaint = nullptr;
  Form.OnControlInvalidate = nullptr;
  Form.OnControlPropertyChanged = nullptr;
  try {
    Form.SetSurface(nullptr);
  } catch (...) {
    // Dropping the devices does not fail.
  }
}

const char* TRulerHost::TypeName() const {
  return Widget.metaObject()->className();
}

vkrulers::TRulerRef TRulerHost::Ref() const {
  if (Horizontal) return static_cast<vkrulers::THRuler&>(*Ruler);
  return static_cast<vkrulers::TVRuler&>(*Ruler);
}

const TEntry* TRulerHost::EntryOf(std::string_view tableName) const {
  for (const TEntry& e : Entries)
    if (e.Kind != TEntryKind::FontColor && e.Prop && e.Prop->Name == tableName) return &e;
  return nullptr;
}

void TRulerHost::Warn(std::string_view property, const QString& why) const {
  qWarning("%s.%.*s: %s; the property keeps its value", TypeName(),
           static_cast<int>(property.size()), property.data(), qPrintable(why));
}

void TRulerHost::Pass() {
  NeedsPass = false;
  if (!Classic) {
    DrawCanvas();
    ++Passes;
    Widget.update();
    NoteRange();
    return;
  }
  ++Changing;
  try {
    if (Surface) Surface->Fill(vcl::ColorToRGB(Form.Color()));
    Ruler->Paint();
  } catch (const std::exception& e) {
    qWarning("%s: the ruler could not be drawn: %s", TypeName(), e.what());
  }
  --Changing;
}

void TRulerHost::QueueFlush() {
  Widget.update();
  if (FlushQueued) return;
  FlushQueued = true;
  // Before the next paint, so that the change shows in it and is notified.
  QTimer::singleShot(0, &Widget, [this] {
    FlushQueued = false;
    RunPendingPass();
    SyncNotify();
  });
}

void TRulerHost::QueueSync() {
  if (SyncQueued) return;
  SyncQueued = true;
  QTimer::singleShot(0, &Widget, [this] {
    if (SyncQueued) SyncNotify();
  });
}

void TRulerHost::SyncNotify() {
  SyncQueued = false;
  NoteRange();
  if (!AnyTouched) return;
  AnyTouched = false;
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    if (!Touched[i]) continue;
    Touched[i] = false;
    QVariant now = Entries[i].Property.read(&Widget);
    if (now == Known[i]) continue;
    Known[i] = std::move(now);
    changed.push_back(i);
  }
  for (const std::size_t i : changed) {
    const QVariant& v = Known[i];
    Entries[i].Property.notifySignal().invoke(&Widget, Qt::DirectConnection,
                                              QGenericArgument(v.metaType().name(), v.constData()));
  }
}

void TRulerHost::Resize(int width, int height, int scale) {
  if (width == SurfaceWidth && height == SurfaceHeight && scale == SurfaceScale) return;
  SurfaceWidth = width;
  SurfaceHeight = height;
  SurfaceScale = scale;
  ++Changing;
  std::shared_ptr<vcl::cairo::TCairoSurface> surface;
  if (width >= 1 && height >= 1) {
    try {
      surface = std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, width,
                                                            height, vcl::TPoint{}, scale);
    } catch (const std::exception& e) {
      qWarning("%s: the ruler cannot be shown at %d x %d: %s", TypeName(), width, height, e.what());
    }
  }
  Image = QImage();
  try {
    Form.SetWidth(width);
    Form.SetHeight(height);
    Ruler->SetWidth(width);
    Ruler->SetHeight(height);
    Surface = std::move(surface);
    Form.SetSurface(Surface);
  } catch (const std::exception& e) {
    qWarning("%s: the ruler cannot be shown: %s", TypeName(), e.what());
  }
  if (Surface) {
    cairo_surface_t* s = Surface->Handle();
    Image = QImage(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                   cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s),
                   QImage::Format_RGB32);
    Image.setDevicePixelRatio(scale);
  }
  --Changing;
  if (Unshown) {
    // The first size: the one pass of the properties set so far, on the
    // new image, unless nothing asked for one.
    const std::uint64_t before = Passes;
    EndUnshown();
    if (Passes != before && Classic && !Bar) {
      SyncNotify();
      return;
    }
  }
  Refresh();
  SyncNotify();
}

void TRulerHost::UpdateScreen() {
  vcl::TScreen values;
  if (const QScreen* screen = Widget.screen()) {
    const QRect geometry = screen->geometry();
    if (geometry.width() > 0) values.SetWidth(geometry.width());
    if (geometry.height() > 0) values.SetHeight(geometry.height());
    const double ppi = screen->physicalDotsPerInchX();
    // A screen that tells no physical size has the platform's default.
    if (std::isfinite(ppi) && ppi >= 20 && ppi <= 1200)
      values.SetPixelsPerInch(static_cast<int>(std::lround(ppi)));
  }
  const bool same = values.Width() == Screen.Width() && values.Height() == Screen.Height() &&
                    values.PixelsPerInch() == Screen.PixelsPerInch();
  Screen = values;
  if (same) return;
  Form.SetPaintContext(vcl::TPaintContext(Screen));
  if (!Surface) return;
  Pass();
  SyncNotify();
}

void TRulerHost::Assign(const TEntry& entry, const vcl::TPropValue& value) {
  if (entry.Kind == TEntryKind::Thickness) {
    const auto t = std::get<std::int64_t>(value);
    if (t < 1 || t > 32767) {
      Warn(entry.Property.name(), QString("%1 is not a thickness in pixels (1 to 32767)").arg(t));
      return;
    }
    if (t != Thickness) {
      Thickness = static_cast<int>(t);
      Widget.updateGeometry();
      Touch(entry.Prop->Name);
    }
    SyncNotify();
    return;
  }
  if (entry.Prop->Kind == vcl::TPropKind::Integer) {
    const auto v = std::get<std::int64_t>(value);
    if (v < entry.Prop->MinValue || v > entry.Prop->MaxValue) {
      Warn(entry.Property.name(), QString("%1 is outside %2 to %3")
                                      .arg(v)
                                      .arg(entry.Prop->MinValue)
                                      .arg(entry.Prop->MaxValue));
      return;
    }
  }
  if (entry.Prop->Kind == vcl::TPropKind::Real && std::isnan(std::get<double>(value))) {
    Warn(entry.Property.name(), "NaN is not a value the ruler takes");
    return;
  }
  ++Changing;
  try {
    // One pass for the setter's repaints, at the scope's end.
    vcl::TUpdateScope update(Form);
    vcl::SetPropValue(*Ruler, *entry.Prop, value);
    update.Close();
  } catch (const std::exception& e) {
    Warn(entry.Property.name(), e.what());
  }
  --Changing;
  // A setter that only invalidates (the colour) is drawn now, so that the
  // automatic values it changes are notified with it.
  RunPendingPass();
  SyncNotify();
}

void TRulerHost::AssignFont(const vcl::TFont& font) {
  ++Changing;
  try {
    vcl::TUpdateScope update(Form);
    Ruler->SetFont(font);
    update.Close();
  } catch (const std::exception& e) {
    Warn("font", e.what());
  }
  --Changing;
  RunPendingPass();
  SyncNotify();
}

std::optional<QRect> TRulerHost::MarkerRect() const {
  if (!ShowMarker) return std::nullopt;
  const std::optional<double> pixel = Widget.pixelOfPosition(Position);
  const int length = Horizontal ? Widget.width() : Widget.height();
  if (!pixel || !(*pixel > -0.5) || !(*pixel < length - 0.5)) return std::nullopt;
  // One widget pixel wide, on the pixel a tick at its place stands on.
  const int at = static_cast<int>(std::lround(*pixel));
  return Horizontal ? QRect(at, 0, 1, Widget.height()) : QRect(0, at, Widget.width(), 1);
}

void TRulerHost::UpdateMarker(const std::optional<QRect>& before) {
  const std::optional<QRect> after = MarkerRect();
  if (before == after) return;
  if (!before || !after) {
    Widget.update(before ? *before : *after);
    return;
  }
  // The old column and the new one, in one request: one rectangle where they
  // touch, else a region of the two made at once (they are of one band along
  // a horizontal ruler, one band each along a vertical one, in either case
  // in the order of their place).
  const QRect both = before->united(*after);
  const bool touching = Horizontal ? both.width() == before->width() + after->width()
                                   : both.height() == before->height() + after->height();
  if (touching) {
    Widget.update(both);
    return;
  }
  const bool inOrder = Horizontal ? before->x() < after->x() : before->y() < after->y();
  const QRect columns[2] = {inOrder ? *before : *after, inOrder ? *after : *before};
  QRegion region;
  region.setRects(columns, 2);
  Widget.update(region);
}

std::optional<QRectF> TRulerHost::HighlightBand() const {
  if (!Highlight) return std::nullopt;
  const std::optional<double> a = Widget.pixelOfPosition(Highlight->first);
  const std::optional<double> b = Widget.pixelOfPosition(Highlight->second);
  if (!a || !b) return std::nullopt;
  const auto span =
      vkrulers::HighlightSpan(vkrulers::TCanvasView{0, 1, static_cast<double>(Length())}, *a, *b);
  if (!span) return std::nullopt;
  return Horizontal ? QRectF(span->first, 0, span->second - span->first, Widget.height())
                    : QRectF(0, span->first, Widget.width(), span->second - span->first);
}

void TRulerHost::PointerAt(QWidget* watched, QPointF at) {
  const QPointF global = watched->mapToGlobal(at);
  const QPointF on = Widget.mapFromGlobal(global);
  const std::optional<double> position = Widget.positionAtPixel(Horizontal ? on.x() : on.y());
  if (!position) {
    Widget.setShowMarker(false);
    return;
  }
  Widget.setPosition(*position);
  Widget.setShowMarker(true);
}

bool TRulerHost::Print(vcl::TPrinter* printer, double xOffset, double yOffset, QString* error) {
  if (!std::isfinite(xOffset) || !std::isfinite(yOffset)) {
    if (error) *error = QString("%1, %2 is not a place on the page").arg(xOffset).arg(yOffset);
    return false;
  }
  // A widget never shown has had no resize event: its ruler takes its size now.
  Resize(Widget.width(), Widget.height(), std::max(SurfaceScale, 1));
  bool done = true;
  Printing = true;
  ++Changing;
  try {
    // At the size the ruler has on this screen; a ruler that does not land
    // whole on the page is not printed.
    vkrulers::TFormPrintOptions options;
    options.Printer = printer;
    options.XOffset = xOffset;
    options.YOffset = yOffset;
    options.RefuseOffPage = true;
    vkrulers::PrintForm(Form, options);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    done = false;
  }
  --Changing;
  Printing = false;
  SyncNotify();
  return done;
}

}  // namespace vkrulers::qt::detail
