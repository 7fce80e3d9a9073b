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
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers-gtk/vkrulers-gtk.hpp"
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
  std::vector<TEntry> Entries;
};
TClassInfo gHInfo;
TClassInfo gVInfo;

enum { PROP_0, PROP_POSITION, PROP_SHOW_MARKER, N_BASE_PROPS };
GParamSpec* gBaseProps[N_BASE_PROPS];

// The screen one widget's monitor gives its form's passes.
vcl::TPaintContext ContextOf(const TScreenValues& values) {
  return vcl::TPaintContext(vcl::TScreen(values.Width, values.Height, values.PixelsPerInch));
}

struct THost;

// One tracked widget of one ruler.
struct TTrack {
  THost* Host = nullptr;
  GtkWidget* Widget = nullptr;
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
  int Thickness = 33;
  int NaturalLength = 200;

  TScreenValues Screen;
  gulong MonitorHandler = 0;
  GdkSurface* WatchedSurface = nullptr;

  std::shared_ptr<vcl::cairo::TCairoSurface> Surface;
  int SurfaceWidth = 0, SurfaceHeight = 0, SurfaceScale = 0;
  GdkTexture* Texture = nullptr;
  bool TextureStale = true;

  bool NeedsPass = false;
  // Until the first allocation brings a surface, the form is in an update
  // scope: the properties a .ui file or g_object_new set cost no pass.
  bool Unshown = true;
  guint FlushSource = 0;
  guint SyncSource = 0;
  int Changing = 0;  // inside a change this widget makes: it syncs afterwards itself
  bool Printing = false;
  guint64 Passes = 0;
  guint64 Uploads = 0;

  double Position = 0;
  bool ShowMarker = false;
  bool DescriptionStale = false;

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
  void SyncNotify();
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
  void BuildTexture();
  std::optional<double> PixelOf(double position) const;
  std::optional<double> PositionAt(double pixel) const;
  void SetPosition(double position);
  void SetShowMarker(bool show);
  void Untrack(TTrack* track, bool removeController);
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
  Thickness = horizontal ? Ruler->Height() : Ruler->Width();
  NaturalLength = horizontal ? Ruler->Width() : Ruler->Height();
  Form.OnControlPaint = [this](vcl::TControl&, vcl::TPaintPhase phase) {
    if (phase != vcl::TPaintPhase::End) return;
    ++Passes;
    if (!Printing) {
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
  if (FlushSource) g_source_remove(FlushSource);
  if (SyncSource) g_source_remove(SyncSource);
  g_clear_object(&Texture);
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
void THost::SyncNotify() {
  if (SyncSource) g_source_remove(SyncSource);
  SyncSource = 0;
  if (!AnyTouched) return;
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
  if (changed.empty()) return;
  ++PropertiesStamp;
  UpdateDescription();
  GObject* object = G_OBJECT(Widget);
  g_object_ref(object);
  for (GParamSpec* spec : changed) g_object_notify_by_pspec(object, spec);
  g_object_unref(object);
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
  g_clear_object(&Texture);
  --Changing;
  Pass();
  EndUnshown();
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
  return Ref().Visit([&](auto& ruler) { return vkrulers::PixelOfPosition(ruler, position); });
}

std::optional<double> THost::PositionAt(double pixel) const {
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
      const auto [min, max] = Ref().Visit([](auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, vkrulers::THRuler>)
          return std::pair{r.XMin(), r.XMax()};
        else
          return std::pair{r.YMin(), r.YMax()};
      });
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

void THost::BuildTexture() {
  g_clear_object(&Texture);
  TextureStale = false;
  if (!Surface) return;
  cairo_surface_t* image = Surface->Handle();
  Texture = vkrulers::gtk::TextureFromImage(image, 0, 0, cairo_image_surface_get_width(image),
                                            cairo_image_surface_get_height(image));
  ++Uploads;
}

void THost::SetPosition(double position) {
  if (position == Position) return;
  Position = position;
  if (ShowMarker) {
    // The description follows the marker once a frame, with its picture:
    // the pointer moves it many times between two frames.
    DescriptionStale = true;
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

void WidgetGone(gpointer data, GObject*) {
  auto* track = static_cast<TTrack*>(data);
  // The controller went with the widget.
  track->Host->Untrack(track, false);
}

void THost::Untrack(TTrack* track, bool removeController) {
  if (removeController) {
    g_object_weak_unref(G_OBJECT(track->Widget), WidgetGone, track);
    g_signal_handler_disconnect(track->Widget, track->DestroyHandler);
    gtk_widget_remove_controller(track->Widget, track->Controller);
  }
  for (auto it = Tracks.begin(); it != Tracks.end(); ++it) {
    if (it->get() == track) {
      Tracks.erase(it);
      return;
    }
  }
}

void PointerAt(TTrack* track, double x, double y) {
  THost& host = *track->Host;
  graphene_point_t at = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t on;
  if (!gtk_widget_compute_point(track->Widget, host.Widget, &at, &on)) return;
  const std::optional<double> position = host.PositionAt(host.Horizontal ? on.x : on.y);
  if (!position) {
    host.SetShowMarker(false);
    return;
  }
  host.SetPosition(*position);
  host.SetShowMarker(true);
}

// --- the abstract type ---

void vk_ruler_dispose(GObject* object) {
  THost* host = HostOf(object);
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
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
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
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void vk_ruler_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum,
                      int* natural, int* minimumBaseline, int* naturalBaseline) {
  THost* host = HostOf(widget);
  const bool along = (orientation == GTK_ORIENTATION_HORIZONTAL) == host->Horizontal;
  *minimum = along ? 0 : host->Thickness;
  *natural = along ? host->NaturalLength : host->Thickness;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void vk_ruler_size_allocate(GtkWidget* widget, int width, int height, int) {
  HostOf(widget)->Resize(width, height, gtk_widget_get_scale_factor(widget));
}

void vk_ruler_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  THost* host = HostOf(widget);
  if (host->NeedsPass) {
    host->Pass();
    host->ScheduleSync();
  }
  if (host->DescriptionStale) host->UpdateDescription();
  if (host->TextureStale || !host->Texture) host->BuildTexture();
  if (!host->Texture) return;
  const auto w = static_cast<float>(host->SurfaceWidth);
  const auto h = static_cast<float>(host->SurfaceHeight);
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, w, h);
  gtk_snapshot_append_texture(snapshot, host->Texture, &bounds);
  if (!host->ShowMarker) return;
  const std::optional<double> pixel = host->PixelOf(host->Position);
  const double length = host->Horizontal ? w : h;
  if (!pixel || !(*pixel > -0.5) || !(*pixel < length - 0.5)) return;
  // The marker is one control pixel wide, on the pixel a tick at its place stands on.
  const auto at = static_cast<float>(std::round(*pixel));
  const GdkRGBA color = vkrulers::gtk::detail::ToRGBA(vcl::clHighlight);
  graphene_rect_t line =
      host->Horizontal ? GRAPHENE_RECT_INIT(at, 0, 1, h) : GRAPHENE_RECT_INIT(0, at, w, 1);
  gtk_snapshot_append_color(snapshot, &color, &line);
}

void vk_ruler_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(vk_ruler_parent_class)->realize(widget);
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
  g_clear_object(&host->Texture);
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
  g_object_class_install_properties(object, N_BASE_PROPS, gBaseProps);

  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->measure = vk_ruler_measure;
  widget->size_allocate = vk_ruler_size_allocate;
  widget->snapshot = vk_ruler_snapshot;
  widget->realize = vk_ruler_realize;
  widget->unrealize = vk_ruler_unrealize;
  gtk_widget_class_set_css_name(widget, "ruler");
  gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_IMG);
}

static void vk_ruler_init(VkRuler*) {}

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
  // A setter that only invalidates (the colour, the font) is drawn now, so
  // that the automatic values it changes are notified with it.
  host->RunPendingPass();
  host->SyncNotify();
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

G_DEFINE_QUARK(vk - ruler - error - quark, vk_ruler_error)

GtkWidget* vk_hruler_new(void) {
  return GTK_WIDGET(g_object_new(VK_TYPE_HRULER, nullptr));
}

GtkWidget* vk_vruler_new(void) {
  return GTK_WIDGET(g_object_new(VK_TYPE_VRULER, nullptr));
}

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
  HostOf(ruler)->SetShowMarker(show != FALSE);
}

void vk_ruler_track_widget(VkRuler* ruler, GtkWidget* widget) {
  g_return_if_fail(VK_IS_RULER(ruler));
  g_return_if_fail(GTK_IS_WIDGET(widget));
  g_return_if_fail(!gtk_widget_in_destruction(widget));
  THost* host = HostOf(ruler);
  for (const auto& t : host->Tracks)
    if (t->Widget == widget) return;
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
  gtk_widget_add_controller(widget, track->Controller);
  g_object_weak_ref(G_OBJECT(widget), WidgetGone, track.get());
  // A widget that is destroyed is tracked no more from then on, even while
  // something still holds a reference to it.
  track->DestroyHandler =
      g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* t = static_cast<TTrack*>(data);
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
      host->Untrack(t.get(), true);
      return;
    }
  }
  g_critical("%s: vk_ruler_untrack_widget: the ruler does not track this %s", host->TypeName(),
             G_OBJECT_TYPE_NAME(widget));
}

