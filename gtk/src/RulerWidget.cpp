// VkRuler, VkHRuler and VkVRuler: each widget hosts one ruler on a form of its
// own whose surface is a Cairo image at the widget's scale factor. A ruler
// pass (a setter's own, or one the widget asks for after a change of size,
// scale, screen or colour) draws on that image; the next snapshot turns the
// image into a texture once and appends it, with the marker over it, so that
// frames in which the ruler did not change draw no ruler at all.
//
// Scale factor: one control pixel is scale × scale device pixels. The ruler
// is drawn in control pixels on an image of scale times the allocation along
// each axis, so every tick, border and bevel line covers whole device pixels
// at scale times its place, and the labels are rasterised at the device's
// resolution.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CanvasPainter.h"
#include "KeptPicture.h"
#include "PropertyBridge.h"
#include "vcl/Color.h"
#include "vcl/Exceptions.h"
#include "vcl/PaintContext.h"
#include "vcl/Printer.h"
#include "vcl/PropertyText.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/PdfPrinter.h"
#include "vkrulers-gtk/IdleOnce.h"
#include "vkrulers-gtk/ImageTexture.h"
#include "vkrulers-gtk/MonitorScreen.h"
#include "vkrulers-gtk/OperationPage.h"
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers-gtk/vkrulers-gtk.hpp"
#include "vkrulers/CanvasGuides.h"
#include "vkrulers/CanvasScale.h"
#include "vkrulers/DocumentUnits.h"
#include "vkrulers/FormPrinting.h"
#include "vkrulers/RulerMapping.h"
#include "vkrulers/RulerRef.h"
#include "vkrulers/VkRulers.h"

namespace {

using vkrulers::gtk::TScreenValues;
using vkrulers::gtk::detail::TEntry;
using vkrulers::gtk::detail::TEntryKind;

// The GObject properties of one final class, by property id - 1.
struct TClassInfo {
  // GObject keeps property id 0 for itself, so id 1 is Entries[0], and the order of the entries
  // must stay as it was when they were installed.
  std::vector<TEntry> Entries;
};
// Filled when the class is initialised, which GObject does before it makes the first instance. A
// THost can therefore keep a reference to its table and take one known value per entry from it.
TClassInfo gHInfo;
TClassInfo gVInfo;

enum {
  PROP_0,
  PROP_POSITION,
  PROP_SHOW_MARKER,
  PROP_CLASSIC,
  PROP_ADJUSTMENT,
  PROP_SCALE,
  PROP_ORIGIN,
  PROP_UNIT,
  PROP_RESOLUTION,
  PROP_ACCENT_MARKER,
  N_BASE_PROPS
};
GParamSpec* gBaseProps[N_BASE_PROPS];

// The screen one widget's monitor gives its form's passes.
vcl::TPaintContext ContextOf(const TScreenValues& values) {
  return vcl::TPaintContext(vcl::TScreen(values.Width, values.Height, values.PixelsPerInch));
}

enum {
  SIGNAL_GUIDE_ADDED,
  SIGNAL_GUIDE_MOVED,
  SIGNAL_GUIDE_REMOVED,
  SIGNAL_GUIDES_CHANGED,
  N_SIGNALS
};
guint gSignals[N_SIGNALS];

using vkrulers::gtk::detail::TCanvasOverrides;
using vkrulers::gtk::detail::TCanvasStyle;
// How near a press must be to a guide's mark on the ruler to drag that guide.
constexpr double kGuideGrip = 3;

struct THost;

// One tracked widget of one ruler.
struct TTrack {
  // A plain back pointer. It stays valid because dispose empties the host's Tracks before finalize
  // deletes the host.
  THost* Host = nullptr;
  GtkWidget* Widget = nullptr;
  // Belongs to Widget once it has been added there, so dropping a track removes it from the widget
  // and never unrefs it.
  GtkEventController* Controller = nullptr;
  gulong DestroyHandler = 0;
};

struct THost {
  THost(GtkWidget* widget, bool horizontal);
  ~THost();

  GtkWidget* Widget;
  bool Horizontal;
  const TClassInfo& Info;
  vcl::TForm Form;
  vcl::TGraphicControl* Ruler = nullptr;  // owned by Form
  // This and NaturalLength are replaced in the constructor by the size a new ruler has. Later
  // changes of Thickness come from the property setter, not from the allocation.
  int Thickness = 33;
  int NaturalLength = 200;

  TScreenValues Screen;
  gulong MonitorHandler = 0;
  GdkSurface* WatchedSurface = nullptr;

  std::shared_ptr<vcl::cairo::TCairoSurface> Surface;
  int SurfaceWidth = 0, SurfaceHeight = 0, SurfaceScale = 0;
  // The picture of the last pass, as the frames append it.
  vkrulers::gtk::detail::TKeptPicture Kept;
  bool TextureStale = true;

  // The canvas scale (by default) or the rulers' own look and scale.
  bool Classic = false;
  // The picture of the last canvas pass, and the one before: a pass draws on
  // the other, so that the node GTK may still hold of the last frame keeps
  // its pixels without Cairo copying them away first.
  cairo_surface_t* CanvasImage = nullptr;
  cairo_surface_t* SpareImage = nullptr;
  bool CanvasStale = true;
  // The style the passes draw in, what the application had set when it was
  // taken, and whether the theme may have changed since.
  vkrulers::gtk::detail::TCanvasPainter Painter;
  TCanvasOverrides StyleOverrides;
  bool StyleStale = true;
  // What the application set of the colours and the font: the style's
  // values give way to them.
  bool BackgroundSet = false, FontSet = false;
  // The view of a scrolled, zoomed canvas: the adjustment's value, the
  // document's 0 at Origin of its content, Scale widget pixels per document
  // pixel, the document in DocumentUnit at Resolution pixels per inch.
  GtkAdjustment* Adjustment = nullptr;
  gulong AdjustmentHandlers[2] = {0, 0};
  bool ViewSet = false;  // a scale or an origin set: the view even without an adjustment
  double Scale = 1, Origin = 0, Resolution = 96;
  vkrulers::TDocumentUnit DocumentUnit = vkrulers::duPixels;
  std::optional<std::pair<double, double>> Highlight;
  bool AccentMarker = true;
  vkrulers::TCanvasGuides Guides;
  vkrulers::TGuideDrag GuideDrag{Guides};
  double DragX = 0, DragY = 0;

  bool NeedsPass = false;
  // Until the first allocation brings a surface, the form is in an update
  // scope: the properties a .ui file or g_object_new set cost no pass.
  bool Unshown = true;
  // Ids of the pending idle callbacks, 0 when there is none. Each schedules at most one, so a
  // burst of changes ends in one pass and one comparison.
  guint FlushSource = 0;
  guint SyncSource = 0;
  int Changing = 0;  // inside a change this widget makes: it syncs afterwards itself
  bool Printing = false;
  guint64 Passes = 0;
  guint64 Uploads = 0;

  double Position = 0;
  bool ShowMarker = false;
  bool DescriptionStale = false;
  guint DescriptionSource = 0;  // the idle that tells the marker's place

  std::vector<vkrulers::gtk::detail::TShownValue> Known;
  // The entries whose property the ruler told changed since the last notify.
  std::vector<bool> Touched;
  bool AnyTouched = false;
  std::string Description;
  // The description's first part and the unit of the marker's place, made
  // again when a property has changed since (PropertiesStamp counts the changes).
  std::string Measures, Unit;
  std::uint64_t PropertiesStamp = 0, MeasuresStamp = 0;
  std::vector<std::unique_ptr<TTrack>> Tracks;

  // The range as the caller last asked for it, and the ruler's range after
  // that request: the span guard of a pass may have widened what was asked,
  // and the next end set completes the pair asked for rather than the
  // widened one, so that the order of the two sets does not matter.
  std::pair<double, double> AskedRange{0, 0}, RangeAfterAsk{0, 0};
  bool HasAskedRange = false;

