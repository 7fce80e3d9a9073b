#include "FormView.h"

#include "FormGeometry.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vkrulers/RulerRef.h"

// The widget that shows a TFormView: it asks the view for its size and its
// picture, and has no state of its own.
struct _VkFormArea {
  GtkWidget parent_instance;
  vkdesign::TFormView* View;
};
G_DECLARE_FINAL_TYPE(VkFormArea, vk_form_area, VK, FORM_AREA, GtkWidget)
G_DEFINE_TYPE(VkFormArea, vk_form_area, GTK_TYPE_WIDGET)

static void vk_form_area_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  if (vkdesign::TFormView* view = VK_FORM_AREA(widget)->View) view->Snapshot(snapshot);
}

static void vk_form_area_measure(GtkWidget* widget, GtkOrientation orientation, int /*for_size*/,
                                 int* minimum, int* natural, int* minimum_baseline,
                                 int* natural_baseline) {
  *minimum = *natural = 0;
  *minimum_baseline = *natural_baseline = -1;
  if (vkdesign::TFormView* view = VK_FORM_AREA(widget)->View) {
    view->Measure(orientation, minimum, natural);
  }
}

static void vk_form_area_class_init(VkFormAreaClass* cls) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(cls);
  widget->snapshot = vk_form_area_snapshot;
  widget->measure = vk_form_area_measure;
}

static void vk_form_area_init(VkFormArea* area) {
  area->View = nullptr;
}

namespace vkdesign {
namespace {

constexpr GdkRGBA kSelectionColor{0.10f, 0.35f, 0.85f, 1.0f};
constexpr GdkRGBA kMarkerColor{230 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1.0f};

// Alt held turns snapping to the grid off.
bool AltHeld(GtkGestureDrag* gesture) {
  const GdkModifierType state =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
  return (state & GDK_ALT_MASK) != 0;
}

}  // namespace

TFormView::TFormView() {
  FWidget = GTK_WIDGET(g_object_new(vk_form_area_get_type(), nullptr));
  g_object_ref_sink(FWidget);
  VK_FORM_AREA(FWidget)->View = this;
  gtk_widget_set_focusable(FWidget, TRUE);
  gtk_widget_set_halign(FWidget, GTK_ALIGN_START);
  gtk_widget_set_valign(FWidget, GTK_ALIGN_START);

  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin",
                   G_CALLBACK(+[](GtkGestureDrag* gesture, double x, double y, gpointer self) {
                     static_cast<TFormView*>(self)->DragBegin(x, y, AltHeld(gesture));
                   }),
                   this);
  g_signal_connect(drag, "drag-update",
                   G_CALLBACK(+[](GtkGestureDrag* gesture, double dx, double dy, gpointer self) {
                     static_cast<TFormView*>(self)->DragUpdate(dx, dy, AltHeld(gesture));
                   }),
                   this);
  g_signal_connect(drag, "drag-end",
                   G_CALLBACK(+[](GtkGestureDrag*, double, double, gpointer self) {
                     static_cast<TFormView*>(self)->DragEnd();
                   }),
                   this);
  gtk_widget_add_controller(FWidget, GTK_EVENT_CONTROLLER(drag));

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(
      motion, "motion",
      G_CALLBACK(+[](GtkEventControllerMotion*, double x, double y, gpointer self) {
        static_cast<TFormView*>(self)->SetMarker(vcl::TPoint{vcl::Trunc(x), vcl::Trunc(y)});
      }),
      this);
  g_signal_connect(motion, "leave", G_CALLBACK(+[](GtkEventControllerMotion*, gpointer self) {
                     static_cast<TFormView*>(self)->SetMarker(std::nullopt);
                   }),
                   this);
  gtk_widget_add_controller(FWidget, motion);

  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint,
                                  GdkModifierType state, gpointer self) -> gboolean {
                     return static_cast<TFormView*>(self)->KeyPressed(keyval, state);
                   }),
                   this);
  gtk_widget_add_controller(FWidget, keys);
}

TFormView::~TFormView() {
  Detach();
  VK_FORM_AREA(FWidget)->View = nullptr;
  g_object_unref(FWidget);
}

void TFormView::Detach() {
  if (FFlushSource) g_source_remove(FFlushSource);
  FFlushSource = 0;
  FTiles.Reset(nullptr);
  FDrag.Cancel();
  FPlaces.clear();
  FDamage.clear();
  FSelfPainted.clear();
  FSelected = nullptr;
  if (FForm) {
    FForm->OnControlPaint = nullptr;
    FForm->OnControlInvalidate = nullptr;
    try {
      FForm->SetSurface(nullptr);
    } catch (...) {
      // Dropping every device does not fail.
    }
  }
  FForm = nullptr;
  FBacking.reset();
}

