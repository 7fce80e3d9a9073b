// The form view: the form's surface on the screen. The form paints into a
// backing Cairo image of its size, which the view shows through a tile cache;
// after a move or a resize the view erases and repaints only the area that
// changed. It also places new rulers, selects, moves, resizes and deletes
// them, and draws the position marker over the rulers.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Arrange.h"
#include "FormDrag.h"
#include "TileCache.h"
#include "vcl/ClassRegistry.h"
#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoSurface.h"

namespace vkdesign {

// What the view has done since the counters were last reset: a measure of
// how cheap repainting is.
struct TRepaintStats {
  std::size_t TilesUploaded = 0;  // tiles whose texture was rebuilt from the backing image
  std::size_t ControlPaints = 0;  // paint passes of controls that drew on the backing image
  std::size_t Flushes = 0;        // deferred repaints of invalidated areas
};

// A name for a new component of `className` on `form`: the class's name
// without its T and the first number that neither the form, a component of
// the form nor `taken` has ("HRuler1").
std::string FreshName(const vcl::TForm& form, std::string_view className,
                      const std::set<std::string>& taken = {});

// The zoom steps of the form view, in per cent.
inline constexpr int kZoomSteps[] = {25, 33, 50, 67, 100, 150, 200, 300, 400};
// Screen pixels per form pixel at `percent` (33 and 67: a third and two
// thirds); raises vcl::Exception for a zoom that is not one of the steps.
double ZoomScale(int percent);
// The step `by` steps above (below, when negative) `percent`, kept within
// the steps; 100 for a zoom that is not one.
int ZoomStep(int percent, int by);

class TFormView {
 public:
  TFormView();
  ~TFormView();
  TFormView(const TFormView&) = delete;
  TFormView& operator=(const TFormView&) = delete;

  GtkWidget* Widget() const { return FWidget; }

  // Shows `form` (not owned; null for none) on a new backing image, painting
  // every control. Raises vcl::Exception, showing the previous form still,
  // when the form is too large for a backing image.
  void SetForm(vcl::TForm* form);
  vcl::TForm* Form() const { return FForm; }
  // The form's own properties changed (its size, its colour): the backing
  // image is made again at the form's size when that changed, keeping the
  // selection, and everything is painted again before the next frame.
  // Raises vcl::Exception, the old image kept, when the form is too large
  // for a backing image.
  void FormChanged();

  // The zoom: each form pixel is ZoomScale(percent) screen pixels, every
  // control painted by its own pass on a backing image of that device scale
  // (its ticks and text drawn at the screen's pixels, not a picture scaled),
  // while places, sizes and drags stay in the form's pixels. A view's
  // setting: no step, and the form is not changed. Raises vcl::Exception for
  // a zoom that is not a step, or a form too large for an image at it (the
  // zoom stays as it was).
  // The point of the form in the middle of what the scrolled window shows
  // stays there (from the allocation on). Refused while the pointer drags.
  void SetZoom(int percent);
  int Zoom() const { return FZoom; }

  // The class that the next click on the form places, or none.
  void SetPendingClass(std::optional<vcl::TComponentClass> cls);
  const std::optional<vcl::TComponentClass>& PendingClass() const { return FPending; }
  // Creates a control of `cls` with the form as owner, its top-left corner at
  // (x, y), names it and selects it. Raises what the class's constructor raises.
  // With `size`, that is its width and height (within 1 to 32767), set in the same step.
  vcl::TControl* Place(const vcl::TComponentClass& cls, int x, int y,
                       std::optional<std::pair<int, int>> size = std::nullopt);
  // As a click at (x, y) with a class chosen on the palette: places it there
  // (on the grid when `snap`), and the palette's choice is used up. Returns
  // the new control, or null when it could not be placed (OnError says why).
  // With `to`, as a drag from (x, y) to it: the control fills the rectangle
  // (its edges on the grid when `snap`).
  vcl::TControl* PlacePending(int x, int y, bool snap,
                              std::optional<vcl::TPoint> to = std::nullopt);
  // The pointer's shape over (x, y): resizing on the primary's handles,
  // moving over a selected ruler, a crosshair while a class is chosen.
  const char* CursorAt(double x, double y) const;
  // The pointer moved to (x, y): the marker and the pointer's shape follow.
  void PointerAt(double x, double y);

