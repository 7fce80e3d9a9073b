// The canvas scale of a ruler widget drawn with Cairo and Pango in the
// widget's GTK style: its colour, its font (a size smaller, as a ruler's
// labels are), the accent colour for the marker and the highlighted range.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vkrulers/CanvasScale.h"

namespace vkrulers::gtk::detail {

struct TCanvasStyle {
  std::optional<GdkRGBA> Background;  // none: the CSS background of the widget
  GdkRGBA Base{1, 1, 1, 1};           // the theme's background, under the CSS one
  GdkRGBA Ticks{0, 0, 0, 1};
  GdkRGBA Labels{0, 0, 0, 1};
  GdkRGBA Accent{0.21f, 0.52f, 0.89f, 1};
  std::string Font;  // a Pango font description's text
  // The serial of the widget's Pango context: its resolution, font options
  // and language as they were.
  guint TextSerial = 0;
};
bool operator==(const TCanvasStyle& a, const TCanvasStyle& b);

// What the application set instead of the style's values.
struct TCanvasOverrides {
  std::optional<GdkRGBA> Background, Ticks, Labels;
  std::optional<std::string> Font;  // family and size in points
  // Ticks and labels in black or white, whichever reads on the background set.
  bool AutoColor = true;
};
bool operator==(const TCanvasOverrides& a, const TCanvasOverrides& b);

TCanvasStyle CanvasStyleOf(GtkWidget* widget, const TCanvasOverrides& overrides);

// The height of a label line in widget pixels.
double CanvasLabelHeight(GtkWidget* widget, const TCanvasStyle& style);

// Draws the canvas scale of one widget, keeping between its passes what
// does not change from one to the next: the style, the labels' font and
// height, each label text's width and glyphs, and the background at the
// ruler's size. What it keeps is made again when the style or the size changes.
class TCanvasPainter {
 public:
  TCanvasPainter();
  ~TCanvasPainter();
  TCanvasPainter(const TCanvasPainter&) = delete;
  TCanvasPainter& operator=(const TCanvasPainter&) = delete;

  // Draws with `style` from now on, in the font and on the Pango context the
  // widget has now.
  void SetStyle(GtkWidget* widget, const TCanvasStyle& style);
  const TCanvasStyle& Style() const { return FStyle; }

  // Draws the scale of `view` on `cr` over a ruler `length` × `breadth`
  // widget pixels (length along the axis) at `scale` device pixels per widget
  // pixel: the background, a line along the edge that faces the canvas, the
  // ticks standing on that edge and the labels at the other (a vertical
  // ruler's turned to read downwards).
  // `last`, when not null, is the image of the last pass, which a scroll by
  // whole pixels shifts: only the pixels it brings into sight are drawn.
  void Paint(cairo_t* cr, GtkWidget* widget, bool horizontal, double length, double breadth,
             int scale, const TCanvasView& view, cairo_surface_t* last = nullptr);
  // The image of the last pass is gone, or was drawn on by others.
  void ForgetLastPicture() { FLast.Image = nullptr; }

  // Whether the widget's CSS background, drawn again, differs from the one
  // the last pass drew on: a change of the background alone (an image, a
  // gradient) that the style's colours do not show. The new one is kept.
  bool BackgroundChanged(GtkWidget* widget);

 private:
  struct TText;
  const TText& Text(std::string_view text);
  void DropBackground();
  // Puts the kept background on the target of `cr`, which it covers.
  void CopyBackground(cairo_t* cr) const;
  cairo_surface_t* MakeBackground(GtkWidget* widget, int width, int height, int scale) const;

  // Whether the picture of `view`, laid out as `layout`, is the last one
  // moved by `shift` pixels where both show it.
  bool ShiftsLast(const TCanvasView& view, const TCanvasLayout& layout, double shift);

  TCanvasStyle FStyle;
  // The last pass: its image (not owned), what it showed and how.
  struct TLastPass {
    cairo_surface_t* Image = nullptr;
    bool Horizontal = true;
    double Length = 0, Breadth = 0;
    int Scale = 0;
    TCanvasView View;
    TCanvasLayout Layout;
  } FLast;
  // Whether the background is the same all along a horizontal (0) or
  // vertical (1) ruler, so that a picture shifted along it keeps its background.
  bool FBackgroundEven[2] = {false, false};
  double FLabelHeight = 0;
  PangoLayout* FLayout = nullptr;  // in the style's font, for measuring new texts
  // Looked up by a view of the text, without a copy.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::unique_ptr<TText>, TTextHash, std::equal_to<>> FTexts;
  cairo_surface_t* FBackground = nullptr;
  int FBackgroundWidth = 0, FBackgroundHeight = 0, FBackgroundScale = 0;
};

// The distance from the edge opposite the ticks to the labels' top.
inline constexpr double kCanvasLabelInset = 2;

}  // namespace vkrulers::gtk::detail