  const char* TypeName() const { return G_OBJECT_TYPE_NAME(Widget); }
  // The hosted ruler as its own class.
  vkrulers::TRulerRef Ref() const {
    if (Horizontal) return static_cast<vkrulers::THRuler&>(*Ruler);
    return static_cast<vkrulers::TVRuler&>(*Ruler);
  }
  void Pass();
  void RunPendingPass() {
    if (NeedsPass && !Unshown) Pass();
  }
  // Whether a property changed.
  bool SyncNotify();
  // The pass a change asked for, then its notify.
  void Flush();
  void Touch(std::string_view name);
  // Ends the update scope of a widget not shown yet; its pass has just run.
  void EndUnshown();
  void ScheduleFlush();
  void ScheduleSync();
  void Resize(int width, int height, int scale);
  void UpdateScreen();
  void UpdateDescription();
  std::optional<vkrulers::TCanvasView> View() const;
  TCanvasOverrides Overrides() const;
  void CanvasPass();
  void CanvasChanged();
  // The style of the passes taken again.
  void TakeStyle(const TCanvasOverrides& overrides);
  void StyleMayHaveChanged();
  void SetClassic(bool classic);
  void SetAdjustment(GtkAdjustment* adjustment);
  void DropAdjustment();
  void ViewChanged();
  int CanvasThickness() const;
  GdkRGBA MarkerColor() const;
  void GuideBegin(double x, double y);
  void GuideStep(double dx, double dy, bool end);
  void EmitGuideChange(const vkrulers::TGuideChange& change);
  std::optional<double> PixelOf(double position) const;
  std::optional<double> PositionAt(double pixel) const;
  void SetPosition(double position);
  void SetShowMarker(bool show);
  void Untrack(TTrack* track, bool removeController);
  std::pair<double, double> Range() const;
  // Sets an end of the range (`end` 0 the minimum, 1 the maximum) or both.
  void AskRange(std::optional<double> min, std::optional<double> max);
};

struct VkRulerPrivate {
  THost* Host;
};

}  // namespace

G_DEFINE_ABSTRACT_TYPE_WITH_PRIVATE(VkRuler, vk_ruler, GTK_TYPE_WIDGET)

struct _VkHRuler {
  VkRuler parent_instance;
};
struct _VkVRuler {
  VkRuler parent_instance;
};

G_DEFINE_FINAL_TYPE(VkHRuler, vk_hruler, VK_TYPE_RULER)
G_DEFINE_FINAL_TYPE(VkVRuler, vk_vruler, VK_TYPE_RULER)

namespace {

// Gives null until the init function of the final type has made the host, since GObject clears
// private data to zero.
THost* HostOf(gpointer ruler) {
  auto* priv = static_cast<VkRulerPrivate*>(vk_ruler_get_instance_private(VK_RULER(ruler)));
  return priv->Host;
}

THost::THost(GtkWidget* widget, bool horizontal)
    : Widget(widget), Horizontal(horizontal), Info(horizontal ? gHInfo : gVInfo) {
  Form.SetPaintContext(ContextOf(Screen));
  Form.BeginUpdate();
  if (horizontal)
    Ruler = new vkrulers::THRuler(&Form);
  else
    Ruler = new vkrulers::TVRuler(&Form);
  // The canvas look draws the scale itself: its ruler keeps the properties, hidden.
  Ruler->SetVisible(false);
  Thickness = horizontal ? Ruler->Height() : Ruler->Width();
  NaturalLength = horizontal ? Ruler->Width() : Ruler->Height();
  Form.OnControlPaint = [this](vcl::TControl&, vcl::TPaintPhase phase) {
    if (phase != vcl::TPaintPhase::End) return;
    // The hidden ruler of the canvas look paints when a setter of its own
    // asks, drawing nothing that is shown.
    if (Classic || Printing) ++Passes;
    if (!Printing && Classic) {
      NeedsPass = false;
      TextureStale = true;
      gtk_widget_queue_draw(Widget);
    }
    // A change through the C++ ruler itself: its values are compared soon.
    if (Changing == 0) ScheduleSync();
  };
  Form.OnControlInvalidate = [this](vcl::TControl&) {
    NeedsPass = true;
    if (Changing == 0) ScheduleFlush();
  };
  Form.OnControlPropertyChanged = [this](vcl::TControl&, std::string_view name) { Touch(name); };
  for (const TEntry& e : Info.Entries)
    Known.push_back(vkrulers::gtk::detail::ShownValue(e, *Ruler, Thickness));
  Touched.assign(Info.Entries.size(), false);
}

void THost::Touch(std::string_view name) {
  for (std::size_t i = 0; i < Info.Entries.size(); ++i) {
    const TEntry& e = Info.Entries[i];
    if (e.Prop && e.Prop->Name == name) {
      Touched[i] = true;
      AnyTouched = true;
    }
  }
}

THost::~THost() {
  DropAdjustment();
  if (FlushSource) g_source_remove(FlushSource);
  if (SyncSource) g_source_remove(SyncSource);
  if (DescriptionSource) g_source_remove(DescriptionSource);
  Kept.Drop();
  if (CanvasImage) cairo_surface_destroy(CanvasImage);
  if (SpareImage) cairo_surface_destroy(SpareImage);
  Form.OnControlPaint = nullptr;
  Form.OnControlInvalidate = nullptr;
  Form.OnControlPropertyChanged = nullptr;
  try {
    Form.SetSurface(nullptr);
  } catch (...) {
    // Dropping the devices does not fail.
  }
}

void THost::Pass() {
  NeedsPass = false;
  if (FlushSource) g_source_remove(FlushSource);
  FlushSource = 0;
  if (!Classic) {
    CanvasChanged();
    return;
  }
  ++Changing;
  try {
    if (Surface) Surface->Fill(vcl::ColorToRGB(Form.Color()));
    Ruler->Paint();
  } catch (const std::exception& e) {
    g_warning("%s: the ruler could not be drawn: %s", TypeName(), e.what());
  }
  --Changing;
}

void THost::EndUnshown() {
  if (!Unshown) return;
  Unshown = false;
  try {
    Form.EndUpdate();
  } catch (const std::exception& e) {
    g_warning("%s: the ruler could not be drawn: %s", TypeName(), e.what());
  }
}

void THost::Flush() {
  RunPendingPass();
  SyncNotify();
}

void THost::ScheduleFlush() {
  // Before GTK's layout and drawing, so that the change shows in the next frame.
  vkrulers::gtk::IdleOnce<&THost::FlushSource, &THost::Flush>(*this, G_PRIORITY_HIGH_IDLE);
}

void THost::ScheduleSync() {
  vkrulers::gtk::IdleOnce<&THost::SyncSource, &THost::SyncNotify>(*this, G_PRIORITY_HIGH_IDLE);
}

// Every property the ruler told changed whose value differs from the one
// last seen is notified, once, whoever changed it: the caller, the ruler's
// own pass, the allocation.
bool THost::SyncNotify() {
  if (SyncSource) g_source_remove(SyncSource);
  SyncSource = 0;
  if (!AnyTouched) return false;
  AnyTouched = false;
  std::vector<GParamSpec*> changed;
  for (std::size_t i = 0; i < Info.Entries.size(); ++i) {
    if (!Touched[i]) continue;
    Touched[i] = false;
    auto now = vkrulers::gtk::detail::ShownValue(Info.Entries[i], *Ruler, Thickness);
    if (now == Known[i]) continue;
    Known[i] = std::move(now);
    changed.push_back(Info.Entries[i].Spec);
  }
  if (changed.empty()) return false;
  ++PropertiesStamp;
  UpdateDescription();
  GObject* object = G_OBJECT(Widget);
  g_object_ref(object);
  for (GParamSpec* spec : changed) g_object_notify_by_pspec(object, spec);
  g_object_unref(object);
  return true;
}

void THost::Resize(int width, int height, int scale) {
  if (Surface && width == SurfaceWidth && height == SurfaceHeight && scale == SurfaceScale) return;
  if (!Surface && width == SurfaceWidth && height == SurfaceHeight && scale == SurfaceScale &&
      SurfaceScale != 0)
    return;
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
      g_warning("%s: the ruler cannot be shown at %d x %d: %s", TypeName(), width, height,
                e.what());
    }
  }
  try {
    Form.SetWidth(width);
    Form.SetHeight(height);
    Ruler->SetWidth(width);
    Ruler->SetHeight(height);
    Surface = std::move(surface);
    Form.SetSurface(Surface);
  } catch (const std::exception& e) {
    g_warning("%s: the ruler cannot be shown: %s", TypeName(), e.what());
  }
  Kept.Drop();
  --Changing;
  Pass();
  EndUnshown();
  ViewChanged();
  SyncNotify();
}

void THost::UpdateScreen() {
  GdkMonitor* monitor = vkrulers::gtk::MonitorOf(Widget);
  TScreenValues values;
  if (monitor) {
    const vkrulers::gtk::TMonitorInfo info = vkrulers::gtk::DescribeMonitor(monitor);
    values = vkrulers::gtk::ScreenValuesOf(info, vkrulers::gtk::CalibratedPixelsPerInch(info),
                                           vcl::TScreen());
  }
  const bool same = values.Width == Screen.Width && values.Height == Screen.Height &&
                    values.PixelsPerInch == Screen.PixelsPerInch;
  Screen = values;
  if (same) return;
  Form.SetPaintContext(ContextOf(Screen));
  // Before the first allocation there is nothing to draw on: that pass comes with it.
  if (!Surface) return;
  Pass();
  SyncNotify();
}