  // The selection: the selected controls, the primary first (the one last
  // clicked: the handles are on it, and arranging aligns to it); empty when
  // the form itself is selected.
  vcl::TControl* Selected() const { return FSelection.empty() ? nullptr : FSelection.front(); }
  const std::vector<vcl::TControl*>& Selection() const { return FSelection; }
  // Selects `controls`, the first the primary (nulls and repeats are dropped).
  void SetSelection(std::vector<vcl::TControl*> controls);
  // Selects `control` alone, or the form when it is null.
  void Select(vcl::TControl* control);
  bool IsSelected(const vcl::TControl* control) const;
  // As a Shift- or Ctrl-click on `control`: takes it out of the selection,
  // or adds it to it as the primary.
  void ToggleSelected(vcl::TControl* control);
  // Every control on the form, in the form's order but the primary first.
  void SelectAll();
  // The controls of the form that meet `area`, in the form's order.
  std::vector<vcl::TControl*> ControlsMeeting(const vcl::TRect& area) const;
  // The control called `name` on the form, or null.
  vcl::TControl* FindControl(std::string_view name) const;
  // Moves the selection as dragging does, without the grid, so that the
  // primary's top-left corner is at (left, top) or as near as it can be with
  // at least a few pixels of each control on the form.
  void MoveSelected(int left, int top);
  // Resizes the primary as dragging its bottom-right handle does.
  void ResizeSelected(int width, int height);
  // Moves the selection by (dx, dy), or resizes each selected control by
  // (dx, dy) at its right and bottom edges, as the arrow keys do.
  void NudgeSelected(int dx, int dy, bool resize);
  // Arranges the selection as `kind` says, relative to the primary, as one
  // step; false, changing nothing, when fewer are selected than it needs.
  bool ArrangeSelected(TArrangement kind);
  // Whether a selected control cannot be seen or reached on the form (a form
  // file may place one anywhere); bringing them onto it moves each such one
  // as little as puts it wholly on the form (as much of it as fits), one step.
  bool CanBringOntoForm() const;
  // The form's controls in the order they would have with the selected ones
  // brought to the front (drawn last, over the others) or sent to the back;
  // and whether that is another order.
  std::vector<vcl::TControl*> Restacked(bool front) const;
  bool CanRestack(bool front) const;
  void BringSelectedOntoForm();
  bool CanArrange(TArrangement kind) const { return FSelection.size() >= InfoOf(kind).Needs; }
  // The selection in a step's name: "HRuler1", or "3 rulers" for several.
  std::string SelectionName() const;

  // The grid: its size in pixels (snapping while placing, moving and
  // resizing; Shift+arrows move by it) and whether it is drawn.
  void SetGrid(int size, bool visible);
  int GridSize() const { return FGridSize; }
  bool GridVisible() const { return FGridVisible; }
  // Destroys the selected controls.
  void DeleteSelected();

  // What the pointer's drag does: a press at (x, y), the pointer (dx, dy)
  // from there, the release; `noSnap` as Alt held, `toggle` as Shift or Ctrl
  // held (the press adds a control to the selection or takes it away, and a
  // rubber band adds what it meets).
  void DragBegin(double x, double y, bool noSnap, bool toggle = false);
  void DragUpdate(double dx, double dy, bool noSnap);
  void DragEnd();

  // The rubber band being dragged on the empty form, or none.
  std::optional<vcl::TRect> RubberBand() const;

  // The pointer's place on the form for the marker, or none.
  void SetMarker(std::optional<vcl::TPoint> where);
  std::optional<vcl::TPoint> Marker() const { return FMarker; }

  // Paints every control again (after the screen's resolution changed).
  void RepaintAll();
  // Paints what is waiting to be repainted now rather than before the next frame.
  void Flush();
  // As Flush, and what of a form just shown is not painted yet (out of sight).
  void PaintAll();

