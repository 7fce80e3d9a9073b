// The canvas scale of a ruler widget drawn with Cairo and Pango in the
// widget's GTK style: its colour, its font (a size smaller, as a ruler's
// labels are), the accent colour for the marker and the highlighted range.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "vkrulers/CanvasScale.h"

namespace vkrulers::gtk::detail {

struct TCanvasStyle {
  std::optional<GdkRGBA> Background;  // none: the CSS background of the widget
  GdkRGBA Base{1, 1, 1, 1};           // the theme's background, under the CSS one
  GdkRGBA Ticks{0, 0, 0, 1};
  GdkRGBA Labels{0, 0, 0, 1};
  GdkRGBA Accent{0.21f, 0.52f, 0.89f, 1};
  std::string Font;  // a Pango font description's text
};
bool operator==(const TCanvasStyle& a, const TCanvasStyle& b);

// What the application set instead of the style's values.
struct TCanvasOverrides {
  std::optional<GdkRGBA> Background, Ticks, Labels;
  std::optional<std::string> Font;  // family and size in points
  // Ticks and labels in black or white, whichever reads on the background set.
  bool AutoColor = true;
};

TCanvasStyle CanvasStyleOf(GtkWidget* widget, const TCanvasOverrides& overrides);

// The height of a label line in widget pixels.
double CanvasLabelHeight(GtkWidget* widget, const TCanvasStyle& style);

// Draws the scale of `view` on `cr` over a ruler `length` × `breadth` widget
// pixels (length along the axis): the background, a line along the edge that
// faces the canvas, the ticks standing on that edge and the labels at the
// other (a vertical ruler's turned to read downwards).
void PaintCanvasScale(cairo_t* cr, GtkWidget* widget, bool horizontal, double length,
                      double breadth, const TCanvasView& view, const TCanvasStyle& style);

// The distance from the edge opposite the ticks to the labels' top.
inline constexpr double kCanvasLabelInset = 2;

}  // namespace vkrulers::gtk::detail
