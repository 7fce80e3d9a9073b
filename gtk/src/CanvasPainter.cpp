#include "CanvasPainter.h"

#include <cmath>
#include <map>
#include <memory>

namespace vkrulers::gtk::detail {
namespace {

using TLayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
using TFontPtr = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

// Black or white, whichever contrasts more with `c`.
GdkRGBA Contrasting(const GdkRGBA& c) {
  const double luminance = 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
  return luminance > 0.5 ? GdkRGBA{0, 0, 0, 1} : GdkRGBA{1, 1, 1, 1};
}

TLayoutPtr LabelLayout(GtkWidget* widget, const TCanvasStyle& style) {
  TLayoutPtr layout(gtk_widget_create_pango_layout(widget, nullptr), g_object_unref);
  TFontPtr font(pango_font_description_from_string(style.Font.c_str()),
                pango_font_description_free);
  pango_layout_set_font_description(layout.get(), font.get());
  return layout;
}

void SetColor(cairo_t* cr, const GdkRGBA& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

bool Same(const GdkRGBA& a, const GdkRGBA& b) {
  return gdk_rgba_equal(&a, &b);
}

}  // namespace

bool operator==(const TCanvasStyle& a, const TCanvasStyle& b) {
  const bool backgrounds = a.Background.has_value() == b.Background.has_value() &&
                           (!a.Background || Same(*a.Background, *b.Background));
  return backgrounds && Same(a.Ticks, b.Ticks) && Same(a.Labels, b.Labels) &&
         Same(a.Accent, b.Accent) && Same(a.Base, b.Base) && a.Font == b.Font;
}

TCanvasStyle CanvasStyleOf(GtkWidget* widget, const TCanvasOverrides& overrides) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  TCanvasStyle style;
  GdkRGBA color;
  gtk_style_context_get_color(context, &color);
  style.Ticks = style.Labels = color;
  GdkRGBA base;
  if (gtk_style_context_lookup_color(context, "theme_bg_color", &base)) {
    base.alpha = 1;
    style.Base = base;
  }
  for (const char* name : {"accent_bg_color", "theme_selected_bg_color"}) {
    if (gtk_style_context_lookup_color(context, name, &style.Accent)) break;
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (overrides.Background) {
    style.Background = overrides.Background;
    if (overrides.AutoColor) style.Ticks = style.Labels = Contrasting(*overrides.Background);
  }
  if (overrides.Ticks) style.Ticks = *overrides.Ticks;
  if (overrides.Labels) style.Labels = *overrides.Labels;
  if (overrides.Font) {
    style.Font = *overrides.Font;
  } else {
    // The widget's own font, a size smaller.
    PangoContext* pango = gtk_widget_get_pango_context(widget);
    TFontPtr font(pango_font_description_copy(pango_context_get_font_description(pango)),
                  pango_font_description_free);
    const int size = pango_font_description_get_size(font.get());
    if (size > 0) {
      const auto smaller = static_cast<int>(std::lround(size * PANGO_SCALE_SMALL));
      if (pango_font_description_get_size_is_absolute(font.get()))
        pango_font_description_set_absolute_size(font.get(), smaller);
      else
        pango_font_description_set_size(font.get(), smaller);
    }
    char* text = pango_font_description_to_string(font.get());
    style.Font = text;
    g_free(text);
  }
  return style;
}

double CanvasLabelHeight(GtkWidget* widget, const TCanvasStyle& style) {
  TLayoutPtr layout = LabelLayout(widget, style);
  pango_layout_set_text(layout.get(), "0123456789", -1);
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  return static_cast<double>(logical.height) / PANGO_SCALE;
}

void PaintCanvasScale(cairo_t* cr, GtkWidget* widget, bool horizontal, double length,
                      double breadth, const TCanvasView& view, const TCanvasStyle& style) {
  cairo_save(cr);
  const double width = horizontal ? length : breadth;
  const double height = horizontal ? breadth : length;
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  // Opaque: on the theme's background whatever the CSS one is.
  SetColor(cr, style.Base);
  cairo_paint(cr);
  if (style.Background) {
    SetColor(cr, *style.Background);
    cairo_paint(cr);
  } else {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_render_background(gtk_widget_get_style_context(widget), cr, 0, 0, width, height);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  TLayoutPtr layout = LabelLayout(widget, style);
  std::map<std::string, double, std::less<>> widths;
  const auto measure = [&](std::string_view text) {
    const auto known = widths.find(text);
    if (known != widths.end()) return known->second;
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double w = static_cast<double>(logical.width) / PANGO_SCALE;
    widths.emplace(std::string(text), w);
    return w;
  };
  const TCanvasLayout scale = LayOutCanvasScale(view, measure);
  const double labelHeight = CanvasLabelHeight(widget, style);
  const double labelEnd = kCanvasLabelInset + labelHeight;

  // Every line one pixel wide on whole pixels: x (or y) = floor(pixel) + 0.5.
  cairo_set_line_width(cr, 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  SetColor(cr, style.Ticks);
  // The edge along the canvas.
  if (horizontal) {
    cairo_move_to(cr, 0, breadth - 0.5);
    cairo_line_to(cr, length, breadth - 0.5);
  } else {
    cairo_move_to(cr, breadth - 0.5, 0);
    cairo_line_to(cr, breadth - 0.5, length);
  }
  for (const TCanvasTick& tick : scale.Ticks) {
    const double along = std::floor(tick.Pixel) + 0.5;
    const double tickLength = CanvasTickLength(tick.Level, breadth, labelEnd);
    if (horizontal) {
      cairo_move_to(cr, along, breadth);
      cairo_line_to(cr, along, breadth - tickLength);
    } else {
      cairo_move_to(cr, breadth, along);
      cairo_line_to(cr, breadth - tickLength, along);
    }
  }
  cairo_stroke(cr);

  SetColor(cr, style.Labels);
  for (const TCanvasLabel& label : scale.Labels) {
    pango_layout_set_text(layout.get(), label.Text.c_str(), -1);
    const double start = std::floor(label.Pixel) + 1 + (label.Start - label.Pixel);
    cairo_save(cr);
    if (horizontal) {
      cairo_move_to(cr, start, kCanvasLabelInset);
    } else {
      // Turned a quarter clockwise: the text runs down from its tick.
      cairo_translate(cr, kCanvasLabelInset + labelHeight, start);
      cairo_rotate(cr, M_PI / 2);
      cairo_move_to(cr, 0, 0);
    }
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

}  // namespace vkrulers::gtk::detail