  // While one lives, paint passes (printing, exporting) are not the screen's.
  class TForeignPass {
   public:
    explicit TForeignPass(TFormView& view) : FView(view) { ++FView.FForeignPasses; }
    ~TForeignPass() { --FView.FForeignPasses; }
    TForeignPass(const TForeignPass&) = delete;
    TForeignPass& operator=(const TForeignPass&) = delete;

   private:
    TFormView& FView;
  };

  // The view's picture of the whole form, not only of the part in sight, as
  // the widget draws it.
  GskRenderNode* WholePicture();
  // The part of the form that its scrolled window shows now.
  vcl::TRect InSight() const;

  TRepaintStats Stats() const;
  void ResetStats();

  // The selection changed (the controls, the primary first; none: the form).
  std::function<void(const std::vector<vcl::TControl*>&)> OnSelect;
  // The user is about to change the form (the change before is complete).
  std::function<void()> OnBeforeChange;
  // The user changed the form: placed, moved, resized, arranged or deleted
  // controls. The text names the step ("Move HRuler1").
  std::function<void(const std::string&)> OnChange;
  // A control was placed, which uses up the pending class.
  std::function<void()> OnPlaced;
  // A drag moved or resized the selection, which is not yet a step: the
  // controls stand where the pointer has them.
  std::function<void()> OnDragged;
  // A paint pass failed; the text says which control and why.
  std::function<void(const std::string&)> OnError;
  // The context menu is asked for at (x, y) on the form (a right-click, the
  // menu key), what it is on selected.
  std::function<void(double x, double y)> OnContextMenu;
  // A palette button's class of `name` was dropped at (x, y); true when placed.
  std::function<bool(std::string_view name, double x, double y)> OnDropClass;
  // As a right-click at (x, y).
  void ContextPress(double x, double y);

  // For the widget class.
  void Snapshot(GtkSnapshot* snapshot);
  void Measure(GtkOrientation orientation, int* minimum, int* natural) const;
  void Allocated();

 private:
  vcl::TRect FormRect() const;
  // The part of the widget to draw (in its pixels): what is in sight, with a margin.
  vcl::TRect ShownArea() const;
  // A place of the widget in form pixels, and a rectangle of the form on the widget.
  double FromView(double v) const { return v / FScale; }
  vcl::TRect ToView(const vcl::TRect& r) const;
  // The handle of the primary under the form point (x, y), at its size on the screen.
  std::uint8_t HandleOfPrimaryAt(double x, double y) const;
  void ControlPainted(vcl::TControl& control);
  void ControlInvalidated(vcl::TControl& control);
  void Damage(const vcl::TRect& rect);
  void ScheduleFlush();
  void PaintControl(vcl::TGraphicControl& control);
  // Before the selection moves: keeps the picture of each selected control
  // that the backing image holds as it alone painted it (wholly on the form,
  // met by no other control), which the repaint after the move puts at its
  // new place rather than painting it again: a move changes no picture.
  void KeepMovingPictures();
  // Whether the backing image holds `control` painted by itself at `bounds`,
  // its place now, wholly within `form`.
  bool PaintedWhollyAt(const vcl::TControl& control, const vcl::TRect& bounds,
                       const vcl::TRect& form) const;
  void DropMovingPictures();
  // Puts the kept picture of `control` at its place; false when it has none
  // of its size.
  bool PlaceKeptPicture(const vcl::TControl& control, const vcl::TRect& bounds);
  // A selection that moves is lifted off the backing image: its rulers'
  // pictures and its frames become a layer of their own over the form's
  // tiles, drawn once and shown where the selection is, while the image
  // under it is the form without them. A move then changes neither the
  // image nor a tile, and GTK redraws the moved layer from the same nodes.
  // It lasts while the selection only moves, each ruler alone where it
  // is (no other control meets it), wholly on the form, at 100 %; anything
  // else settles it first: the pictures are put on the image at their
  // places, as the repaint after a move would.
  struct TLifted;
  // Whether moving the selection to `bounds` (the same place of each, in
  // the selection's order) is shown by the lifted layer, lifting it first.
  bool CarriesLifted(const std::vector<vcl::TRect>& bounds);
  bool Lift();
  void Settle();
  // Gives the selection `bounds`, carried by the lifted layer; whether any changed.
  bool MoveLifted(const std::vector<vcl::TRect>& bounds, const std::function<void()>& place);
  void Detach();
  void QueueDraw();
  vcl::TControl* ControlAt(double x, double y) const;

