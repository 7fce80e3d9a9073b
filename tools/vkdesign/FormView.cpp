#include "FormView.h"

#include "PaletteBar.h"

#include "FormGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vkrulers-gtk/IdleOnce.h"
#include "vkrulers-gtk/ImageTexture.h"
#include "vkrulers/RulerRef.h"

// The widget that shows a TFormView: it asks the view for its size and its
// picture, and has no state of its own.
struct _VkFormArea {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent type.
  GtkWidget parent_instance;
  // Not owned. The view's destructor sets it to null, so that a widget still held by a parent
  // draws nothing and asks for no room.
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
  // The zeros above stand when there is no view, and also when the view has no image, since
  // Measure then leaves both values alone.
  if (vkdesign::TFormView* view = VK_FORM_AREA(widget)->View) {
    view->Measure(orientation, minimum, natural);
  }
}

// A popover on the form (its context menu) follows it.
static void vk_form_area_size_allocate(GtkWidget* widget, int, int, int) {
  if (vkdesign::TFormView* view = VK_FORM_AREA(widget)->View) view->Allocated();
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child)) gtk_popover_present(GTK_POPOVER(child));
  }
}

static void vk_form_area_dispose(GObject* object) {
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) {
    gtk_widget_unparent(child);
  }
  G_OBJECT_CLASS(vk_form_area_parent_class)->dispose(object);
}

static void vk_form_area_class_init(VkFormAreaClass* cls) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(cls);
  widget->snapshot = vk_form_area_snapshot;
  widget->measure = vk_form_area_measure;
  widget->size_allocate = vk_form_area_size_allocate;
  G_OBJECT_CLASS(cls)->dispose = vk_form_area_dispose;
}

static void vk_form_area_init(VkFormArea* area) {
  area->View = nullptr;
}

namespace vkdesign {
namespace {

constexpr GdkRGBA kSelectionColor{0.10f, 0.35f, 0.85f, 1.0f};
constexpr GdkRGBA kHollowHandleFill{1.0f, 1.0f, 1.0f, 1.0f};
// The selection's colour at 15 percent opacity, so that the controls under the band stay visible.
constexpr GdkRGBA kRubberBandFill{0.10f, 0.35f, 0.85f, 0.15f};
constexpr GdkRGBA kMarkerColor{230 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1.0f};

// The modifiers of the event being handled, so this gives a useful answer only from within one of
// the gesture's signal handlers.
GdkModifierType StateOf(GtkGestureDrag* gesture) {
  return gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
}

// Alt held turns snapping to the grid off.
bool AltHeld(GtkGestureDrag* gesture) {
  return (StateOf(gesture) & GDK_ALT_MASK) != 0;
}

// A frame of one pixel just outside `b`.
void AppendFrame(GtkSnapshot* snapshot, const GdkRGBA& color, const vcl::TRect& b, double out) {
  // The lines are one pixel thick and drawn inwards from the grown rectangle. For Left 10, Right
  // 20 and out 1, l is 9 and w is 12, so the right line covers pixel 20, the first one beyond the
  // bounds. With out 0 the frame lies on the outermost pixels of the bounds themselves.
  const double l = static_cast<double>(b.Left) - out, t = static_cast<double>(b.Top) - out;
  const double w = static_cast<double>(b.Right - b.Left) + 2 * out;
  const double h = static_cast<double>(b.Bottom - b.Top) + 2 * out;
  AppendFill(snapshot, color, l, t, w, 1);
  AppendFill(snapshot, color, l, t + h - 1, w, 1);
  AppendFill(snapshot, color, l, t, 1, h);
  AppendFill(snapshot, color, l + w - 1, t, 1, h);
}

// The pixel of a grid dot on a form of `color` in an image of `format`
// (four bytes a pixel): a dot drawn by Cairo on a pixel of its own.
std::uint32_t GridDotPixel(cairo_format_t format, vcl::TColor color) {
  cairo_surface_t* pixel = cairo_image_surface_create(format, 1, 1);
  cairo_t* cr = cairo_create(pixel);
  cairo_set_source_rgb(cr, vcl::GetRValue(color) / 510.0, vcl::GetGValue(color) / 510.0,
                       vcl::GetBValue(color) / 510.0);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(pixel);
  std::uint32_t value = 0;
  std::memcpy(&value, cairo_image_surface_get_data(pixel), sizeof value);
  cairo_surface_destroy(pixel);
  return value;
}

// A node showing `image`, whose pixel (0, 0) is the form's `origin`.
GskRenderNode* ImageNode(cairo_surface_t* image, const vcl::TPoint& origin) {
  const graphene_rect_t bounds =
      GrapheneRect(static_cast<double>(origin.X), static_cast<double>(origin.Y),
                   cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  cairo_t* draw = gsk_cairo_node_get_draw_context(node);
  cairo_set_source_surface(draw, image, static_cast<double>(origin.X),
                           static_cast<double>(origin.Y));
  cairo_paint(draw);
  cairo_destroy(draw);
  return node;
}

}  // namespace

struct TFormView::TLifted {
  std::vector<vcl::TControl*> Controls;  // the selection, in its order
  std::vector<vcl::TRect> From;          // where each was when lifted
  vcl::TPoint Origin;                    // the form's point of the pictures' pixel (0, 0)
  cairo_surface_t* Pictures = nullptr;   // the controls' pixels, clear between them
  GskRenderNode* PicturesNode = nullptr;
  GskRenderNode* FramesNode = nullptr;  // the selection's frames and handles
  vcl::TPoint Offset;                   // where the selection is from where it was