namespace {

std::shared_ptr<vcl::cairo::TCairoSurface> BackingFor(const vcl::TForm& form) {
  try {
    return std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, form.Width(),
                                                       form.Height());
  } catch (const vcl::Exception& e) {
    throw vcl::Exception(std::string("the form cannot be shown: ") + e.what());
  }
}

}  // namespace

void TFormView::SetForm(vcl::TForm* form) {
  std::shared_ptr<vcl::cairo::TCairoSurface> backing;
  if (form) backing = BackingFor(*form);
  Detach();
  if (OnSelect) OnSelect(nullptr);
  FForm = form;
  FBacking = std::move(backing);
  if (FForm) {
    FTiles.Reset(FBacking);
    FBacking->Fill(vcl::ColorToRGB(FForm->Color()));
    FForm->OnControlPaint = [this](vcl::TControl& control, vcl::TPaintPhase phase) {
      if (phase == vcl::TPaintPhase::Begin) {
        ++FPaintDepth;
        return;
      }
      --FPaintDepth;
      ControlPainted(control);
    };
    FForm->OnControlInvalidate = [this](vcl::TControl& control) { ControlInvalidated(control); };
    FForm->SetSurface(FBacking);
    Damage(FormRect());
    Flush();
  }
  gtk_widget_queue_resize(FWidget);
  QueueDraw();
}

void TFormView::FormChanged() {
  if (!FForm) return;
  if (!FBacking || FBacking->Width() != FForm->Width() || FBacking->Height() != FForm->Height()) {
    std::shared_ptr<vcl::cairo::TCairoSurface> backing = BackingFor(*FForm);
    // The rulers beyond the new size stay on the form; what they last
    // painted was on the old image.
    FDrag.Cancel();
    FPlaces.clear();
    FDamage.clear();
    FSelfPainted.clear();
    FBacking = std::move(backing);
    FTiles.Reset(FBacking);
    FForm->SetSurface(FBacking);
    gtk_widget_queue_resize(FWidget);
  }
  RepaintAll();
  QueueDraw();
}

vcl::TRect TFormView::FormRect() const {
  if (!FBacking) return {};
  return {0, 0, FBacking->Width(), FBacking->Height()};
}

void TFormView::ControlPainted(vcl::TControl& control) {
  if (FForeignPasses > 0 || !FBacking) return;
  ++FStats.ControlPaints;
  const vcl::TRect bounds = Intersection(BoundsOf(control), FormRect());
  FPlaces[&control] = BoundsOf(control);
  FTiles.Drop(bounds);
  if (FRepainting == 0 && !Empty(bounds)) {
    // A setter painted this control over any control above it: those are
    // painted again before the frame, so that the order on the form holds.
    FSelfPainted[&control] = bounds;
    ScheduleFlush();
  }
  QueueDraw();
}

void TFormView::ControlInvalidated(vcl::TControl& control) {
  if (FForeignPasses > 0 || !FBacking) return;
  const auto place = FPlaces.find(&control);
  if (place != FPlaces.end()) Damage(place->second);
  Damage(BoundsOf(control));
}

void TFormView::Damage(const vcl::TRect& rect) {
  const vcl::TRect clipped = Intersection(rect, FormRect());
  if (Empty(clipped)) return;
  FDamage.push_back(clipped);
  ScheduleFlush();
}