  TPlacementRules Rules(bool snap) const;
  // Changes the selection without a word; returns whether it changed.
  bool ChangeSelection(std::vector<vcl::TControl*> controls);
  std::vector<vcl::TRect> SelectionBounds() const;
  // Gives each selected control the bounds of the same place in `bounds`;
  // returns whether any changed.
  bool PlaceSelection(const std::vector<vcl::TRect>& bounds);
  void AppendSelection(GtkSnapshot* snapshot) const;
  // The frames of the selected controls and the handles, without the rubber band.
  void AppendFrames(GtkSnapshot* snapshot) const;
  void AppendRubberBand(GtkSnapshot* snapshot) const;
  void PaintBackground(const vcl::TRect& rect);
  bool KeyPressed(guint keyval, GdkModifierType state);

  GtkWidget* FWidget = nullptr;
  vcl::TForm* FForm = nullptr;
  std::shared_ptr<vcl::cairo::TCairoSurface> FBacking;
  TTileCache FTiles;

  // The place each control had when it last painted, to erase it after a move.
  std::map<const vcl::TControl*, vcl::TRect> FPlaces;
  // Areas to erase and paint again, and the controls that painted themselves
  // (those above them are painted again), before the next frame.
  std::vector<vcl::TRect> FDamage;
  std::map<const vcl::TControl*, vcl::TRect> FSelfPainted;
  std::map<const vcl::TControl*, cairo_surface_t*> FMoving;  // owned
  std::unique_ptr<TLifted> FLifted;
  // While above 0, the lifted controls' invalidations are their moves, which the layer shows.
  int FLiftedMoves = 0;
  // The bands (squares) of a form just shown that are not painted yet, and
  // the idle that paints the next.
  static constexpr std::int64_t kBandSide = 256;
  std::vector<vcl::TRect> FUnpainted;
  guint FBandSource = 0;
  void PaintBandsMeeting(const vcl::TRect& area);
  void PaintNextBand();
  // The pixel of a grid dot on the form's colour, as last worked out.
  struct TGridDot {
    vcl::TColor Color;
    cairo_format_t Format;
    std::uint32_t Pixel;
  };
  std::optional<TGridDot> FGridDot;
  guint FFlushSource = 0;
  int FPaintDepth = 0;
  int FRepainting = 0;
  int FForeignPasses = 0;
  int FWholeSnapshots = 0;

  std::optional<vcl::TComponentClass> FPending;
  std::vector<vcl::TControl*> FSelection;
  // A rubber band: where it started and where the pointer is, the selection
  // it adds to, and the selection last told (OnSelect comes at its end).
  struct TRubberBand {
    vcl::TPoint From, To;
    std::vector<vcl::TControl*> Base;
    std::vector<vcl::TControl*> Told;
    // Drawn out for the class chosen on the palette, not to select; snapping as pressed.
    bool Places = false;
    bool Snaps = false;
  };
  std::optional<TRubberBand> FRubber;
  const char* FCursor = nullptr;  // the pointer's shape over the form, by name
  std::optional<vcl::TPoint> FMarker;

  TDrag FDrag;
  int FGridSize = 8;
  int FZoom = 100;
  double FScale = 1;
  // The form's point to bring back to the middle of the view after a zoom.
  std::optional<std::pair<double, double>> FZoomAnchor;
  guint FAnchorSource = 0;
  void KeepAnchor();
  bool FGridVisible = true;

  TRepaintStats FStats;
};

}  // namespace vkdesign