std::optional<double> THost::PixelOf(double position) const {
  if (!Classic) {
    const std::optional<vkrulers::TCanvasView> view = View();
    if (!view || !std::isfinite(position)) return std::nullopt;
    const double pixel = view->PixelOf(position);
    if (!std::isfinite(pixel)) return std::nullopt;
    return pixel;
  }
  return Ref().Visit([&](auto& ruler) { return vkrulers::PixelOfPosition(ruler, position); });
}

std::optional<double> THost::PositionAt(double pixel) const {
  if (!Classic) {
    const std::optional<vkrulers::TCanvasView> view = View();
    if (!view || !std::isfinite(pixel)) return std::nullopt;
    const double position = view->ValueAt(pixel);
    if (!std::isfinite(position)) return std::nullopt;
    return position;
  }
  return Ref().Visit([&](auto& ruler) { return vkrulers::PositionOfPixel(ruler, pixel); });
}

void THost::UpdateDescription() {
  DescriptionStale = false;
  // What the ruler measures changes only with its properties: the marker's
  // place, which changes with every motion of the pointer, is added to it.
  if (MeasuresStamp != PropertiesStamp || Measures.empty()) {
    MeasuresStamp = PropertiesStamp;
    Measures = Horizontal ? "Horizontal ruler" : "Vertical ruler";
    const vkrulers::TLengthUnits units = Ref().Visit([](auto& r) { return r.LengthUnits(); });
    if (units == vkrulers::luActualMM) {
      Measures += " in millimetres";
      Unit = " mm";
    } else if (units == vkrulers::luActualInches) {
      Measures += " in inches";
      Unit = " in";
    } else {
      const auto [min, max] = Range();
      Measures += " from " + vcl::RealToText(min) + " to " + vcl::RealToText(max);
      Unit.clear();
    }
  }
  std::string text = Measures;
  if (ShowMarker) {
    char number[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(number, sizeof number, "%.4g", Position);
    text += ", marker at ";
    text += number;
    text += Unit;
  }
  if (text == Description) return;
  Description = std::move(text);
  gtk_accessible_update_property(GTK_ACCESSIBLE(Widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 Description.c_str(), -1);
}

void THost::SetPosition(double position) {
  if (position == Position) return;
  Position = position;
  if (ShowMarker) {
    // The description follows the marker when the application is idle, not
    // in the frames: the pointer moves it many times between two frames.
    DescriptionStale = true;
    if (!DescriptionSource)
      DescriptionSource = g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          +[](gpointer data) -> gboolean {
            auto* host = static_cast<THost*>(data);
            host->DescriptionSource = 0;
            if (host->DescriptionStale) host->UpdateDescription();
            return G_SOURCE_REMOVE;
          },
          this, nullptr);
    gtk_widget_queue_draw(Widget);
  }
  g_object_notify_by_pspec(G_OBJECT(Widget), gBaseProps[PROP_POSITION]);
}

void THost::SetShowMarker(bool show) {
  if (show == ShowMarker) return;
  ShowMarker = show;
  gtk_widget_queue_draw(Widget);
  UpdateDescription();
  g_object_notify_by_pspec(G_OBJECT(Widget), gBaseProps[PROP_SHOW_MARKER]);
}

std::pair<double, double> THost::Range() const {
  return Ref().Visit([](auto& r) {
    if constexpr (std::is_same_v<std::decay_t<decltype(r)>, vkrulers::THRuler>)
      return std::pair{r.XMin(), r.XMax()};
    else
      return std::pair{r.YMin(), r.YMax()};
  });
}

void THost::AskRange(std::optional<double> min, std::optional<double> max) {
  // A range changed since by other means (the C++ ruler itself) is where a new request starts.
  if (!HasAskedRange || Range() != RangeAfterAsk) AskedRange = Range();
  const std::pair<double, double> before = AskedRange;
  if (min) AskedRange.first = *min;
  if (max) AskedRange.second = *max;
  // The same request again asks for nothing: the ruler shows it already.
  if (HasAskedRange && AskedRange == before && Range() == RangeAfterAsk) return;
  HasAskedRange = true;
  ++Changing;
  {
    // Before the widget is shown, no pass until it is.
    vcl::TUpdateScope update(Form);
    try {
      Ref().Visit([&](auto& r) { r.SetRange(AskedRange.first, AskedRange.second); });
      update.Close();
    } catch (const std::exception& e) {
      g_warning("%s: the range cannot be set: %s", TypeName(), e.what());
    }
  }
  --Changing;
  RangeAfterAsk = Range();
  if (!Classic) CanvasChanged();
}

// --- the canvas scale ---

std::optional<vkrulers::TCanvasView> THost::View() const {
  const double length = Horizontal ? SurfaceWidth : SurfaceHeight;
  if (!(length > 0)) return std::nullopt;
  if (Adjustment || ViewSet) {
    const std::optional<double> perUnit = vkrulers::DocumentPixelsPerUnit(DocumentUnit, Resolution);
    if (!perUnit) return std::nullopt;
    const double scroll = Adjustment ? gtk_adjustment_get_value(Adjustment) : 0;
    const vkrulers::TCanvasView view =
        vkrulers::TCanvasView::OfScroll(Origin, scroll, 0, Scale * *perUnit, length);
    if (!view.Valid()) return std::nullopt;
    return view;
  }
  const vkrulers::TLengthUnits units = Ref().Visit([](auto& r) { return r.LengthUnits(); });
  if (units != vkrulers::luCustom) {
    // A true length on the monitor, from the ruler's start.
    const double perInch = Screen.PixelsPerInch;
    const vkrulers::TCanvasView view{0, units == vkrulers::luActualMM ? perInch / 25.4 : perInch,
                                     length};
    if (!view.Valid()) return std::nullopt;
    return view;
  }
  const auto [min, max] = Range();
  return vkrulers::TCanvasView::OfRange(min, max, length);
}

TCanvasOverrides THost::Overrides() const {
  TCanvasOverrides o;
  const vcl::TControl& r = *Ruler;
  o.AutoColor = Ref().Visit([](auto& ruler) { return ruler.AutoColor(); });
  if (BackgroundSet) o.Background = vkrulers::gtk::detail::ToRGBA(r.Color());
  if (!o.AutoColor) {
    o.Ticks =
        vkrulers::gtk::detail::ToRGBA(Ref().Visit([](auto& ruler) { return ruler.TicColor(); }));
    o.Labels = vkrulers::gtk::detail::ToRGBA(r.Font().Color());
  }
  if (FontSet) o.Font = r.Font().Name() + " " + std::to_string(r.Font().Size());
  return o;
}

void THost::CanvasChanged() {
  CanvasStale = true;
  gtk_widget_queue_draw(Widget);
}

// A new theme, text scale or font resolution: drawn again when it changes
// what the ruler shows.
void THost::StyleMayHaveChanged() {
  if (Classic) return;
  const TCanvasOverrides overrides = Overrides();
  const TCanvasStyle style = vkrulers::gtk::detail::CanvasStyleOf(Widget, overrides);
  if (!StyleStale && overrides == StyleOverrides && style == Painter.Style()) {
    // The same colours and font: the picture changes only if the CSS background does.
    if (Painter.BackgroundChanged(Widget)) CanvasChanged();
    if (!CanvasStale) return;
  }
  StyleStale = true;
  CanvasChanged();
  gtk_widget_queue_resize(Widget);
}

void THost::TakeStyle(const TCanvasOverrides& overrides) {
  Painter.SetStyle(Widget, vkrulers::gtk::detail::CanvasStyleOf(Widget, overrides));
  StyleOverrides = overrides;
  StyleStale = false;
}

int THost::CanvasThickness() const {
  const TCanvasStyle style = vkrulers::gtk::detail::CanvasStyleOf(Widget, Overrides());
  const double label = vkrulers::gtk::detail::CanvasLabelHeight(Widget, style);
  // Room for the labels and, under them, the finer ticks.
  const int needed =
      static_cast<int>(std::ceil(label + vkrulers::gtk::detail::kCanvasLabelInset)) + 8;
  return std::max(Thickness, needed);
}

void THost::CanvasPass() {
  CanvasStale = false;
  const int w = SurfaceWidth, h = SurfaceHeight, scale = std::max(SurfaceScale, 1);
  if (w < 1 || h < 1) return;
  Kept.Drop();
  std::swap(CanvasImage, SpareImage);
  if (!CanvasImage || cairo_image_surface_get_width(CanvasImage) != w * scale ||
      cairo_image_surface_get_height(CanvasImage) != h * scale) {
    if (CanvasImage) {
      cairo_surface_destroy(CanvasImage);
      Painter.ForgetLastPicture();
    }
    // Opaque (the scale paints its background first): drawn as a plain copy.
    CanvasImage = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * scale, h * scale);
    cairo_surface_set_device_scale(CanvasImage, scale, scale);
  }
  // The style is taken once per change of the theme or of what the application set.
  const TCanvasOverrides overrides = Overrides();
  if (StyleStale || !(overrides == StyleOverrides)) TakeStyle(overrides);
  cairo_t* cr = cairo_create(CanvasImage);
  const std::optional<vkrulers::TCanvasView> view = View();
  // The other image holds the last picture, which a scroll shifts.
  Painter.Paint(cr, Widget, Horizontal, Horizontal ? w : h, Horizontal ? h : w, scale,
                view.value_or(vkrulers::TCanvasView{0, 1, 0}), SpareImage);
  cairo_destroy(cr);
  ++Passes;
}