gboolean vk_ruler_print(VkRuler* ruler, gdouble x_offset, gdouble y_offset, GError** error) {
  g_return_val_if_fail(VK_IS_RULER(ruler), FALSE);
  g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
  THost* host = HostOf(ruler);
  gboolean done = TRUE;
  {
    host->Printing = true;
    ++host->Changing;
    // At the size the ruler has on its monitor, on the application's printer;
    // a ruler that does not land whole on the page is not printed.
    vkrulers::TFormPrintOptions options;
    options.XOffset = x_offset;
    options.YOffset = y_offset;
    options.RefuseOffPage = true;
    try {
      vkrulers::PrintForm(host->Form, options);
    } catch (const vcl::EPrinter& e) {
      g_set_error(error, VK_RULER_ERROR, VK_RULER_ERROR_PRINTER, "%s", e.what());
      done = FALSE;
    } catch (const std::exception& e) {
      g_set_error(error, VK_RULER_ERROR, VK_RULER_ERROR_PRINT, "%s", e.what());
      done = FALSE;
    }
    --host->Changing;
    host->Printing = false;
  }
  host->SyncNotify();
  return done;
}

guint64 vk_ruler_get_pass_count(VkRuler* ruler) {
  g_return_val_if_fail(VK_IS_RULER(ruler), 0);
  return HostOf(ruler)->Passes;
}

gboolean vk_rulers_use_pdf_printer(const char* output_file, GError** error) {
  g_return_val_if_fail(output_file != nullptr && *output_file != '\0', FALSE);
  g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
  try {
    vcl::cairo::TPdfPrinterSettings settings;
    settings.OutputFile = output_file;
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