void TFormView::ScheduleFlush() {
  if (FFlushSource) return;
  // Before GTK's layout and drawing, so that a change shows in the next frame.
  FFlushSource = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer self) -> gboolean {
        auto* view = static_cast<TFormView*>(self);
        view->FFlushSource = 0;
        view->Flush();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void TFormView::Flush() {
  if (!FForm || !FBacking) return;
  if (FPaintDepth > 0) {
    // A paint pass is still running (a message box is open in it): later.
    ScheduleFlush();
    return;
  }
  if (FFlushSource) g_source_remove(FFlushSource);
  FFlushSource = 0;
  if (FDamage.empty() && FSelfPainted.empty()) return;
  ++FStats.Flushes;
  std::vector<vcl::TRect> region = std::move(FDamage);
  FDamage.clear();
  std::map<const vcl::TControl*, vcl::TRect> selfPainted = std::move(FSelfPainted);
  FSelfPainted.clear();

  for (const vcl::TRect& rect : region) {
    PaintBackground(rect);
    FTiles.Drop(rect);
  }
  // In the form's order: a control that meets the changed area is painted
  // again, and what it paints is changed area for the controls above it.
  const std::vector<vcl::TControl*> controls = FForm->Controls();
  for (vcl::TControl* control : controls) {
    auto* graphic = dynamic_cast<vcl::TGraphicControl*>(control);
    if (!graphic) continue;
    const vcl::TRect bounds = Intersection(BoundsOf(*control), FormRect());
    const bool touched = control->Visible() && !Empty(bounds) &&
                         std::any_of(region.begin(), region.end(),
                                     [&](const vcl::TRect& r) { return Intersects(r, bounds); });
    if (touched) {
      PaintControl(*graphic);
      region.push_back(bounds);
    } else if (const auto self = selfPainted.find(control); self != selfPainted.end()) {
      region.push_back(self->second);
    }
  }
  QueueDraw();
}

void TFormView::PaintControl(vcl::TGraphicControl& control) {
  ++FRepainting;
  try {
    control.Paint();
  } catch (const std::exception& e) {
    if (OnError) {
      OnError((control.Name().empty() ? std::string(control.ClassName()) : control.Name()) +
              " could not paint: " + e.what());
    }
  }
  --FRepainting;
}

void TFormView::RepaintAll() {
  Damage(FormRect());
}

void TFormView::Snapshot(GtkSnapshot* snapshot) {
  if (!FForm || !FBacking) return;
  if (!FDamage.empty() || !FSelfPainted.empty()) Flush();
  FTiles.Append(snapshot);
  // The marker: a line across every ruler at the pointer's x (horizontal
  // rulers) or y (vertical rulers), over the ruler's own picture.
  if (FMarker) {
    for (vcl::TControl* control : FForm->Controls()) {
      if (!control->Visible()) continue;
      const std::optional<vkrulers::TRulerRef> ruler = vkrulers::TRulerRef::Of(control);
      if (!ruler) continue;
      const vcl::TRect b = BoundsOf(*control);
      const bool horizontal = ruler->Axis() == vkrulers::TRulerAxis::Horizontal;
      if (horizontal && FMarker->X >= b.Left && FMarker->X < b.Right) {
        AppendFill(snapshot, kMarkerColor, static_cast<double>(FMarker->X),
                   static_cast<double>(b.Top), 1, static_cast<double>(b.Bottom - b.Top));
      } else if (!horizontal && FMarker->Y >= b.Top && FMarker->Y < b.Bottom) {
        AppendFill(snapshot, kMarkerColor, static_cast<double>(b.Left),
                   static_cast<double>(FMarker->Y), static_cast<double>(b.Right - b.Left), 1);
      }
    }
  }
  if (FSelected) {
    const vcl::TRect b = BoundsOf(*FSelected);
    const double l = static_cast<double>(b.Left) - 1, t = static_cast<double>(b.Top) - 1;
    const double w = static_cast<double>(b.Right - b.Left) + 2;
    const double h = static_cast<double>(b.Bottom - b.Top) + 2;
    AppendFill(snapshot, kSelectionColor, l, t, w, 1);
    AppendFill(snapshot, kSelectionColor, l, t + h - 1, w, 1);
    AppendFill(snapshot, kSelectionColor, l, t, 1, h);
    AppendFill(snapshot, kSelectionColor, l + w - 1, t, 1, h);
    const double half = kHandleSide / 2.0;
    for (const THandle& handle : HandlesOf(b)) {
      AppendFill(snapshot, kSelectionColor, handle.X - half, handle.Y - half, kHandleSide,
                 kHandleSide);
    }
  }
}

void TFormView::Measure(GtkOrientation orientation, int* minimum, int* natural) const {
  if (!FBacking) return;
  const std::int64_t side =
      orientation == GTK_ORIENTATION_HORIZONTAL ? FBacking->Width() : FBacking->Height();
  // One pixel more than the form, for the selection's frame at its far edge.
  *minimum = *natural = static_cast<int>(side) + 1;
}

void TFormView::QueueDraw() {
  gtk_widget_queue_draw(FWidget);
}

void TFormView::SetPendingClass(std::optional<vcl::TComponentClass> cls) {
  FPending = std::move(cls);
  gtk_widget_set_cursor_from_name(FWidget, FPending ? "crosshair" : nullptr);
}

vcl::TControl* TFormView::Place(const vcl::TComponentClass& cls, int x, int y) {
  if (OnBeforeChange) OnBeforeChange();
  if (!FForm) throw vcl::Exception("there is no form to place a " + std::string(cls.Name) + " on");
  const std::string name = FreshName(*FForm, cls.Name);
  vcl::TComponent* component = cls.Create(FForm);
  auto* control = dynamic_cast<vcl::TControl*>(component);
  if (!control) {
    delete component;
    throw vcl::Exception(std::string(cls.Name) + " is not a control, so it has no place on a form");
  }
  control->SetName(name);
  // On the form, however far out the point is.
  control->SetLeft(std::clamp(x, 0, std::max(FForm->Width() - kKeepOnForm, 0)));
  control->SetTop(std::clamp(y, 0, std::max(FForm->Height() - kKeepOnForm, 0)));
  Select(control);
  if (OnChange) OnChange("Place " + control->Name());
  return control;
}

void TFormView::Select(vcl::TControl* control) {
  if (control == FSelected) return;
  FSelected = control;
  QueueDraw();
  if (OnSelect) OnSelect(control);
}

vcl::TControl* TFormView::FindControl(std::string_view name) const {
  if (!FForm) return nullptr;
  for (vcl::TControl* control : FForm->Controls()) {
    if (control->Name() == name) return control;
  }
  return nullptr;
}

std::string FreshName(const vcl::TForm& form, std::string_view className,
                      const std::set<std::string>& taken) {
  std::string base(className);
  if (base.size() > 1 && base[0] == 'T') base.erase(0, 1);
  std::set<std::string> names = taken;
  for (int i = 0; i < form.ComponentCount(); ++i) names.insert(form.Components(i)->Name());
  int number = 1;
  while (names.count(base + std::to_string(number))) ++number;
  return base + std::to_string(number);
}

TPlacementRules TFormView::Rules(bool snap) const {
  return {FForm ? FForm->Width() : 0, FForm ? FForm->Height() : 0, snap ? FGridSize : 1};
}

void TFormView::MoveSelected(int left, int top) {
  if (OnBeforeChange) OnBeforeChange();
  if (!FSelected) return;
  const vcl::TRect start = BoundsOf(*FSelected);
  const bool changed =
      PlaceControl(*FSelected, Dragged(start, kAllEdges, std::int64_t{left} - FSelected->Left(),
                                       std::int64_t{top} - FSelected->Top(), Rules(false)));
  QueueDraw();
  if (changed && OnChange) OnChange("Move " + FSelected->Name());
}

void TFormView::ResizeSelected(int width, int height) {
  if (OnBeforeChange) OnBeforeChange();
  if (!FSelected) return;
  const vcl::TRect start = BoundsOf(*FSelected);
  const bool changed = PlaceControl(
      *FSelected,
      Dragged(start, kRightEdge | kBottomEdge, std::int64_t{width} - (start.Right - start.Left),
              std::int64_t{height} - (start.Bottom - start.Top), Rules(false)));
  QueueDraw();
  if (changed && OnChange) OnChange("Resize " + FSelected->Name());
}

void TFormView::NudgeSelected(int dx, int dy, bool resize) {
  if (OnBeforeChange) OnBeforeChange();
  if (!FSelected) return;
  const bool changed = PlaceControl(
      *FSelected, Dragged(BoundsOf(*FSelected), resize ? kRightEdge | kBottomEdge : kAllEdges, dx,
                          dy, Rules(false)));
  QueueDraw();
  if (changed && OnChange) OnChange((resize ? "Resize " : "Move ") + FSelected->Name());
}

void TFormView::SetGrid(int size, bool visible) {
  size = std::clamp(size, 1, 1000);
  if (size == FGridSize && visible == FGridVisible) return;
  FGridSize = size;
  FGridVisible = visible;
  RepaintAll();
}

void TFormView::PaintBackground(const vcl::TRect& rect) {
  const vcl::TColor color = vcl::ColorToRGB(FForm->Color());
  FBacking->DeviceFor(*FForm)->Rectangle(rect, color, color);
  if (!FGridVisible || FGridSize < 2) return;
  // A dot at every grid point, half-way between the form's colour and black.
  cairo_surface_t* image = FBacking->Handle();
  cairo_surface_flush(image);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, vcl::GetRValue(color) / 510.0, vcl::GetGValue(color) / 510.0,
                       vcl::GetBValue(color) / 510.0);
  const int g = FGridSize;
  for (std::int64_t y = (std::int64_t{rect.Top} + g - 1) / g * g; y < rect.Bottom; y += g) {
    for (std::int64_t x = (std::int64_t{rect.Left} + g - 1) / g * g; x < rect.Right; x += g) {
      cairo_rectangle(cr, static_cast<double>(x), static_cast<double>(y), 1, 1);
    }
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(image);
}

void TFormView::DeleteSelected() {
  if (OnBeforeChange) OnBeforeChange();
  vcl::TControl* control = FSelected;
  if (!control) return;
  Select(nullptr);
  if (FDrag.Control() == control) FDrag.Cancel();
  const auto place = FPlaces.find(control);
  if (place != FPlaces.end()) Damage(place->second);
  Damage(BoundsOf(*control));
  FPlaces.erase(control);
  FSelfPainted.erase(control);
  const std::string name = control->Name();
  delete control;
  if (OnChange) OnChange("Delete " + name);
}

void TFormView::SetMarker(std::optional<vcl::TPoint> where) {
  if (where == FMarker) return;
  FMarker = where;
  QueueDraw();
}

vcl::TControl* TFormView::ControlAt(double x, double y) const {
  if (!FForm) return nullptr;
  const std::vector<vcl::TControl*>& controls = FForm->Controls();
  // The topmost first: the last in the form's order.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    const vcl::TRect b = BoundsOf(**it);
    if (x >= static_cast<double>(b.Left) && x < static_cast<double>(b.Right) &&
        y >= static_cast<double>(b.Top) && y < static_cast<double>(b.Bottom)) {
      return *it;
    }
  }
  return nullptr;
}