// The view moved (a scroll, a zoom, a new size): the ruler shows it in the
// next frame, and its range properties say what it shows.
void THost::ViewChanged() {
  if (!Adjustment && !ViewSet) return;
  const std::optional<vkrulers::TCanvasView> view = View();
  if (!view) return;
  if (!Classic) CanvasChanged();
  ++Changing;
  try {
    Ref().Visit([&](auto& r) { r.SetRange(view->Lower(), view->Upper()); });
  } catch (const std::exception& e) {
    g_warning("%s: the range cannot follow the view: %s", TypeName(), e.what());
  }
  --Changing;
  ScheduleSync();
}

void THost::DropAdjustment() {
  if (!Adjustment) return;
  for (gulong& handler : AdjustmentHandlers) {
    g_signal_handler_disconnect(Adjustment, handler);
    handler = 0;
  }
  g_clear_object(&Adjustment);
}

void THost::SetAdjustment(GtkAdjustment* adjustment) {
  if (adjustment == Adjustment) return;
  DropAdjustment();
  if (adjustment) {
    Adjustment = GTK_ADJUSTMENT(g_object_ref_sink(adjustment));
    auto changed = +[](GtkAdjustment*, gpointer data) { static_cast<THost*>(data)->ViewChanged(); };
    AdjustmentHandlers[0] =
        g_signal_connect(Adjustment, "value-changed", G_CALLBACK(changed), this);
    AdjustmentHandlers[1] = g_signal_connect(Adjustment, "changed", G_CALLBACK(changed), this);
  }
  ViewChanged();
  if (!Classic) CanvasChanged();
}

void THost::SetClassic(bool classic) {
  if (classic == Classic) return;
  Classic = classic;
  {
    ++Changing;
    // Hidden, the canvas look's ruler keeps its properties without painting them.
    Ruler->SetVisible(classic);
    --Changing;
  }
  Kept.Drop();
  TextureStale = true;
  if (classic)
    gtk_widget_remove_css_class(Widget, "canvas");
  else
    gtk_widget_add_css_class(Widget, "canvas");
  if (classic) {
    NeedsPass = true;
  } else {
    // The theme may have changed while the rulers' own look was shown.
    CanvasStale = StyleStale = true;
  }
  gtk_widget_queue_resize(Widget);
  gtk_widget_queue_draw(Widget);
  UpdateDescription();
}

GdkRGBA THost::MarkerColor() const {
  if (!Classic && AccentMarker) return Painter.Style().Accent;
  return vkrulers::gtk::detail::ToRGBA(vcl::clHighlight);
}

void THost::GuideBegin(double x, double y) {
  DragX = x;
  DragY = y;
  const double along = Horizontal ? x : y;
  std::optional<std::size_t> nearest;
  double best = kGuideGrip;
  const auto positions = Guides.Positions();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::optional<double> pixel = PixelOf(positions[i]);
    if (pixel && std::fabs(*pixel - along) <= best) {
      best = std::fabs(*pixel - along);
      nearest = i;
    }
  }
  if (nearest)
    GuideDrag.BeginExisting(*nearest);
  else
    GuideDrag.BeginNew();
}

void THost::GuideStep(double dx, double dy, bool end) {
  if (!GuideDrag.Active()) return;
  const double x = DragX + dx, y = DragY + dy;
  const bool overRuler = x >= 0 && y >= 0 && x < SurfaceWidth && y < SurfaceHeight;
  const std::optional<double> position = PositionAt(Horizontal ? x : y);
  vkrulers::TGuideChange change;
  if (end)
    change = GuideDrag.End(position.value_or(NAN), overRuler);
  else if (position)
    change = GuideDrag.Motion(*position, overRuler);
  EmitGuideChange(change);
}

void THost::EmitGuideChange(const vkrulers::TGuideChange& change) {
  if (change.Kind == vkrulers::TGuideChange::None) return;
  gtk_widget_queue_draw(Widget);
  const guint signal = change.Kind == vkrulers::TGuideChange::Added   ? SIGNAL_GUIDE_ADDED
                       : change.Kind == vkrulers::TGuideChange::Moved ? SIGNAL_GUIDE_MOVED
                                                                      : SIGNAL_GUIDE_REMOVED;
  g_signal_emit(Widget, gSignals[signal], 0, static_cast<guint>(change.Index), change.Position);
  g_signal_emit(Widget, gSignals[SIGNAL_GUIDES_CHANGED], 0);
}

// The weak reference's callback, for a widget that goes away without the destroy handler having
// untracked it. By now the widget may no longer be used, so its handler and controller are left
// alone.
void WidgetGone(gpointer data, GObject*) {
  auto* track = static_cast<TTrack*>(data);
  // The controller went with the widget.
  track->Host->Untrack(track, false);
}

void THost::Untrack(TTrack* track, bool removeController) {
  // The weak reference has to go as well: its data is the track erased below, and WidgetGone would
  // otherwise be called with freed memory.
  if (removeController) {
    g_object_weak_unref(G_OBJECT(track->Widget), WidgetGone, track);
    g_signal_handler_disconnect(track->Widget, track->DestroyHandler);
    gtk_widget_remove_controller(track->Widget, track->Controller);
  }
  for (auto it = Tracks.begin(); it != Tracks.end(); ++it) {
    if (it->get() == track) {
      // Frees the track, so neither the argument nor anything reached through it may be used after
      // this.
      Tracks.erase(it);
      return;
    }
  }
}

void PointerAt(TTrack* track, double x, double y) {
  THost& host = *track->Host;
  graphene_point_t at = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t on;
  // Fails when the two widgets have no common ancestor, for example when they are in different
  // windows. The marker then stays as it was.
  if (!gtk_widget_compute_point(track->Widget, host.Widget, &at, &on)) return;
  const std::optional<double> position = host.PositionAt(host.Horizontal ? on.x : on.y);
  if (!position) {
    host.SetShowMarker(false);
    return;
  }
  // The position is set before the marker is shown, because SetShowMarker makes the description at
  // once and would otherwise announce the old place.
  host.SetPosition(*position);
  host.SetShowMarker(true);
}

// --- the abstract type ---

void vk_ruler_dispose(GObject* object) {
  THost* host = HostOf(object);
  if (host) host->DropAdjustment();
  while (host && !host->Tracks.empty()) host->Untrack(host->Tracks.back().get(), true);
  G_OBJECT_CLASS(vk_ruler_parent_class)->dispose(object);
}

void vk_ruler_finalize(GObject* object) {
  auto* priv = static_cast<VkRulerPrivate*>(vk_ruler_get_instance_private(VK_RULER(object)));
  delete priv->Host;
  priv->Host = nullptr;
  G_OBJECT_CLASS(vk_ruler_parent_class)->finalize(object);
}