  TLifted() = default;
  TLifted(const TLifted&) = delete;
  TLifted& operator=(const TLifted&) = delete;
  ~TLifted() {
    if (Pictures) cairo_surface_destroy(Pictures);
    if (PicturesNode) gsk_render_node_unref(PicturesNode);
    if (FramesNode) gsk_render_node_unref(FramesNode);
  }
};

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
                     const bool toggle = StateOf(gesture) & (GDK_SHIFT_MASK | GDK_CONTROL_MASK);
                     auto* view = static_cast<TFormView*>(self);
                     view->DragBegin(view->FromView(x), view->FromView(y), AltHeld(gesture),
                                     toggle);
                   }),
                   this);
  g_signal_connect(drag, "drag-update",
                   G_CALLBACK(+[](GtkGestureDrag* gesture, double dx, double dy, gpointer self) {
                     auto* view = static_cast<TFormView*>(self);
                     view->DragUpdate(view->FromView(dx), view->FromView(dy), AltHeld(gesture));
                   }),
                   this);
  g_signal_connect(drag, "drag-end",
                   G_CALLBACK(+[](GtkGestureDrag*, double, double, gpointer self) {
                     static_cast<TFormView*>(self)->DragEnd();
                   }),
                   this);
  gtk_widget_add_controller(FWidget, GTK_EVENT_CONTROLLER(drag));

  // A right-click selects what it is on (a ruler not selected alone, the
  // empty form the form) and asks for the context menu there.
  GtkGesture* menu = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(menu), GDK_BUTTON_SECONDARY);
  g_signal_connect(menu, "pressed",
                   G_CALLBACK(+[](GtkGestureClick*, int, double x, double y, gpointer self) {
                     auto* view = static_cast<TFormView*>(self);
                     view->ContextPress(view->FromView(x), view->FromView(y));
                   }),
                   this);
  gtk_widget_add_controller(FWidget, GTK_EVENT_CONTROLLER(menu));

  // A palette button dropped here: its class, placed where it is dropped.
  GtkDropTarget* drop = gtk_drop_target_new(G_TYPE_STRING, GDK_ACTION_COPY);
  g_signal_connect(
      drop, "drop",
      G_CALLBACK(
          +[](GtkDropTarget*, const GValue* value, double x, double y, gpointer self) -> gboolean {
            auto* view = static_cast<TFormView*>(self);
            const char* text = g_value_get_string(value);
            const std::string_view prefix = kPaletteDragPrefix;
            if (!text || !std::string_view(text).starts_with(prefix) || !view->OnDropClass) {
              return FALSE;
            }
            return view->OnDropClass(std::string_view(text).substr(prefix.size()),
                                     view->FromView(x), view->FromView(y));
          }),
      this);
  gtk_widget_add_controller(FWidget, GTK_EVENT_CONTROLLER(drop));

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion",
                   G_CALLBACK(+[](GtkEventControllerMotion*, double x, double y, gpointer self) {
                     auto* view = static_cast<TFormView*>(self);
                     view->PointerAt(view->FromView(x), view->FromView(y));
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

  // Only the tiles in sight are drawn: a scroll, or a view made larger,
  // draws the form again (the scrolled window only moves its picture).
  g_signal_connect(
      FWidget, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
        GtkWidget* port = gtk_widget_get_parent(widget);
        if (!port || !GTK_IS_SCROLLABLE(port)) return;
        for (GtkAdjustment* adjustment : {gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(port)),
                                          gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(port))}) {
          if (!adjustment) continue;
          for (const char* signal : {"value-changed", "changed"}) {
            g_signal_connect_object(adjustment, signal, G_CALLBACK(gtk_widget_queue_draw), widget,
                                    G_CONNECT_SWAPPED);
          }
        }
      }),
      nullptr);
}

TFormView::~TFormView() {
  Detach();
  VK_FORM_AREA(FWidget)->View = nullptr;
  g_object_unref(FWidget);
}

void TFormView::Detach() {
  FLifted.reset();
  DropMovingPictures();
  FUnpainted.clear();
  if (FBandSource) g_source_remove(FBandSource);
  FBandSource = 0;
  if (FFlushSource) g_source_remove(FFlushSource);
  FFlushSource = 0;
  if (FAnchorSource) g_source_remove(FAnchorSource);
  FAnchorSource = 0;
  FZoomAnchor.reset();
  FTiles.Reset(nullptr);
  FDrag.Cancel();
  FPlaces.clear();
  FDamage.clear();
  FSelfPainted.clear();
  FSelection.clear();
  FRubber.reset();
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

// The form's picture, `scale` image pixels to a form pixel.
std::shared_ptr<vcl::cairo::TCairoSurface> BackingFor(const vcl::TForm& form, double scale) {
  try {
    return std::make_shared<vcl::cairo::TCairoSurface>(vcl::cairo::TImageKind::Png, form.Width(),
                                                       form.Height(), vcl::TPoint{}, scale);
  } catch (const vcl::Exception& e) {
    throw vcl::Exception(std::string("the form cannot be shown") +
                         (scale == 1 ? "" : " at this zoom") + ": " + e.what());
  }
}

}  // namespace

void TFormView::SetForm(vcl::TForm* form) {
  std::shared_ptr<vcl::cairo::TCairoSurface> backing;
  if (form) backing = BackingFor(*form, FScale);
  Detach();
  if (OnSelect) OnSelect(FSelection);
  FForm = form;
  FBacking = std::move(backing);
  if (FForm) {
    FTiles.Reset(FBacking);
    FForm->OnControlPaint = [this](vcl::TControl& control, vcl::TPaintPhase phase) {
      if (phase == vcl::TPaintPhase::Begin) {
        // A setter paints a control on the image: the image is the form's whole picture first.
        if (FForeignPasses == 0 && FRepainting == 0) Settle();
        ++FPaintDepth;
        return;
      }
      --FPaintDepth;
      ControlPainted(control);
    };
    FForm->OnControlInvalidate = [this](vcl::TControl& control) { ControlInvalidated(control); };
    FForm->SetSurface(FBacking);
    // The first paint covers the whole image, a band at a time: the bands
    // in sight before the frame that shows them, the others once idle (a
    // large form's first frame waits for no paint out of sight). Each band
    // is a square, so that a wide form's columns out of sight wait too.
    const vcl::TRect all = FormRect();
    for (std::int64_t top = all.Top; top < all.Bottom; top += kBandSide) {
      for (std::int64_t left = all.Left; left < all.Right; left += kBandSide) {
        FUnpainted.push_back({left, top, std::min(left + kBandSide, all.Right),
                              std::min(top + kBandSide, all.Bottom)});
      }
    }
  }
  gtk_widget_queue_resize(FWidget);
  QueueDraw();
}

void TFormView::PaintBandsMeeting(const vcl::TRect& area) {
  const auto meets = [&](const vcl::TRect& band) { return Intersects(band, area); };
  for (const vcl::TRect& band : FUnpainted) {
    if (meets(band)) Damage(band);
  }
  std::erase_if(FUnpainted, meets);
}

void TFormView::PaintNextBand() {
  if (FUnpainted.empty()) return;
  Damage(FUnpainted.front());
  FUnpainted.erase(FUnpainted.begin());
  Flush();
  if (!FUnpainted.empty()) {
    vkrulers::gtk::IdleOnce<&TFormView::FBandSource, &TFormView::PaintNextBand>(*this,
                                                                                G_PRIORITY_LOW);
  }
}

void TFormView::PaintAll() {
  PaintBandsMeeting(FormRect());
  Flush();
}

void TFormView::FormChanged() {
  if (!FForm) return;
  Settle();
  if (!FBacking || FBacking->Width() != FForm->Width() || FBacking->Height() != FForm->Height()) {
    std::shared_ptr<vcl::cairo::TCairoSurface> backing = BackingFor(*FForm, FScale);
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

// Runs after each control's paint, whoever started it. It records the full, unclipped bounds as
// the place where the control's pixels now are, which ControlInvalidated needs once the control
// has moved, and drops the tiles that show the old pixels.
void TFormView::ControlPainted(vcl::TControl& control) {
  if (FForeignPasses > 0 || !FBacking) return;
  ++FStats.ControlPaints;
  const vcl::TRect bounds = Intersection(BoundsOf(control), FormRect());
  FPlaces[&control] = BoundsOf(control);
  FTiles.Drop(bounds);
  // Paints that Flush itself started have FRepainting above zero and are left out; otherwise each
  // flush would schedule the next one without end.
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
  if (FLifted) {
    // A lifted control moved by the layer is shown by it; any other change settles it.
    if (FLiftedMoves > 0 && std::find(FLifted->Controls.begin(), FLifted->Controls.end(),
                                      &control) != FLifted->Controls.end()) {
      return;
    }
    Settle();
  }
  const auto place = FPlaces.find(&control);
  // Not moved: its picture changes, and what was kept of it is no more.
  if (const auto kept = FMoving.find(&control);
      kept != FMoving.end() && (place == FPlaces.end() || place->second == BoundsOf(control))) {
    cairo_surface_destroy(kept->second);
    FMoving.erase(kept);
  }
  if (place != FPlaces.end()) Damage(place->second);
  Damage(BoundsOf(control));
}

void TFormView::Damage(const vcl::TRect& rect) {
  Settle();
  const vcl::TRect clipped = Intersection(rect, FormRect());
  if (Empty(clipped)) return;
  FDamage.push_back(clipped);
  ScheduleFlush();
}

void TFormView::ScheduleFlush() {
  // Before GTK's layout and drawing, so that a change shows in the next frame.
  vkrulers::gtk::IdleOnce<&TFormView::FFlushSource, &TFormView::Flush>(*this, G_PRIORITY_HIGH_IDLE);
}

void TFormView::Flush() {
  if (!FForm || !FBacking) return;
  if (FPaintDepth > 0) {
    // A paint pass is still running (a message box is open in it): later.
    DropMovingPictures();
    ScheduleFlush();
    return;
  }
  if (FFlushSource) g_source_remove(FFlushSource);
  FFlushSource = 0;
  if (FDamage.empty() && FSelfPainted.empty()) {
    DropMovingPictures();
    return;
  }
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
      if (!PlaceKeptPicture(*control, bounds)) PaintControl(*graphic);
      region.push_back(bounds);
    } else if (const auto self = selfPainted.find(control); self != selfPainted.end()) {
      region.push_back(self->second);
    }
  }
  DropMovingPictures();
  QueueDraw();
}