void TFormView::DragBegin(double x, double y, bool noSnap) {
  gtk_widget_grab_focus(FWidget);
  FDrag.Cancel();
  if (!FForm) return;
  if (FPending) {
    PlacePending(static_cast<int>(vcl::Trunc(x)), static_cast<int>(vcl::Trunc(y)), !noSnap);
    return;
  }
  std::uint8_t edges = FSelected ? HandleAt(BoundsOf(*FSelected), x, y) : kNoEdge;
  if (edges == kNoEdge) {
    Select(ControlAt(x, y));
    edges = kAllEdges;
  }
  if (FSelected) {
    if (OnBeforeChange) OnBeforeChange();
    FDrag.Begin(*FSelected, edges);
  }
}

vcl::TControl* TFormView::PlacePending(int x, int y, bool snap) {
  if (!FPending) return nullptr;
  const vcl::TComponentClass cls = *FPending;
  // The palette's choice is used up before the ruler is placed, so that what
  // placing it says is the last word.
  SetPendingClass(std::nullopt);
  if (OnPlaced) OnPlaced();
  const int grid = Rules(snap).Grid;
  try {
    return Place(cls, Snap(x, grid), Snap(y, grid));
  } catch (const std::exception& e) {
    if (OnError) OnError(std::string("cannot place a ") + std::string(cls.Name) + ": " + e.what());
  }
  return nullptr;
}

