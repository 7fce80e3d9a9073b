// What a ruler widget keeps besides the QWidget: the form its ruler lives on,
// the image the ruler's passes draw on, the marker, the tracked widgets, and
// the properties' values as last notified.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QMetaProperty>
#include <QPointer>
#include <QScrollBar>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vcl/Properties.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoSurface.h"
#include "vkrulers-qt/VkRuler.h"
#include "vkrulers/CanvasGuides.h"
#include "vkrulers/CanvasScale.h"
#include "vkrulers/DocumentUnits.h"
#include "vkrulers/RulerRef.h"

namespace vkrulers::qt::detail {

// What a Qt property of a ruler widget stands for.
enum class TEntryKind : std::uint8_t {
  Table,      // an entry of the ruler's table
  Font,       // Font.Name and Font.Size
  FontColor,  // Font.Color
  Thickness,  // Height of a horizontal ruler, Width of a vertical one: the size across
};

struct TEntry {
  TEntryKind Kind = TEntryKind::Table;
  const vcl::TPropInfo* Prop = nullptr;
  QMetaProperty Property;
};

// The ruler's table entries that the widget publishes, each with its Qt property.
std::vector<TEntry> MakeEntries(std::span<const vcl::TPropInfo> table, const QMetaObject& meta,
                                bool horizontal);

class TRulerHost {
 public:
  TRulerHost(VkRuler& widget, bool horizontal);
  ~TRulerHost();
  TRulerHost(const TRulerHost&) = delete;
  TRulerHost& operator=(const TRulerHost&) = delete;

  VkRuler& Widget;
  const bool Horizontal;
  vcl::TForm Form;
  vcl::TGraphicControl* Ruler = nullptr;  // owned by Form
  int Thickness = 33;
  int NaturalLength = 200;
  // The screen the widget is on, the form's paint context.
  vcl::TScreen Screen;

  std::shared_ptr<vcl::cairo::TCairoSurface> Surface;
  QImage Image;  // the surface's pixels, shared, not copied
  int SurfaceWidth = 0, SurfaceHeight = 0, SurfaceScale = 0;

  bool NeedsPass = false;
  // Until the first resize the form paints nothing: the properties a .ui
  // file or the code sets before are drawn in the one pass of the first size.
  bool Unshown = true;
  bool SyncQueued = false;
  bool FlushQueued = false;
  int Changing = 0;  // inside a change this widget makes: it notifies afterwards itself
  bool Printing = false;
  std::uint64_t Passes = 0;

  double Position = 0;
  bool ShowMarker = false;
  std::vector<QPointer<QWidget>> Tracked;

  std::vector<TEntry> Entries;
  std::vector<QVariant> Known;
  // The entries whose table property the ruler told changed since the last
  // notification.
  std::vector<bool> Touched;
  bool AnyTouched = false;

  // The canvas look (the default) or the rulers' own, and the ties to a
  // scrolled canvas.
  bool Classic = false;
  vkrulers::TDocumentUnit Unit = vkrulers::duPixels;
  double Resolution = 96;
  double Zoom = 1;
  QPointer<QScrollBar> Bar;
  QPointer<QAbstractScrollArea> Area;
  double ContentOrigin = 0;
  std::vector<QMetaObject::Connection> BarConnections;
  std::optional<std::pair<double, double>> Highlight;
  vkrulers::TCanvasGuides Guides;
  vkrulers::TGuideDrag Drag{Guides};
  QImage CanvasImage;  // the canvas look's picture, at the image's scale
  double ShownLower = 0, ShownUpper = 0;

  const char* TypeName() const;
  vkrulers::TRulerRef Ref() const;
  const TEntry* EntryOf(std::string_view tableName) const;

  void Pass();
  // The pass a setter that only invalidates asked for (none before the first size).
  void RunPendingPass() {
    if (NeedsPass && !Unshown) Pass();
  }
  void QueueFlush();
  void QueueSync();
  void Touch(std::string_view tableName);
  // Notifies every touched property whose value differs from the one last notified.
  void SyncNotify();
  // Ends the update scope the form was made in.
  void EndUnshown();
  void Resize(int width, int height, int scale);
  void UpdateScreen();
  // Assigns a value through the table (or the font), with the pass it asks
  // for and the notifications.
  void Assign(const TEntry& entry, const vcl::TPropValue& value);
  void AssignFont(const vcl::TFont& font);
  void Warn(std::string_view property, const QString& why) const;
  // The marker's column, in widget pixels, or none when it is not shown.
  std::optional<QRect> MarkerRect() const;
  void UpdateMarker(const std::optional<QRect>& before);
  // The highlighted range's band, in widget pixels, or none.
  std::optional<QRectF> HighlightBand() const;
  void PointerAt(QWidget* watched, QPointF at);

  // The range properties' names of the ruler's axis.
  std::string_view MinName() const { return Horizontal ? "XMin" : "YMin"; }
  std::string_view MaxName() const { return Horizontal ? "XMax" : "YMax"; }
  int Length() const { return Horizontal ? Widget.width() : Widget.height(); }
  // The mapping of a bound ruler, from its bar; none when it is not bound or
  // the document's unit and resolution give no scale.
  std::optional<vkrulers::TCanvasView> BoundView() const;
  // The mapping of the canvas look: the bound one, or the range properties'.
  std::optional<vkrulers::TCanvasView> CanvasView() const;
  // Assigns the range properties with a single pass between them and after.
  void AssignRange(double lower, double upper);
  // Brings the picture up to date with the view: a bound ruler takes its
  // range from its bar; one pass (or none when nothing changed).
  void Refresh();
  // Draws the canvas look's picture.
  void DrawCanvas();
  void NoteRange();
  // The ruler printed on `printer` (null: the form's) at the size it has on
  // this screen, its failure as the reason in `error`.
  bool Print(vcl::TPrinter* printer, double xOffset, double yOffset, QString* error);
};

// Plain RGB of a colour of the platform (system colours resolved).
QColor ToQColor(std::int64_t color);

}  // namespace vkrulers::qt::detail