bool TFormView::PaintedWhollyAt(const vcl::TControl& control, const vcl::TRect& bounds,
                                const vcl::TRect& form) const {
  const auto place = FPlaces.find(&control);
  return control.Visible() && dynamic_cast<const vcl::TGraphicControl*>(&control) &&
         !Empty(bounds) && Intersection(bounds, form) == bounds && place != FPlaces.end() &&
         place->second == bounds;
}

void TFormView::KeepMovingPictures() {
  Settle();
  DropMovingPictures();
  // At another zoom a form pixel is not one image pixel: the rulers are painted.
  if (!FForm || !FBacking || FSelection.empty() || FScale != 1.0) return;
  // The image as the frame before showed it.
  Flush();
  const vcl::TRect form = FormRect();
  // Where every control shown is, once (a control is alone where none of these meets it).
  std::vector<std::pair<const vcl::TControl*, vcl::TRect>> shown;
  shown.reserve(FForm->Controls().size());
  for (const vcl::TControl* control : FForm->Controls()) {
    if (control->Visible()) shown.emplace_back(control, BoundsOf(*control));
  }
  cairo_surface_t* image = FBacking->Handle();
  cairo_surface_flush(image);
  for (vcl::TControl* control : FSelection) {
    const vcl::TRect b = BoundsOf(*control);
    if (!PaintedWhollyAt(*control, b, form)) continue;
    const bool alone = std::none_of(shown.begin(), shown.end(), [&](const auto& other) {
      return other.first != control && Intersects(other.second, b);
    });
    if (!alone) continue;
    cairo_surface_t* picture = cairo_image_surface_create(cairo_image_surface_get_format(image),
                                                          b.Right - b.Left, b.Bottom - b.Top);
    vkrulers::gtk::CopyImagePixels(image, b.Left, b.Top, picture);
    FMoving[control] = picture;
  }
}

void TFormView::DropMovingPictures() {
  for (auto& [control, picture] : FMoving) cairo_surface_destroy(picture);
  FMoving.clear();
}

bool TFormView::PlaceKeptPicture(const vcl::TControl& control, const vcl::TRect& bounds) {
  const auto kept = FMoving.find(&control);
  if (kept == FMoving.end()) return false;
  cairo_surface_t* picture = kept->second;
  const vcl::TRect b = BoundsOf(control);
  if (b != bounds || cairo_image_surface_get_width(picture) != b.Right - b.Left ||
      cairo_image_surface_get_height(picture) != b.Bottom - b.Top) {
    return false;
  }
  cairo_surface_t* image = FBacking->Handle();
  cairo_surface_flush(image);
  cairo_t* cr = cairo_create(image);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, b.Left, b.Top);
  cairo_rectangle(cr, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(image);
  FPlaces[&control] = b;
  FTiles.Drop(b);
  return true;
}

bool TFormView::Lift() {
  if (!FForm || !FBacking || FSelection.empty() || FScale != 1.0 || FPaintDepth > 0 ||
      FForeignPasses > 0) {
    return false;
  }
  // The image as the frame before showed it.
  Flush();
  const vcl::TRect form = FormRect();
  std::vector<vcl::TRect> from;
  from.reserve(FSelection.size());
  vcl::TRect area = BoundsOf(*FSelection.front());
  for (const vcl::TControl* control : FSelection) {
    const vcl::TRect b = BoundsOf(*control);
    if (!PaintedWhollyAt(*control, b, form)) return false;
    from.push_back(b);
    area = Enclosing(area, b);
  }
  // The layer is drawn whole in every frame of a move: it pays where the
  // selection covers much of the area it spans (a group, one ruler), not
  // for a few rulers far apart, which are carried one by one.
  const auto size = [](const vcl::TRect& r) {
    constexpr std::int64_t margin = kHandleSide;  // the frames and handles around
    return (r.Right - r.Left + margin) * (r.Bottom - r.Top + margin);
  };
  std::int64_t covered = 0;
  for (const vcl::TRect& b : from) covered += size(b);
  if (size(area) > 4 * covered) return false;
  // Alone: no other control shown meets it, so that its pixels are its own
  // and the image under it is the form's background.
  for (const vcl::TControl* other : FForm->Controls()) {
    if (!other->Visible()) continue;
    const vcl::TRect o = BoundsOf(*other);
    if (!Intersects(o, area)) continue;
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (FSelection[i] != other && Intersects(o, from[i])) return false;
    }
  }

  auto lifted = std::make_unique<TLifted>();
  lifted->Controls = FSelection;
  lifted->From = from;
  lifted->Origin = {area.Left, area.Top};
  cairo_surface_t* image = FBacking->Handle();
  cairo_surface_flush(image);
  lifted->Pictures = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.Right - area.Left,
                                                area.Bottom - area.Top);
  cairo_t* cr = cairo_create(lifted->Pictures);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image, static_cast<double>(-area.Left),
                           static_cast<double>(-area.Top));
  for (const vcl::TRect& b : from) {
    cairo_rectangle(cr, static_cast<double>(b.Left - area.Left),
                    static_cast<double>(b.Top - area.Top), static_cast<double>(b.Right - b.Left),
                    static_cast<double>(b.Bottom - b.Top));
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(lifted->Pictures);
  lifted->PicturesNode = ImageNode(lifted->Pictures, lifted->Origin);

  // The frames and handles as the selection's own items draw them, drawn
  // once into a picture of their own (on whole pixels, in opaque colours:
  // the same pixels).
  GtkSnapshot* snapshot = gtk_snapshot_new();
  AppendFrames(snapshot);
  if (GskRenderNode* frames = gtk_snapshot_free_to_node(snapshot)) {
    graphene_rect_t r;
    gsk_render_node_get_bounds(frames, &r);
    const int x = static_cast<int>(std::floor(r.origin.x));
    const int y = static_cast<int>(std::floor(r.origin.y));
    const int w = static_cast<int>(std::ceil(r.origin.x + r.size.width)) - x;
    const int h = static_cast<int>(std::ceil(r.origin.y + r.size.height)) - y;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* draw = cairo_create(picture);
    cairo_translate(draw, -x, -y);
    gsk_render_node_draw(frames, draw);
    cairo_destroy(draw);
    cairo_surface_flush(picture);
    lifted->FramesNode = ImageNode(picture, {x, y});
    cairo_surface_destroy(picture);
    gsk_render_node_unref(frames);
  }

  // The image under them: the form's background, as the repaint of a place left shows it.
  for (const vcl::TRect& b : from) {
    PaintBackground(b);
    FTiles.Drop(b);
  }
  DropMovingPictures();
  FLifted = std::move(lifted);
  QueueDraw();
  return true;
}