void TFormView::DragUpdate(double dx, double dy, bool noSnap) {
  if (!FDrag.Control()) return;
  FDrag.Update(dx, dy, Rules(!noSnap));
  QueueDraw();
}

void TFormView::DragEnd() {
  vcl::TControl* control = FDrag.Control();
  const bool moves = FDrag.Moves();
  if (FDrag.End() && OnChange) OnChange((moves ? "Move " : "Resize ") + control->Name());
}

TRepaintStats TFormView::Stats() const {
  TRepaintStats stats = FStats;
  stats.TilesUploaded = FTiles.Uploaded();
  return stats;
}

void TFormView::ResetStats() {
  FStats = {};
  FTiles.ResetUploaded();
}

bool TFormView::KeyPressed(guint keyval, GdkModifierType state) {
  int dx = 0, dy = 0;
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      dx = -1;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      dx = 1;
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      dy = -1;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      dy = 1;
      break;
    default:
      break;
  }
  if (dx != 0 || dy != 0) {
    // The arrows belong to the form while it has the focus, selection or not,
    // rather than moving the focus away.
    if (!FSelected) return true;
    const int step = (state & GDK_SHIFT_MASK) ? FGridSize : 1;
    NudgeSelected(dx * step, dy * step, (state & GDK_CONTROL_MASK) != 0);
    return true;
  }
  if (keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete) {
    if (!FSelected) return false;
    DeleteSelected();
    return true;
  }
  if (keyval == GDK_KEY_Escape && FPending) {
    SetPendingClass(std::nullopt);
    if (OnPlaced) OnPlaced();
    return true;
  }
  return false;
}

}  // namespace vkdesign