void vk_ruler_set_base_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  THost* host = HostOf(object);
  switch (id) {
    case PROP_POSITION: {
      const double v = g_value_get_double(value);
      if (!std::isfinite(v)) {
        g_warning("%s:position: %g is not a position on the ruler; the property keeps its value",
                  host->TypeName(), v);
        return;
      }
      host->SetPosition(v);
      return;
    }
    case PROP_SHOW_MARKER:
      host->SetShowMarker(g_value_get_boolean(value));
      return;
    case PROP_CLASSIC:
      if (host->Classic == (g_value_get_boolean(value) != FALSE)) return;
      host->SetClassic(g_value_get_boolean(value) != FALSE);
      break;
    case PROP_ADJUSTMENT:
      if (host->Adjustment == g_value_get_object(value)) return;
      host->SetAdjustment(GTK_ADJUSTMENT(g_value_get_object(value)));
      break;
    case PROP_SCALE:
    case PROP_ORIGIN:
    case PROP_RESOLUTION: {
      const double v = g_value_get_double(value);
      double& field = id == PROP_SCALE    ? host->Scale
                      : id == PROP_ORIGIN ? host->Origin
                                          : host->Resolution;
      if (!std::isfinite(v) || (id != PROP_ORIGIN && !(v > 0))) {
        g_warning("%s:%s: %g is not a value it takes (%s); the property keeps its value",
                  host->TypeName(), spec->name, v,
                  id == PROP_ORIGIN ? "a finite number" : "a finite number above 0");
        return;
      }
      host->ViewSet = true;
      if (field == v) return;
      field = v;
      host->ViewChanged();
      break;
    }
    case PROP_UNIT: {
      const auto unit = static_cast<vkrulers::TDocumentUnit>(g_value_get_enum(value));
      if (unit == host->DocumentUnit) return;
      host->DocumentUnit = unit;
      host->ViewChanged();
      break;
    }
    case PROP_ACCENT_MARKER:
      if (host->AccentMarker == (g_value_get_boolean(value) != FALSE)) return;
      host->AccentMarker = g_value_get_boolean(value) != FALSE;
      gtk_widget_queue_draw(host->Widget);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
      return;
  }
  g_object_notify_by_pspec(object, spec);
}

void vk_ruler_get_base_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  THost* host = HostOf(object);
  switch (id) {
    case PROP_POSITION:
      g_value_set_double(value, host->Position);
      return;
    case PROP_SHOW_MARKER:
      g_value_set_boolean(value, host->ShowMarker);
      return;
    case PROP_CLASSIC:
      g_value_set_boolean(value, host->Classic);
      return;
    case PROP_ADJUSTMENT:
      g_value_set_object(value, host->Adjustment);
      return;
    case PROP_SCALE:
      g_value_set_double(value, host->Scale);
      return;
    case PROP_ORIGIN:
      g_value_set_double(value, host->Origin);
      return;
    case PROP_RESOLUTION:
      g_value_set_double(value, host->Resolution);
      return;
    case PROP_UNIT:
      g_value_set_enum(value, host->DocumentUnit);
      return;
    case PROP_ACCENT_MARKER:
      g_value_set_boolean(value, host->AccentMarker);
      return;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void vk_ruler_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum,
                      int* natural, int* minimumBaseline, int* naturalBaseline) {
  THost* host = HostOf(widget);
  const bool along = (orientation == GTK_ORIENTATION_HORIZONTAL) == host->Horizontal;
  const int thickness = host->Classic ? host->Thickness : host->CanvasThickness();
  *minimum = along ? 0 : thickness;
  *natural = along ? host->NaturalLength : thickness;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void vk_ruler_size_allocate(GtkWidget* widget, int width, int height, int) {
  HostOf(widget)->Resize(width, height, gtk_widget_get_scale_factor(widget));
}

void AppendRect(GtkSnapshot* snapshot, const GdkRGBA& color, bool horizontal, double from,
                double to, float w, float h) {
  const auto a = static_cast<float>(from), b = static_cast<float>(to);
  graphene_rect_t r =
      horizontal ? GRAPHENE_RECT_INIT(a, 0, b - a, h) : GRAPHENE_RECT_INIT(0, a, w, b - a);
  gtk_snapshot_append_color(snapshot, &color, &r);
}

void vk_ruler_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  THost* host = HostOf(widget);
  if (host->NeedsPass) {
    host->Pass();
    host->ScheduleSync();
  }
  const auto w = static_cast<float>(host->SurfaceWidth);
  const auto h = static_cast<float>(host->SurfaceHeight);
  if (host->Classic) {
    if (host->TextureStale) host->Kept.Drop();
    host->TextureStale = false;
    if (!host->Surface) return;
    // The ruler draws its next pass on the same image.
    host->Kept.Append(widget, snapshot, host->Surface->Handle(), w, h, true);
  } else {
    if (host->CanvasStale || !host->CanvasImage) host->CanvasPass();
    if (!host->CanvasImage) return;
    host->Kept.Append(widget, snapshot, host->CanvasImage, w, h);
  }
  const double length = host->Horizontal ? w : h;
  // What moves without a pass: the highlighted range, the guides, the marker.
  GdkRGBA accent = host->MarkerColor();
  if (host->Highlight) {
    const std::optional<double> a = host->PixelOf(host->Highlight->first);
    const std::optional<double> b = host->PixelOf(host->Highlight->second);
    if (a && b) {
      const double from = std::clamp(std::min(*a, *b), 0.0, length);
      const double to = std::clamp(std::max(*a, *b), 0.0, length);
      GdkRGBA shade = accent;
      shade.alpha = 0.3f;
      if (to > from) AppendRect(snapshot, shade, host->Horizontal, from, to, w, h);
    }
  }
  for (const double guide : host->Guides.Positions()) {
    const std::optional<double> pixel = host->PixelOf(guide);
    if (!pixel || !(*pixel >= 0) || !(*pixel < length)) continue;
    const double at = std::floor(*pixel);
    AppendRect(snapshot, accent, host->Horizontal, at, at + 1, w, h);
  }
  if (!host->ShowMarker) return;
  const std::optional<double> pixel = host->PixelOf(host->Position);
  if (!pixel || !(*pixel > -0.5) || !(*pixel < length - 0.5)) return;
  // The marker is one control pixel wide, on the pixel a tick at its place stands on.
  const double at = host->Classic ? std::round(*pixel) : std::floor(*pixel);
  AppendRect(snapshot, accent, host->Horizontal, at, at + 1, w, h);
}

void vk_ruler_css_changed(GtkWidget* widget, GtkCssStyleChange* change) {
  GTK_WIDGET_CLASS(vk_ruler_parent_class)->css_changed(widget, change);
  HostOf(widget)->StyleMayHaveChanged();
}

void vk_ruler_system_setting_changed(GtkWidget* widget, GtkSystemSetting setting) {
  GTK_WIDGET_CLASS(vk_ruler_parent_class)->system_setting_changed(widget, setting);
  HostOf(widget)->StyleMayHaveChanged();
}

// The canvas look's place in the theme: the theme's background, below any
// rule of the theme's or the application's own for rulers.
void AddCanvasStyle(GdkDisplay* display) {
  if (g_object_get_data(G_OBJECT(display), "vk-ruler-canvas-style")) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, "ruler.canvas { background-color: @theme_bg_color; }",
                                  -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_FALLBACK);
  g_object_set_data_full(G_OBJECT(display), "vk-ruler-canvas-style", provider, g_object_unref);
}

void vk_ruler_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(vk_ruler_parent_class)->realize(widget);
  AddCanvasStyle(gtk_widget_get_display(widget));
  THost* host = HostOf(widget);
  if (GtkNative* native = gtk_widget_get_native(widget)) {
    if (GdkSurface* surface = gtk_native_get_surface(native)) {
      host->WatchedSurface = GDK_SURFACE(g_object_ref(surface));
      host->MonitorHandler = g_signal_connect_swapped(
          surface, "enter-monitor",
          G_CALLBACK(+[](gpointer data) { static_cast<THost*>(data)->UpdateScreen(); }), host);
    }
  }
  host->UpdateScreen();
}

void vk_ruler_unrealize(GtkWidget* widget) {
  THost* host = HostOf(widget);
  if (host->WatchedSurface) {
    g_signal_handler_disconnect(host->WatchedSurface, host->MonitorHandler);
    g_clear_object(&host->WatchedSurface);
    host->MonitorHandler = 0;
  }
  host->Kept.Drop();
  GTK_WIDGET_CLASS(vk_ruler_parent_class)->unrealize(widget);
}

}  // namespace