void TFormView::Settle() {
  if (!FLifted) return;
  const std::unique_ptr<TLifted> lifted = std::move(FLifted);
  if (!FForm || !FBacking) return;
  // Only controls that are still on the form (one destroyed is no longer there).
  const std::set<const vcl::TControl*> present(FForm->Controls().begin(), FForm->Controls().end());
  cairo_surface_t* image = FBacking->Handle();
  cairo_surface_flush(image);
  cairo_t* cr = cairo_create(image);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // Each picture where the layer showed it.
  cairo_set_source_surface(cr, lifted->Pictures,
                           static_cast<double>(lifted->Origin.X + lifted->Offset.X),
                           static_cast<double>(lifted->Origin.Y + lifted->Offset.Y));
  for (std::size_t i = 0; i < lifted->Controls.size(); ++i) {
    if (!present.count(lifted->Controls[i])) continue;
    const vcl::TRect b = Shifted(lifted->From[i], lifted->Offset);
    cairo_rectangle(cr, static_cast<double>(b.Left), static_cast<double>(b.Top),
                    static_cast<double>(b.Right - b.Left), static_cast<double>(b.Bottom - b.Top));
    FPlaces[lifted->Controls[i]] = b;
    FTiles.Drop(b);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(image);
  QueueDraw();
}

bool TFormView::CarriesLifted(const std::vector<vcl::TRect>& bounds) {
  if (bounds.size() != FSelection.size() || bounds.empty()) {
    Settle();
    return false;
  }
  if (FLifted && FLifted->Controls != FSelection) Settle();
  if (!FLifted && !Lift()) return false;
  // One offset for all, each wholly on the form and met by no control that stays.
  const TLifted& lifted = *FLifted;
  const vcl::TPoint offset{bounds.front().Left - lifted.From.front().Left,
                           bounds.front().Top - lifted.From.front().Top};
  const vcl::TRect form = FormRect();
  vcl::TRect area = bounds.front();
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const vcl::TRect& b = bounds[i];
    if (b != Shifted(lifted.From[i], offset) || Intersection(b, form) != b) {
      Settle();
      return false;
    }
    area = Enclosing(area, b);
  }
  const std::set<const vcl::TControl*> moving(FSelection.begin(), FSelection.end());
  for (const vcl::TControl* other : FForm->Controls()) {
    if (!other->Visible() || moving.count(other)) continue;
    const vcl::TRect o = BoundsOf(*other);
    if (!Intersects(o, area)) continue;
    if (std::any_of(bounds.begin(), bounds.end(),
                    [&](const vcl::TRect& b) { return Intersects(o, b); })) {
      Settle();
      return false;
    }
  }
  FLifted->Offset = offset;
  return true;
}

bool TFormView::MoveLifted(const std::vector<vcl::TRect>& bounds,
                           const std::function<void()>& place) {
  if (!CarriesLifted(bounds)) return false;
  ++FLiftedMoves;
  try {
    place();
  } catch (...) {
    // Some may have moved and others not: each is painted where it is.
    --FLiftedMoves;
    for (vcl::TControl* control : FSelection) ControlInvalidated(*control);
    throw;
  }
  --FLiftedMoves;
  QueueDraw();
  return true;
}

// A control that fails is reported through OnError by its name, or by its class when it has none,
// and the flush goes on with the others. The exception must not leave here, or FRepainting would
// stay raised and later paints by setters would no longer be followed up.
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
  FUnpainted.clear();
  Damage(FormRect());
}

void TFormView::Snapshot(GtkSnapshot* snapshot) {
  if (!FForm || !FBacking) return;
  if (!FUnpainted.empty()) {
    // The bands of the tiles to draw (those in sight and a tile around
    // them at any zoom), and the others after this frame.
    const vcl::TRect r = FWholeSnapshots > 0 ? FormRect() : InSight();
    const std::int64_t margin = static_cast<std::int64_t>(TTileCache::kTileSide / FScale) + 2;
    PaintBandsMeeting({r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin});
    if (!FUnpainted.empty()) {
      vkrulers::gtk::IdleOnce<&TFormView::FBandSource, &TFormView::PaintNextBand>(*this,
                                                                                  G_PRIORITY_LOW);
    }
  }
  if (!FDamage.empty() || !FSelfPainted.empty()) Flush();
  FTiles.Append(snapshot, ShownArea());
  const auto appendLifted = [&](GskRenderNode* node) {
    if (!node) return;
    gtk_snapshot_save(snapshot);
    const graphene_point_t by = GRAPHENE_POINT_INIT(static_cast<float>(FLifted->Offset.X),
                                                    static_cast<float>(FLifted->Offset.Y));
    gtk_snapshot_translate(snapshot, &by);
    gtk_snapshot_append_node(snapshot, node);
    gtk_snapshot_restore(snapshot);
  };
  // A lifted selection: its pictures where it is now, the same nodes in every frame.
  if (FLifted) appendLifted(FLifted->PicturesNode);
  // The marker: a line across every ruler at the pointer's x (horizontal
  // rulers) or y (vertical rulers), over the ruler's own picture.
  if (FMarker) {
    for (vcl::TControl* control : FForm->Controls()) {
      if (!control->Visible()) continue;
      const std::optional<vkrulers::TRulerRef> ruler = vkrulers::TRulerRef::Of(control);
      if (!ruler) continue;
      const vcl::TRect f = BoundsOf(*control);
      const vcl::TRect b = ToView(f);
      const bool horizontal = ruler->Axis() == vkrulers::TRulerAxis::Horizontal;
      // The marked form pixel, as many screen pixels wide as the zoom makes it.
      if (horizontal && FMarker->X >= f.Left && FMarker->X < f.Right) {
        const vcl::TRect m = ToView({FMarker->X, f.Top, FMarker->X + 1, f.Bottom});
        AppendFill(snapshot, kMarkerColor, static_cast<double>(m.Left), static_cast<double>(b.Top),
                   static_cast<double>(std::max<std::int64_t>(m.Right - m.Left, 1)),
                   static_cast<double>(b.Bottom - b.Top));
      } else if (!horizontal && FMarker->Y >= f.Top && FMarker->Y < f.Bottom) {
        const vcl::TRect m = ToView({f.Left, FMarker->Y, f.Right, FMarker->Y + 1});
        AppendFill(snapshot, kMarkerColor, static_cast<double>(b.Left), static_cast<double>(m.Top),
                   static_cast<double>(b.Right - b.Left),
                   static_cast<double>(std::max<std::int64_t>(m.Bottom - m.Top, 1)));
      }
    }
  }
  if (FLifted) {
    appendLifted(FLifted->FramesNode);
    AppendRubberBand(snapshot);
  } else {
    AppendSelection(snapshot);
  }
}

GskRenderNode* TFormView::WholePicture() {
  GtkSnapshot* snapshot = gtk_snapshot_new();
  ++FWholeSnapshots;
  Snapshot(snapshot);
  --FWholeSnapshots;
  return gtk_snapshot_free_to_node(snapshot);
}

vcl::TRect TFormView::InSight() const {
  GtkWidget* port = gtk_widget_get_parent(FWidget);
  graphene_rect_t shown;
  if (!port || !gtk_widget_compute_bounds(port, FWidget, &shown)) return FormRect();
  // The widget's pixels in sight, in the form's pixels at the zoom.
  const auto edge = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  return Intersection(
      {edge(std::floor(FromView(shown.origin.x))), edge(std::floor(FromView(shown.origin.y))),
       edge(std::ceil(FromView(shown.origin.x + shown.size.width))),
       edge(std::ceil(FromView(shown.origin.y + shown.size.height)))},
      FormRect());
}

vcl::TRect TFormView::ShownArea() const {
  // In the widget's pixels, as the tiles are.
  const vcl::TRect image = ToView(FormRect());
  if (FWholeSnapshots > 0) return image;
  // A tile more on each side: what a scroll of a few pixels brings into sight next.
  const vcl::TRect r = ToView(InSight());
  constexpr int margin = TTileCache::kTileSide;
  return Intersection({r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin},
                      image);
}

void TFormView::AppendSelection(GtkSnapshot* snapshot) const {
  AppendFrames(snapshot);
  AppendRubberBand(snapshot);
}

void TFormView::AppendFrames(GtkSnapshot* snapshot) const {
  // A frame around every selected control; the handles on the primary alone,
  // the one a resize drags and the others align to. The others have hollow
  // squares at their corners, which show on a ruler of any colour.
  const vcl::TControl* primary = Selected();
  const double half = kHandleSide / 2.0;
  for (const vcl::TControl* control : FSelection) {
    const vcl::TRect bounds = ToView(BoundsOf(*control));
    AppendFrame(snapshot, kSelectionColor, bounds, 1);
    if (control == primary) continue;
    const std::vector<THandle> handles = HandlesOf(bounds);
    for (const THandle& corner : std::span(handles).first(4)) {
      const double l = std::round(corner.X - half), t = std::round(corner.Y - half);
      const double side = kHandleSide;
      AppendFill(snapshot, kSelectionColor, l, t, side, side);
      AppendFill(snapshot, kHollowHandleFill, l + 1, t + 1, side - 2, side - 2);
    }
  }
  if (primary) {
    for (const THandle& handle : HandlesOf(ToView(BoundsOf(*primary)))) {
      // On whole pixels, so that its edges are sharp.
      AppendFill(snapshot, kSelectionColor, std::round(handle.X - half),
                 std::round(handle.Y - half), kHandleSide, kHandleSide);
    }
  }
}

void TFormView::AppendRubberBand(GtkSnapshot* snapshot) const {
  if (const std::optional<vcl::TRect> band = RubberBand()) {
    const vcl::TRect b = ToView(*band);
    AppendFill(snapshot, kRubberBandFill, static_cast<double>(b.Left), static_cast<double>(b.Top),
               static_cast<double>(b.Right - b.Left), static_cast<double>(b.Bottom - b.Top));
    AppendFrame(snapshot, kSelectionColor, b, 0);
  }
}

vcl::TRect TFormView::ToView(const vcl::TRect& r) const {
  // An edge falls where the backing image puts it: on the pixel whose centre it passes.
  auto at = [this](std::int64_t v) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(v) * FScale - 0.5));
  };
  return {at(r.Left), at(r.Top), at(r.Right), at(r.Bottom)};
}

std::uint8_t TFormView::HandleOfPrimaryAt(double x, double y) const {
  // The handles keep their size on the screen at any zoom.
  const vcl::TControl* primary = Selected();
  return primary ? HandleAt(ToView(BoundsOf(*primary)), x * FScale, y * FScale) : kNoEdge;
}

double ZoomScale(int percent) {
  // 33 and 67 per cent are a third and two thirds.
  if (percent == 33) return 1.0 / 3;
  if (percent == 67) return 2.0 / 3;
  if (std::find(std::begin(kZoomSteps), std::end(kZoomSteps), percent) == std::end(kZoomSteps)) {
    throw vcl::Exception("the zoom is one of 25, 33, 50, 67, 100, 150, 200, 300 or 400 %, not " +
                         std::to_string(percent) + " %");
  }
  return percent / 100.0;
}

int ZoomStep(int percent, int by) {
  const auto* at = std::find(std::begin(kZoomSteps), std::end(kZoomSteps), percent);
  if (at == std::end(kZoomSteps)) return 100;
  const auto index =
      std::clamp<std::ptrdiff_t>(at - std::begin(kZoomSteps) + by, 0, std::size(kZoomSteps) - 1);
  return kZoomSteps[index];
}

void TFormView::SetZoom(int percent) {
  const double scale = ZoomScale(percent);
  if (percent == FZoom) return;
  if (FDrag.Control() || FRubber) {
    throw vcl::Exception("the zoom changes once the pointer lets the form go");
  }
  Settle();
  // The form's point in the middle of what is in sight stays there.
  GtkWidget* port = gtk_widget_get_parent(FWidget);
  const bool scrolled = port && GTK_IS_SCROLLABLE(port);
  GtkAdjustment* h = scrolled ? gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(port)) : nullptr;
  GtkAdjustment* v = scrolled ? gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(port)) : nullptr;
  auto middle = [this](GtkAdjustment* a) {
    return (gtk_adjustment_get_value(a) + gtk_adjustment_get_page_size(a) / 2) / FScale;
  };
  if (FForm) {
    // Made before anything changes: a form too large at this zoom keeps the one it has.
    std::shared_ptr<vcl::cairo::TCairoSurface> backing = BackingFor(*FForm, scale);
    FBacking = std::move(backing);
    FTiles.Reset(FBacking);
    FBacking->Fill(vcl::ColorToRGB(FForm->Color()));
    FPlaces.clear();
    FSelfPainted.clear();
    FForm->SetSurface(FBacking);
    // Painted whole: no band of a form just shown is left for later.
    FUnpainted.clear();
    DropMovingPictures();
    Damage(FormRect());
  }
  if (h && v) FZoomAnchor = std::pair{middle(h), middle(v)};
  FZoom = percent;
  FScale = scale;
  gtk_widget_queue_resize(FWidget);
  QueueDraw();
}

void TFormView::Allocated() {
  // The scrolled window knows the new size now; the scroll follows once the
  // allocation is over.
  if (FZoomAnchor) {
    vkrulers::gtk::IdleOnce<&TFormView::FAnchorSource, &TFormView::KeepAnchor>(
        *this, G_PRIORITY_HIGH_IDLE);
  }
}

void TFormView::KeepAnchor() {
  const std::optional<std::pair<double, double>> anchor = FZoomAnchor;
  FZoomAnchor.reset();
  GtkWidget* port = gtk_widget_get_parent(FWidget);
  if (!anchor || !port || !GTK_IS_SCROLLABLE(port)) return;
  for (const auto& [adjustment, at] :
       {std::pair{gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(port)), anchor->first},
        std::pair{gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(port)), anchor->second}}) {
    if (adjustment) {
      gtk_adjustment_set_value(adjustment,
                               at * FScale - gtk_adjustment_get_page_size(adjustment) / 2);
    }
  }
}