static void vk_ruler_class_init(VkRulerClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->dispose = vk_ruler_dispose;
  object->finalize = vk_ruler_finalize;
  object->set_property = vk_ruler_set_base_property;
  object->get_property = vk_ruler_get_base_property;
  constexpr auto kFlags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                   G_PARAM_EXPLICIT_NOTIFY);
  /**
   * VkRuler:position:
   *
   * The marker's place in the ruler's own units.
   */
  gBaseProps[PROP_POSITION] =
      g_param_spec_double("position", "Position", "The marker's place in the ruler's own units",
                          -G_MAXDOUBLE, G_MAXDOUBLE, 0, kFlags);
  gBaseProps[PROP_SHOW_MARKER] = g_param_spec_boolean("show-marker", "Show marker",
                                                      "Whether the marker is drawn", FALSE, kFlags);
  /**
   * VkRuler:classic:
   *
   * The rulers' own scale and look (ticks from the range's 1-2-5 steps,
   * every second one labelled, the bevel) in place of the canvas scale.
   */
  gBaseProps[PROP_CLASSIC] = g_param_spec_boolean(
      "classic", "Classic", "The rulers' own scale and look in place of the canvas scale", FALSE,
      kFlags);
  /**
   * VkRuler:adjustment:
   *
   * The adjustment of the scrolled canvas the ruler follows, or %NULL.
   */
  gBaseProps[PROP_ADJUSTMENT] = g_param_spec_object(
      "adjustment", "Adjustment", "The adjustment of the scrolled canvas the ruler follows",
      GTK_TYPE_ADJUSTMENT, kFlags);
  gBaseProps[PROP_SCALE] =
      g_param_spec_double("scale", "Scale", "Widget pixels per document pixel: the canvas's zoom",
                          G_MINDOUBLE, G_MAXDOUBLE, 1, kFlags);
  gBaseProps[PROP_ORIGIN] = g_param_spec_double(
      "origin", "Origin", "Where the document's 0 lies in the adjustment's coordinates",
      -G_MAXDOUBLE, G_MAXDOUBLE, 0, kFlags);
  gBaseProps[PROP_UNIT] = g_param_spec_enum("unit", "Unit", "The unit of the document's labels",
                                            VK_TYPE_DOCUMENT_UNIT, VK_DOCUMENT_UNIT_PIXELS, kFlags);
  gBaseProps[PROP_RESOLUTION] =
      g_param_spec_double("resolution", "Resolution", "The document's pixels per inch", G_MINDOUBLE,
                          G_MAXDOUBLE, 96, kFlags);
  gBaseProps[PROP_ACCENT_MARKER] = g_param_spec_boolean(
      "accent-marker", "Accent marker",
      "Whether the marker, the guides and the highlighted range take the theme's accent colour",
      TRUE, kFlags);
  g_object_class_install_properties(object, N_BASE_PROPS, gBaseProps);

  /**
   * VkRuler::guide-added:
   * @ruler: the ruler
   * @index: the guide's place in the list of vk_ruler_get_guides()
   * @position: its position in document units
   *
   * A guide was dragged off the ruler, or added with vk_ruler_add_guide().
   */
  gSignals[SIGNAL_GUIDE_ADDED] =
      g_signal_new("guide-added", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   nullptr, G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_DOUBLE);
  /**
   * VkRuler::guide-moved:
   * @ruler: the ruler
   * @index: the guide's place in the list
   * @position: its new position in document units
   *
   * A guide was dragged to a new position.
   */
  gSignals[SIGNAL_GUIDE_MOVED] =
      g_signal_new("guide-moved", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   nullptr, G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_DOUBLE);
  /**
   * VkRuler::guide-removed:
   * @ruler: the ruler
   * @index: the place the guide had in the list (the guides after it move up)
   * @position: the position it had
   *
   * A guide was dragged back onto the ruler, or removed with vk_ruler_remove_guide().
   */
  gSignals[SIGNAL_GUIDE_REMOVED] =
      g_signal_new("guide-removed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                   nullptr, nullptr, G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_DOUBLE);
  /**
   * VkRuler::guides-changed:
   * @ruler: the ruler
   *
   * A guide was added, moved or removed: after each of the three signals.
   */
  gSignals[SIGNAL_GUIDES_CHANGED] =
      g_signal_new("guides-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                   nullptr, nullptr, G_TYPE_NONE, 0);

  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->measure = vk_ruler_measure;
  widget->size_allocate = vk_ruler_size_allocate;
  widget->snapshot = vk_ruler_snapshot;
  widget->realize = vk_ruler_realize;
  widget->unrealize = vk_ruler_unrealize;
  widget->css_changed = vk_ruler_css_changed;
  widget->system_setting_changed = vk_ruler_system_setting_changed;
  gtk_widget_class_set_css_name(widget, "ruler");
  gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_IMG);
}

static void vk_ruler_init(VkRuler* self) {
  gtk_widget_add_css_class(GTK_WIDGET(self), "canvas");
  if (GdkDisplay* display = gdk_display_get_default()) AddCanvasStyle(display);
  // Guides: a press on the ruler and a drag off it.
  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(
      drag, "drag-begin", G_CALLBACK(+[](GtkGestureDrag* g, double x, double y, gpointer) {
        HostOf(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)))->GuideBegin(x, y);
      }),
      nullptr);
  g_signal_connect(
      drag, "drag-update", G_CALLBACK(+[](GtkGestureDrag* g, double dx, double dy, gpointer) {
        HostOf(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)))->GuideStep(dx, dy, false);
      }),
      nullptr);
  g_signal_connect(
      drag, "drag-end", G_CALLBACK(+[](GtkGestureDrag* g, double dx, double dy, gpointer) {
        HostOf(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)))->GuideStep(dx, dy, true);
      }),
      nullptr);
  gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(drag));
}

namespace {

// --- the two classes ---

const TClassInfo& InfoOf(GObject* object) {
  return VK_IS_HRULER(object) ? gHInfo : gVInfo;
}

void SetRulerProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  const TClassInfo& info = InfoOf(object);
  if (id == 0 || id > info.Entries.size()) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  THost* host = HostOf(object);
  const TEntry& entry = info.Entries[id - 1];
  const std::optional<vkrulers::gtk::detail::TRequest> request =
      vkrulers::gtk::detail::ReadValue(entry, *host->Ruler, value, host->TypeName());
  if (!request) return;
  if (request->Thickness) {
    if (*request->Thickness != host->Thickness) {
      host->Thickness = *request->Thickness;
      host->Touch(entry.Prop->Name);
      gtk_widget_queue_resize(host->Widget);
    }
  } else if (entry.IsRangeEnd != 0 && request->Value) {
    const double v = std::get<double>(*request->Value);
    if (entry.IsRangeEnd == 1)
      host->AskRange(v, std::nullopt);
    else
      host->AskRange(std::nullopt, v);
  } else {
    ++host->Changing;
    // One pass for the set, whatever the setter and the automatic values do;
    // before the widget is shown, none until it is.
    vcl::TUpdateScope update(host->Form);
    try {
      if (request->Font)
        host->Ruler->SetFont(*request->Font);
      else
        vcl::SetPropValue(*host->Ruler, *entry.Prop, *request->Value);
    } catch (const std::exception& e) {
      g_warning("%s:%s: %s; the property keeps its value", host->TypeName(),
                g_param_spec_get_name(spec), e.what());
    }
    try {
      update.Close();
    } catch (const std::exception& e) {
      g_warning("%s: the ruler could not be drawn: %s", host->TypeName(), e.what());
    }
    --host->Changing;
  }
  if (entry.Prop && entry.Prop->Name == "Color") host->BackgroundSet = true;
  if (entry.Kind == TEntryKind::FontText || entry.Kind == TEntryKind::FontDescription)
    host->FontSet = true;
  // A setter that only invalidates (the colour, the font) is drawn now, so
  // that the automatic values it changes are notified with it.
  host->RunPendingPass();
  if (host->SyncNotify() && !host->Classic) host->CanvasChanged();
}

void GetRulerProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  const TClassInfo& info = InfoOf(object);
  if (id == 0 || id > info.Entries.size()) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  THost* host = HostOf(object);
  vkrulers::gtk::detail::GetValue(info.Entries[id - 1], *host->Ruler, host->Thickness, value);
}

template <class Ruler>
void InstallRulerProperties(GObjectClass* klass, TClassInfo& info, const char* lengthName) {
  klass->set_property = SetRulerProperty;
  klass->get_property = GetRulerProperty;
  // The sample exists for its default values and goes with the form on return. The entries keep
  // pointers to the param specs and to the class's table, not to the sample.
  vcl::TForm form;
  auto* sample = new Ruler(&form);
  info.Entries = vkrulers::gtk::detail::MakeEntries(Ruler::Properties(), *sample, lengthName);
  for (std::size_t i = 0; i < info.Entries.size(); ++i)
    g_object_class_install_property(klass, static_cast<guint>(i + 1), info.Entries[i].Spec);
}

}  // namespace

static void vk_hruler_class_init(VkHRulerClass* klass) {
  InstallRulerProperties<vkrulers::THRuler>(G_OBJECT_CLASS(klass), gHInfo, "Width");
}

static void vk_hruler_init(VkHRuler* self) {
  auto* priv = static_cast<VkRulerPrivate*>(vk_ruler_get_instance_private(VK_RULER(self)));
  // From here on the property accessors have a host to work on. GObject applies construction
  // properties after the init functions.
  priv->Host = new THost(GTK_WIDGET(self), true);
  gtk_widget_add_css_class(GTK_WIDGET(self), "horizontal");
  priv->Host->UpdateDescription();
}