void TFormView::Measure(GtkOrientation orientation, int* minimum, int* natural) const {
  if (!FBacking) return;
  const vcl::TRect image = ToView(FormRect());
  const std::int64_t side = orientation == GTK_ORIENTATION_HORIZONTAL ? image.Right : image.Bottom;
  // One pixel more than the form, for the selection's frame at its far edge.
  *minimum = *natural = static_cast<int>(side) + 1;
}

void TFormView::QueueDraw() {
  gtk_widget_queue_draw(FWidget);
}

// Sets or clears the class that the next press places. It does not call OnPlaced; the callers that
// use up or cancel the choice do that.
void TFormView::SetPendingClass(std::optional<vcl::TComponentClass> cls) {
  FPending = std::move(cls);
  gtk_widget_set_cursor_from_name(FWidget, FPending ? "crosshair" : nullptr);
}

vcl::TControl* TFormView::Place(const vcl::TComponentClass& cls, int x, int y,
                                std::optional<std::pair<int, int>> size) {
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
  if (size) {
    control->SetWidth(std::clamp(size->first, 1, 32767));
    control->SetHeight(std::clamp(size->second, 1, 32767));
  }
  Select(control);
  if (OnChange) OnChange("Place " + control->Name());
  return control;
}

bool TFormView::ChangeSelection(std::vector<vcl::TControl*> controls) {
  std::vector<vcl::TControl*> selection;
  selection.reserve(controls.size());
  std::set<const vcl::TControl*> seen;
  for (vcl::TControl* control : controls) {
    if (control && seen.insert(control).second) selection.push_back(control);
  }
  if (selection == FSelection) return false;
  // The lifted layer's frames are the selection's.
  Settle();
  FSelection = std::move(selection);
  QueueDraw();
  return true;
}

void TFormView::SetSelection(std::vector<vcl::TControl*> controls) {
  if (ChangeSelection(std::move(controls)) && OnSelect) OnSelect(FSelection);
}

void TFormView::Select(vcl::TControl* control) {
  SetSelection(control ? std::vector<vcl::TControl*>{control} : std::vector<vcl::TControl*>{});
}

bool TFormView::IsSelected(const vcl::TControl* control) const {
  return std::find(FSelection.begin(), FSelection.end(), control) != FSelection.end();
}

void TFormView::ToggleSelected(vcl::TControl* control) {
  if (!control) return;
  std::vector<vcl::TControl*> selection = FSelection;
  const auto at = std::find(selection.begin(), selection.end(), control);
  if (at != selection.end()) {
    selection.erase(at);
  } else {
    // Inserted in front, because the first control is the primary: the one just added gets the
    // handles.
    selection.insert(selection.begin(), control);
  }
  SetSelection(std::move(selection));
}

void TFormView::SelectAll() {
  if (!FForm) return;
  std::vector<vcl::TControl*> all;
  all.reserve(FForm->Controls().size() + 1);
  // The primary goes in first to keep its role; its second appearance, from the form's list, is
  // dropped by ChangeSelection.
  if (Selected()) all.push_back(Selected());
  all.insert(all.end(), FForm->Controls().begin(), FForm->Controls().end());
  SetSelection(std::move(all));
}

std::vector<vcl::TControl*> TFormView::ControlsMeeting(const vcl::TRect& area) const {
  std::vector<vcl::TControl*> meeting;
  if (!FForm) return meeting;
  for (vcl::TControl* control : FForm->Controls()) {
    if (Intersects(BoundsOf(*control), area)) meeting.push_back(control);
  }
  return meeting;
}

std::optional<vcl::TRect> TFormView::RubberBand() const {
  if (!FRubber) return std::nullopt;
  // The pixels from the press to the pointer, both included.
  const vcl::TPoint &a = FRubber->From, &b = FRubber->To;
  // The corners are sorted, so a drag may go in any direction. From (10, 10) to (4, 12) gives Left
  // 4, Top 10, Right 11, Bottom 13. Even a press that has not moved covers one pixel.
  return vcl::TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1,
                    std::max(a.Y, b.Y) + 1};
}

std::string TFormView::SelectionName() const {
  return FSelection.size() == 1 ? FSelection.front()->Name()
                                : std::to_string(FSelection.size()) + " rulers";
}

std::vector<vcl::TRect> TFormView::SelectionBounds() const {
  std::vector<vcl::TRect> bounds;
  bounds.reserve(FSelection.size());
  for (const vcl::TControl* control : FSelection) bounds.push_back(BoundsOf(*control));
  return bounds;
}

bool TFormView::PlaceSelection(const std::vector<vcl::TRect>& bounds) {
  if (bounds == SelectionBounds()) return false;
  bool changed = false;
  if (MoveLifted(bounds, [&] {
        for (std::size_t i = 0; i < FSelection.size(); ++i) {
          if (PlaceControl(*FSelection[i], bounds[i])) changed = true;
        }
      })) {
    return changed;
  }
  KeepMovingPictures();
  for (std::size_t i = 0; i < FSelection.size() && i < bounds.size(); ++i) {
    if (PlaceControl(*FSelection[i], bounds[i])) changed = true;
  }
  if (changed) QueueDraw();
  if (!changed) DropMovingPictures();
  return changed;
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
  // The form's own name too: a form file names the form and its components alike.
  std::set<std::string> names = taken;
  names.insert(form.Name());
  for (int i = 0; i < form.ComponentCount(); ++i) names.insert(form.Components(i)->Name());
  int number = 1;
  while (names.count(base + std::to_string(number))) ++number;
  return base + std::to_string(number);
}

TPlacementRules TFormView::Rules(bool snap) const {
  // A grid of 1 stands for no snapping, since every pixel is then a grid point.
  return {FForm ? FForm->Width() : 0, FForm ? FForm->Height() : 0, snap ? FGridSize : 1};
}

// The position is meant for the primary, and the rest of the selection moves by the same offset.
// With the primary at Left 30, asking for 50 offers every control an offset of 20, which
// GroupOffset may limit. The subtraction is in 64 bits, so that extreme arguments cannot overflow
// an int.
void TFormView::MoveSelected(int left, int top) {
  if (OnBeforeChange) OnBeforeChange();
  const vcl::TControl* primary = Selected();
  if (!primary) return;
  std::vector<vcl::TRect> bounds = SelectionBounds();
  const vcl::TPoint offset = GroupOffset(bounds, 0, std::int64_t{left} - primary->Left(),
                                         std::int64_t{top} - primary->Top(), Rules(false));
  for (vcl::TRect& b : bounds) b = Shifted(b, offset);
  if (PlaceSelection(bounds) && OnChange) OnChange("Move " + SelectionName());
}

// Resizes the primary alone, expressed as a drag of its right and bottom edges so that the rules
// of a mouse drag apply. A control 200 wide asked to be 250 is dragged by 50.
void TFormView::ResizeSelected(int width, int height) {
  if (OnBeforeChange) OnBeforeChange();
  vcl::TControl* primary = Selected();
  if (!primary) return;
  const vcl::TRect start = BoundsOf(*primary);
  const bool changed = PlaceControl(
      *primary,
      Dragged(start, kRightEdge | kBottomEdge, std::int64_t{width} - (start.Right - start.Left),
              std::int64_t{height} - (start.Bottom - start.Top), Rules(false)));
  QueueDraw();
  if (changed && OnChange) OnChange("Resize " + primary->Name());
}

void TFormView::NudgeSelected(int dx, int dy, bool resize) {
  if (OnBeforeChange) OnBeforeChange();
  if (FSelection.empty()) return;
  std::vector<vcl::TRect> bounds = SelectionBounds();
  if (resize) {
    // Unlike a move, a resize treats each control by itself, so one that meets a limit does not
    // hold back the others.
    for (vcl::TRect& b : bounds) b = Dragged(b, kRightEdge | kBottomEdge, dx, dy, Rules(false));
  } else {
    // The group keeps its shape: it goes as far as every control may.
    const vcl::TPoint offset = GroupOffset(bounds, 0, dx, dy, Rules(false));
    for (vcl::TRect& b : bounds) b = Shifted(b, offset);
  }
  if (PlaceSelection(bounds) && OnChange)
    OnChange((resize ? "Resize " : "Move ") + SelectionName());
}

// Returns whether the arrangement could be applied, not whether anything moved: a selection
// already in place gives true without an OnChange.
bool TFormView::ArrangeSelected(TArrangement kind) {
  if (OnBeforeChange) OnBeforeChange();
  if (!CanArrange(kind)) return false;
  std::vector<vcl::TRect> bounds = Arranged(kind, SelectionBounds(), 0);
  // Each control keeps its few pixels on the form, as a move would.
  for (vcl::TRect& b : bounds) b = Dragged(b, kAllEdges, 0, 0, Rules(false));
  if (PlaceSelection(bounds) && OnChange) OnChange(InfoOf(kind).Step);
  return true;
}

std::vector<vcl::TControl*> TFormView::Restacked(bool front) const {
  if (!FForm) return {};
  // The selected ones keep their order among themselves, above or below the rest.
  std::vector<vcl::TControl*> order, moved;
  for (vcl::TControl* control : FForm->Controls()) {
    (IsSelected(control) ? moved : order).push_back(control);
  }
  order.insert(front ? order.end() : order.begin(), moved.begin(), moved.end());
  return order;
}

bool TFormView::CanRestack(bool front) const {
  return FForm && !FSelection.empty() && Restacked(front) != FForm->Controls();
}

bool TFormView::CanBringOntoForm() const {
  if (!FForm) return false;
  return std::any_of(FSelection.begin(), FSelection.end(), [&](const vcl::TControl* c) {
    return !SeenOnForm(*c, FForm->Width(), FForm->Height());
  });
}

void TFormView::BringSelectedOntoForm() {
  if (OnBeforeChange) OnBeforeChange();
  if (!CanBringOntoForm()) return;
  std::vector<vcl::TRect> bounds = SelectionBounds();
  std::vector<std::string> moved;
  for (std::size_t i = 0; i < FSelection.size(); ++i) {
    const vcl::TControl& c = *FSelection[i];
    if (SeenOnForm(c, FForm->Width(), FForm->Height())) continue;
    moved.push_back(c.Name());
    // Its size kept (one pixel for none, so that it can be found), its
    // left and top edges on the form.
    const int width = std::max(c.Width(), 1), height = std::max(c.Height(), 1);
    const int left = std::clamp(c.Left(), 0, std::max(FForm->Width() - width, 0));
    const int top = std::clamp(c.Top(), 0, std::max(FForm->Height() - height, 0));
    bounds[i] = {left, top, ClampToInt32(std::int64_t{left} + width),
                 ClampToInt32(std::int64_t{top} + height)};
  }
  const std::string step = moved.size() == 1
                               ? "Bring " + moved.front() + " onto the Form"
                               : "Bring " + std::to_string(moved.size()) + " rulers onto the Form";
  if (PlaceSelection(bounds) && OnChange) OnChange(step);
}

void TFormView::SetGrid(int size, bool visible) {
  // Clamped before the comparison, so a request for 0 while the grid is 1 changes nothing and
  // paints nothing. The size is also the step of the arrow keys with Shift.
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
  // A dot at every grid point, half-way between the form's colour and black:
  // the pixel Cairo makes of such a dot, written at each point (a path of a
  // rectangle a dot took most of a large form's first paint).
  cairo_surface_t* image = FBacking->Handle();
  const cairo_format_t format = cairo_image_surface_get_format(image);
  if (!FGridDot || FGridDot->Color != color || FGridDot->Format != format) {
    FGridDot = TGridDot{color, format, GridDotPixel(format, color)};
  }
  const std::uint32_t dot = FGridDot->Pixel;
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  // One image pixel a dot at any zoom, where the grid point's form pixel begins.
  const int g = FGridSize;
  for (std::int64_t y = (std::int64_t{rect.Top} + g - 1) / g * g; y < rect.Bottom; y += g) {
    const std::int64_t iy = ToView({0, y, 0, y}).Top;
    if (iy < 0 || iy >= height) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(data + iy * stride);
    for (std::int64_t x = (std::int64_t{rect.Left} + g - 1) / g * g; x < rect.Right; x += g) {
      const std::int64_t ix = ToView({x, 0, x, 0}).Left;
      if (ix >= 0 && ix < width) row[ix] = dot;
    }
  }
  cairo_surface_mark_dirty(image);
}