static void vk_vruler_class_init(VkVRulerClass* klass) {
  InstallRulerProperties<vkrulers::TVRuler>(G_OBJECT_CLASS(klass), gVInfo, "Height");
}

static void vk_vruler_init(VkVRuler* self) {
  auto* priv = static_cast<VkRulerPrivate*>(vk_ruler_get_instance_private(VK_RULER(self)));
  priv->Host = new THost(GTK_WIDGET(self), false);
  gtk_widget_add_css_class(GTK_WIDGET(self), "vertical");
  priv->Host->UpdateDescription();
}

// --- the C interface ---

GType vk_hr_division_placement_get_type(void) {
  return vkrulers::gtk::detail::EnumType(vkrulers::THRDivisionPlacementInfo);
}
GType vk_vr_division_placement_get_type(void) {
  return vkrulers::gtk::detail::EnumType(vkrulers::TVRDivisionPlacementInfo);
}
GType vk_label_format_get_type(void) {
  return vkrulers::gtk::detail::EnumType(vkrulers::TLabelFormatInfo);
}
GType vk_length_units_get_type(void) {
  return vkrulers::gtk::detail::EnumType(vkrulers::TLengthUnitsInfo);
}
GType vk_bevel_cut_get_type(void) {
  return vkrulers::gtk::detail::EnumType(vcl::TBevelCutInfo);
}
GType vk_document_unit_get_type(void) {
  return vkrulers::gtk::detail::EnumType(vkrulers::TDocumentUnitInfo);
}

// clang-format off
G_DEFINE_QUARK(vk-ruler-error-quark, vk_ruler_error)
// clang-format on

GtkWidget* vk_hruler_new(void) {
  return GTK_WIDGET(g_object_new(VK_TYPE_HRULER, nullptr));
}

GtkWidget* vk_vruler_new(void) {
  return GTK_WIDGET(g_object_new(VK_TYPE_VRULER, nullptr));
}

// The accessors from here on check the type first, because HostOf casts its argument without a
// null test of its own.
gdouble vk_ruler_get_position(VkRuler* ruler) {
  g_return_val_if_fail(VK_IS_RULER(ruler), 0);
  return HostOf(ruler)->Position;
}

void vk_ruler_set_position(VkRuler* ruler, gdouble position) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(std::isfinite(position));
  HostOf(ruler)->SetPosition(position);
}

gboolean vk_ruler_get_show_marker(VkRuler* ruler) {
  g_return_val_if_fail(VK_IS_RULER(ruler), FALSE);
  return HostOf(ruler)->ShowMarker;
}

void vk_ruler_set_show_marker(VkRuler* ruler, gboolean show) {
  g_return_if_fail(VK_IS_RULER(ruler));
  // Any non-zero gboolean counts as true, so 2 and 1 are the same state to SetShowMarker.
  HostOf(ruler)->SetShowMarker(show != FALSE);
}

void vk_ruler_track_widget(VkRuler* ruler, GtkWidget* widget) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(GTK_IS_WIDGET(widget));
  g_return_if_fail(!gtk_widget_in_destruction(widget));
  THost* host = HostOf(ruler);
  // Tracking a widget twice is harmless: the second call changes nothing, and one untrack ends it.
  for (const auto& t : host->Tracks)
    if (t->Widget == widget) return;
  // Allocated on its own, so that the address given to the signal handlers stays the same when the
  // Tracks vector grows.
  auto track = std::make_unique<TTrack>();
  track->Host = host;
  track->Widget = widget;
  track->Controller = gtk_event_controller_motion_new();
  gtk_event_controller_set_name(track->Controller, "vk-ruler-tracking");
  auto moved = +[](GtkEventControllerMotion*, double x, double y, gpointer data) {
    PointerAt(static_cast<TTrack*>(data), x, y);
  };
  g_signal_connect(track->Controller, "enter", G_CALLBACK(moved), track.get());
  g_signal_connect(track->Controller, "motion", G_CALLBACK(moved), track.get());
  g_signal_connect(track->Controller, "leave",
                   G_CALLBACK(+[](GtkEventControllerMotion*, gpointer data) {
                     static_cast<TTrack*>(data)->Host->SetShowMarker(false);
                   }),
                   track.get());
  // The widget takes over the controller's reference here.
  gtk_widget_add_controller(widget, track->Controller);
  g_object_weak_ref(G_OBJECT(widget), WidgetGone, track.get());
  // A widget that is destroyed is tracked no more from then on, even while
  // something still holds a reference to it.
  track->DestroyHandler =
      g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* t = static_cast<TTrack*>(data);
                         // Removes the controller, the weak reference and this handler itself,
                         // then frees the track; the handler must do nothing after it.
                         t->Host->Untrack(t, true);
                       }),
                       track.get());
  host->Tracks.push_back(std::move(track));
}

void vk_ruler_untrack_widget(VkRuler* ruler, GtkWidget* widget) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(GTK_IS_WIDGET(widget));
  THost* host = HostOf(ruler);
  for (const auto& t : host->Tracks) {
    if (t->Widget == widget) {
      // Returning straight away matters: the erase has invalidated the loop's iterator.
      host->Untrack(t.get(), true);
      return;
    }
  }
  g_critical("%s: vk_ruler_untrack_widget: the ruler does not track this %s", host->TypeName(),
             G_OBJECT_TYPE_NAME(widget));
}

namespace {

// Prints the hosted ruler with `options`, at the size it has on its monitor;
// false and `error` set when it was not printed.
bool PrintHosted(THost* host, vkrulers::TFormPrintOptions options, GError** error) {
  bool done = true;
  host->Printing = true;
  ++host->Changing;
  // The canvas look's hidden ruler prints in its own look while the job lasts.
  const bool hidden = !host->Ruler->Visible();
  try {
    if (hidden) host->Ruler->SetVisible(true);
    vkrulers::PrintForm(host->Form, options);
    if (hidden) host->Ruler->SetVisible(false);
  } catch (const vcl::EPrinter& e) {
    if (hidden) host->Ruler->SetVisible(false);
    g_set_error(error, VK_RULER_ERROR, VK_RULER_ERROR_PRINTER, "%s", e.what());
    done = false;
  } catch (const std::exception& e) {
    if (hidden) host->Ruler->SetVisible(false);
    g_set_error(error, VK_RULER_ERROR, VK_RULER_ERROR_PRINT, "%s", e.what());
    done = false;
  }
  --host->Changing;
  host->Printing = false;
  return done;
}

// What one run of a print operation for a ruler needs in its handlers.
struct TOperationRun {
  THost* Host = nullptr;
  GError* Error = nullptr;
};

void OperationBeginPrint(GtkPrintOperation* operation, GtkPrintContext*, gpointer) {
  gtk_print_operation_set_n_pages(operation, 1);
}

// Draws the ruler at the printable area's corner, at true scale: the page's
// user space is in points, and the ruler maps to device pixels of the
// chosen resolution as on any printer.
void OperationDrawPage(GtkPrintOperation* operation, GtkPrintContext* context, gint,
                       gpointer data) {
  auto* run = static_cast<TOperationRun*>(data);
  if (run->Error) return;
  try {
    vkrulers::gtk::PrintOnOperationPage(operation, context, [run](vcl::TPrinter& printer) {
      vkrulers::TFormPrintOptions options;
      options.Printer = &printer;
      options.RefuseOffPage = true;
      PrintHosted(run->Host, options, &run->Error);
    });
  } catch (const std::exception& e) {
    g_set_error(&run->Error, VK_RULER_ERROR, VK_RULER_ERROR_PRINT, "%s", e.what());
  }
  if (run->Error) gtk_print_operation_cancel(operation);
}

}  // namespace

gboolean vk_ruler_print(VkRuler* ruler, gdouble x_offset, gdouble y_offset, GError** error) {
  g_return_val_if_fail(VK_IS_RULER(ruler), FALSE);
  g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
  THost* host = HostOf(ruler);
  // At the size the ruler has on its monitor, on the application's printer;
  // a ruler that does not land whole on the page is not printed.
  vkrulers::TFormPrintOptions options;
  options.XOffset = x_offset;
  options.YOffset = y_offset;
  options.RefuseOffPage = true;
  const bool done = PrintHosted(host, options, error);
  host->SyncNotify();
  return done;
}

GtkPrintOperationResult vk_ruler_run_print_operation(VkRuler* ruler, GtkPrintOperation* operation,
                                                     GtkPrintOperationAction action,
                                                     GtkWindow* parent, GError** error) {
  g_return_val_if_fail(VK_IS_RULER(ruler), GTK_PRINT_OPERATION_RESULT_ERROR);
  g_return_val_if_fail(GTK_IS_PRINT_OPERATION(operation), GTK_PRINT_OPERATION_RESULT_ERROR);
  g_return_val_if_fail(parent == nullptr || GTK_IS_WINDOW(parent),
                       GTK_PRINT_OPERATION_RESULT_ERROR);
  g_return_val_if_fail(error == nullptr || *error == nullptr, GTK_PRINT_OPERATION_RESULT_ERROR);
  THost* host = HostOf(ruler);
  TOperationRun run;
  run.Host = host;
  // The page in points, drawn from the printable area's corner, and one page.
  vkrulers::gtk::PrepareTrueScaleOperation(operation);
  const gulong begin =
      g_signal_connect(operation, "begin-print", G_CALLBACK(OperationBeginPrint), &run);
  const gulong draw = g_signal_connect(operation, "draw-page", G_CALLBACK(OperationDrawPage), &run);
  GError* failed = nullptr;
  GtkPrintOperationResult result = gtk_print_operation_run(operation, action, parent, &failed);
  g_signal_handler_disconnect(operation, begin);
  g_signal_handler_disconnect(operation, draw);
  if (run.Error) {
    g_clear_error(&failed);
    g_propagate_error(error, run.Error);
    result = GTK_PRINT_OPERATION_RESULT_ERROR;
  } else if (failed) {
    g_set_error(error, VK_RULER_ERROR, VK_RULER_ERROR_PRINTER, "%s", failed->message);
    g_clear_error(&failed);
    result = GTK_PRINT_OPERATION_RESULT_ERROR;
  }
  host->SyncNotify();
  return result;
}

gboolean vk_ruler_print_with_dialog(VkRuler* ruler, GtkWindow* parent, GError** error) {
  g_return_val_if_fail(VK_IS_RULER(ruler), FALSE);
  g_return_val_if_fail(parent == nullptr || GTK_IS_WINDOW(parent), FALSE);
  g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
  GtkPrintOperation* operation = gtk_print_operation_new();
  const GtkPrintOperationResult result = vk_ruler_run_print_operation(
      ruler, operation, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent, error);
  g_object_unref(operation);
  return result == GTK_PRINT_OPERATION_RESULT_APPLY;
}

void vk_ruler_set_range(VkRuler* ruler, gdouble lower, gdouble upper) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(!std::isnan(lower) && !std::isnan(upper));
  THost* host = HostOf(ruler);
  host->AskRange(lower, upper);
  host->RunPendingPass();
  host->SyncNotify();
}

void vk_ruler_get_range(VkRuler* ruler, gdouble* lower, gdouble* upper) {
  g_return_if_fail(VK_IS_RULER(ruler));
  const auto [min, max] = HostOf(ruler)->Range();
  if (lower) *lower = min;
  if (upper) *upper = max;
}

gboolean vk_ruler_get_classic(VkRuler* ruler) {
  g_return_val_if_fail(VK_IS_RULER(ruler), FALSE);
  return HostOf(ruler)->Classic;
}

void vk_ruler_set_classic(VkRuler* ruler, gboolean classic) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_object_set(ruler, "classic", classic, nullptr);
}

GtkAdjustment* vk_ruler_get_adjustment(VkRuler* ruler) {
  g_return_val_if_fail(VK_IS_RULER(ruler), nullptr);
  return HostOf(ruler)->Adjustment;
}

void vk_ruler_set_adjustment(VkRuler* ruler, GtkAdjustment* adjustment) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(adjustment == nullptr || GTK_IS_ADJUSTMENT(adjustment));
  g_object_set(ruler, "adjustment", adjustment, nullptr);
}

void vk_ruler_follow_scrolled_window(VkRuler* ruler, GtkScrolledWindow* window) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(GTK_IS_SCROLLED_WINDOW(window));
  THost* host = HostOf(ruler);
  vk_ruler_set_adjustment(ruler, host->Horizontal ? gtk_scrolled_window_get_hadjustment(window)
                                                  : gtk_scrolled_window_get_vadjustment(window));
  vk_ruler_track_widget(ruler, GTK_WIDGET(window));
}

gdouble vk_ruler_value_to_pixel(VkRuler* ruler, gdouble value) {
  g_return_val_if_fail(VK_IS_RULER(ruler), NAN);
  return HostOf(ruler)->PixelOf(value).value_or(NAN);
}

gdouble vk_ruler_pixel_to_value(VkRuler* ruler, gdouble pixel) {
  g_return_val_if_fail(VK_IS_RULER(ruler), NAN);
  return HostOf(ruler)->PositionAt(pixel).value_or(NAN);
}

void vk_ruler_set_highlight(VkRuler* ruler, gdouble lower, gdouble upper) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(std::isfinite(lower) && std::isfinite(upper));
  THost* host = HostOf(ruler);
  host->Highlight = std::pair{lower, upper};
  gtk_widget_queue_draw(host->Widget);
}

void vk_ruler_unset_highlight(VkRuler* ruler) {
  g_return_if_fail(VK_IS_RULER(ruler));
  THost* host = HostOf(ruler);
  if (!host->Highlight) return;
  host->Highlight.reset();
  gtk_widget_queue_draw(host->Widget);
}

gboolean vk_ruler_get_highlight(VkRuler* ruler, gdouble* lower, gdouble* upper) {
  g_return_val_if_fail(VK_IS_RULER(ruler), FALSE);
  THost* host = HostOf(ruler);
  if (!host->Highlight) return FALSE;
  if (lower) *lower = host->Highlight->first;
  if (upper) *upper = host->Highlight->second;
  return TRUE;
}

const gdouble* vk_ruler_get_guides(VkRuler* ruler, guint* n_guides) {
  g_return_val_if_fail(VK_IS_RULER(ruler), nullptr);
  g_return_val_if_fail(n_guides != nullptr, nullptr);
  const auto positions = HostOf(ruler)->Guides.Positions();
  *n_guides = static_cast<guint>(positions.size());
  return positions.data();
}

guint vk_ruler_add_guide(VkRuler* ruler, gdouble position) {
  g_return_val_if_fail(VK_IS_RULER(ruler), 0);
  g_return_val_if_fail(std::isfinite(position), 0);
  THost* host = HostOf(ruler);
  const std::size_t index = host->Guides.Add(position);
  host->EmitGuideChange({vkrulers::TGuideChange::Added, index, position});
  return static_cast<guint>(index);
}

void vk_ruler_remove_guide(VkRuler* ruler, guint index) {
  g_return_if_fail(VK_IS_RULER(ruler));
  THost* host = HostOf(ruler);
  g_return_if_fail(index < host->Guides.Count());
  // A guide being dragged is let go of first.
  if (host->GuideDrag.Active()) host->GuideDrag.Cancel();
  const double position = host->Guides.Positions()[index];
  host->Guides.Remove(index);
  host->EmitGuideChange({vkrulers::TGuideChange::Removed, index, position});
}

guint64 vk_ruler_get_pass_count(VkRuler* ruler) {
  g_return_val_if_fail(VK_IS_RULER(ruler), 0);
  // Passes made for the printer are counted too, since the callback counts before it looks at
  // Printing.
  return HostOf(ruler)->Passes;
}

gboolean vk_rulers_use_pdf_printer(const char* output_file, GError** error) {
  g_return_val_if_fail(output_file != nullptr && *output_file != '\0', FALSE);
  g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
  try {
    vcl::cairo::TPdfPrinterSettings settings;
    settings.OutputFile = output_file;
    // Replaces the printer for the whole process, not for one ruler. If the new one cannot be
    // made, the exception comes before the call and the old printer stays in place.
    vcl::SetPrinter(std::make_unique<vcl::TPrinter>(
        std::make_unique<vcl::cairo::TPdfPrinter>(std::move(settings))));
  } catch (const std::exception& e) {
    g_set_error(error, VK_RULER_ERROR, VK_RULER_ERROR_PRINTER, "%s", e.what());
    return FALSE;
  }
  return TRUE;
}

// --- the C++ interface ---

namespace vkrulers::gtk {

// The reference lives as long as the widget. Changes made through it bypass the GObject setter;
// the form's callbacks then schedule the pass and the notifications.
THRuler& HostedRuler(VkHRuler* widget) {
  return static_cast<THRuler&>(*HostOf(widget)->Ruler);
}

TVRuler& HostedRuler(VkVRuler* widget) {
  return static_cast<TVRuler&>(*HostOf(widget)->Ruler);
}

TScreenValues RulerScreen(VkRuler* widget) {
  return HostOf(widget)->Screen;
}

}  // namespace vkrulers::gtk