void TFormView::DeleteSelected() {
  if (OnBeforeChange) OnBeforeChange();
  if (FSelection.empty()) return;
  // Both the list and the step's name are taken now: Select(nullptr) empties FSelection, and the
  // names are gone with the controls.
  const std::vector<vcl::TControl*> doomed = FSelection;
  const std::string step = "Delete " + SelectionName();
  // Nothing may hold them once they are gone.
  FDrag.Cancel();
  FRubber.reset();
  Select(nullptr);
  for (vcl::TControl* control : doomed) {
    const auto place = FPlaces.find(control);
    if (place != FPlaces.end()) Damage(place->second);
    Damage(BoundsOf(*control));
    // Both maps are keyed by address, and a control created later could get the same one, so the
    // entries must go with the control.
    FPlaces.erase(control);
    FSelfPainted.erase(control);
    delete control;
  }
  if (OnChange) OnChange(step);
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

void TFormView::DragBegin(double x, double y, bool noSnap, bool toggle) {
  gtk_widget_grab_focus(FWidget);
  FDrag.Cancel();
  FRubber.reset();
  if (!FForm) return;
  if (FPending) {
    // Placed when the button goes up: at the press for a click, filling the
    // rectangle drawn out for a drag.
    const vcl::TPoint at{vcl::Trunc(x), vcl::Trunc(y)};
    FRubber = TRubberBand{at, at, FSelection, FSelection, true, !noSnap};
    return;
  }
  vcl::TControl* primary = Selected();
  const std::uint8_t edges = primary && !toggle ? HandleOfPrimaryAt(x, y) : kNoEdge;
  if (edges != kNoEdge) {
    if (OnBeforeChange) OnBeforeChange();
    FDrag.Begin({primary}, edges);
    return;
  }
  vcl::TControl* hit = ControlAt(x, y);
  if (!hit) {
    // The empty form: a plain press selects the form, and a drag from there
    // is a rubber band that selects what it meets (with Shift or Ctrl, adds it).
    if (!toggle) Select(nullptr);
    const vcl::TPoint at{vcl::Trunc(x), vcl::Trunc(y)};
    FRubber = TRubberBand{at, at, FSelection, FSelection};
    return;
  }
  if (toggle) {
    ToggleSelected(hit);
    if (!IsSelected(hit)) return;
  } else if (IsSelected(hit)) {
    // Pressed on the selection: it stays, with this one the primary, and moves as one.
    std::vector<vcl::TControl*> selection{hit};
    selection.insert(selection.end(), FSelection.begin(), FSelection.end());
    SetSelection(std::move(selection));
  } else {
    Select(hit);
  }
  if (OnBeforeChange) OnBeforeChange();
  FDrag.Begin(FSelection, kAllEdges);
}

vcl::TControl* TFormView::PlacePending(int x, int y, bool snap, std::optional<vcl::TPoint> to) {
  if (!FPending) return nullptr;
  const vcl::TComponentClass cls = *FPending;
  // The palette's choice is used up before the ruler is placed, so that what
  // placing it says is the last word.
  SetPendingClass(std::nullopt);
  if (OnPlaced) OnPlaced();
  const int grid = Rules(snap).Grid;
  try {
    if (to) {
      // The rectangle between the two corners, its edges on the grid.
      const int tx = ClampToInt32(to->X), ty = ClampToInt32(to->Y);
      const int left = Snap(std::min(x, tx), grid), top = Snap(std::min(y, ty), grid);
      const int right = Snap(std::max(x, tx), grid), bottom = Snap(std::max(y, ty), grid);
      return Place(cls, left, top, std::pair{std::max(right - left, 1), std::max(bottom - top, 1)});
    }
    return Place(cls, Snap(x, grid), Snap(y, grid));
  } catch (const std::exception& e) {
    if (OnError) OnError(std::string("cannot place a ") + std::string(cls.Name) + ": " + e.what());
  }
  return nullptr;
}

void TFormView::DragUpdate(double dx, double dy, bool noSnap) {
  if (FRubber) {
    FRubber->To = {vcl::Trunc(static_cast<double>(FRubber->From.X) + dx),
                   vcl::Trunc(static_cast<double>(FRubber->From.Y) + dy)};
    if (FRubber->Places) {
      QueueDraw();
      return;
    }
    std::vector<vcl::TControl*> selection = FRubber->Base;
    // A press that has not moved selects nothing more.
    if (FRubber->To != FRubber->From) {
      const std::vector<vcl::TControl*> meeting = ControlsMeeting(*RubberBand());
      selection.insert(selection.end(), meeting.begin(), meeting.end());
    }
    ChangeSelection(std::move(selection));
    QueueDraw();
    return;
  }
  if (!FDrag.Control()) return;
  const std::vector<vcl::TRect> moved = FDrag.Moved(dx, dy, Rules(!noSnap));
  if (moved.empty() || moved != SelectionBounds()) {
    if (moved.empty() || FDrag.Controls() != FSelection ||
        !MoveLifted(moved, [&] { FDrag.Place(moved); })) {
      KeepMovingPictures();
      FDrag.Update(dx, dy, Rules(!noSnap));
    }
  }
  QueueDraw();
  if (OnDragged) OnDragged();
}

void TFormView::DragEnd() {
  if (FRubber && FRubber->Places) {
    const TRubberBand band = *FRubber;
    FRubber.reset();
    QueueDraw();
    // A press that hardly moved is a click: the class's own size there.
    const bool drawn = std::abs(band.To.X - band.From.X) >= kKeepOnForm ||
                       std::abs(band.To.Y - band.From.Y) >= kKeepOnForm;
    PlacePending(band.From.X, band.From.Y, band.Snaps,
                 drawn ? std::optional<vcl::TPoint>(band.To) : std::nullopt);
    return;
  }
  if (FRubber) {
    const bool changed = FSelection != FRubber->Told;
    FRubber.reset();
    QueueDraw();
    if (changed && OnSelect) OnSelect(FSelection);
    return;
  }
  const bool moves = FDrag.Moves();
  if (!FDrag.End() || !OnChange) return;
  OnChange(moves ? "Move " + SelectionName() : "Resize " + Selected()->Name());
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

void TFormView::PointerAt(double x, double y) {
  SetMarker(vcl::TPoint{vcl::Trunc(x), vcl::Trunc(y)});
  // Set anew only when it changes: GTK looks the cursor up by name.
  const char* cursor = CursorAt(x, y);
  if (g_strcmp0(cursor, FCursor) != 0) {
    FCursor = cursor;
    gtk_widget_set_cursor_from_name(FWidget, cursor);
  }
}

const char* TFormView::CursorAt(double x, double y) const {
  if (!FForm) return nullptr;
  if (FPending) return "crosshair";
  if (Selected()) {
    switch (HandleOfPrimaryAt(x, y)) {
      case kLeftEdge | kTopEdge:
        return "nw-resize";
      case kRightEdge | kBottomEdge:
        return "se-resize";
      case kRightEdge | kTopEdge:
        return "ne-resize";
      case kLeftEdge | kBottomEdge:
        return "sw-resize";
      case kLeftEdge:
        return "w-resize";
      case kRightEdge:
        return "e-resize";
      case kTopEdge:
        return "n-resize";
      case kBottomEdge:
        return "s-resize";
      default:
        break;
    }
  }
  const vcl::TControl* hit = ControlAt(x, y);
  return hit && IsSelected(hit) ? "move" : nullptr;
}

void TFormView::ContextPress(double x, double y) {
  gtk_widget_grab_focus(FWidget);
  vcl::TControl* control = ControlAt(x, y);
  if (!control || !IsSelected(control)) Select(control);
  if (OnContextMenu) OnContextMenu(x * FScale, y * FScale);
}

bool TFormView::KeyPressed(guint keyval, GdkModifierType state) {
  // The menu key and Shift+F10 open the context menu at the primary selected
  // ruler, or at the form's corner.
  if (keyval == GDK_KEY_Menu || (keyval == GDK_KEY_F10 && (state & GDK_SHIFT_MASK))) {
    const vcl::TControl* primary = Selected();
    const vcl::TRect b = primary ? BoundsOf(*primary) : vcl::TRect{0, 0, 16, 16};
    if (OnContextMenu) {
      OnContextMenu((static_cast<double>(b.Left) + b.Right) / 2 * FScale,
                    (static_cast<double>(b.Top) + b.Bottom) / 2 * FScale);
    }
    return true;
  }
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
    if (FSelection.empty()) return true;
    const int step = (state & GDK_SHIFT_MASK) ? FGridSize : 1;
    NudgeSelected(dx * step, dy * step, (state & GDK_CONTROL_MASK) != 0);
    return true;
  }
  if (keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete) {
    if (FSelection.empty()) return false;
    DeleteSelected();
    return true;
  }
  if (keyval == GDK_KEY_Escape && FPending) {
    SetPendingClass(std::nullopt);
    if (OnPlaced) OnPlaced();
    return true;
  }
  if (keyval == GDK_KEY_Escape && !FDrag.Control() && (FRubber || !FSelection.empty())) {
    // Escape selects the form, as a click on it does, and ends a rubber band.
    FRubber.reset();
    Select(nullptr);
    QueueDraw();
    return true;
  }
  return false;
}

}  // namespace vkdesign
