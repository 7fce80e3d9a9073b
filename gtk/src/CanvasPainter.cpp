#include "CanvasPainter.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "vcl/backends/CairoGlyphs.h"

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

bool Same(const std::optional<GdkRGBA>& a, const std::optional<GdkRGBA>& b) {
  return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

// The logical width of `layout`'s text in widget pixels.
double LogicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

// Past this many texts the kept ones are dropped: a ruler shows a few dozen
// at a time, and a long scroll or zoom brings new ones.
constexpr std::size_t kMaxKeptTexts = 2048;

}  // namespace

bool operator==(const TCanvasStyle& a, const TCanvasStyle& b) {
  return Same(a.Background, b.Background) && Same(a.Ticks, b.Ticks) && Same(a.Labels, b.Labels) &&
         Same(a.Accent, b.Accent) && Same(a.Base, b.Base) && a.Font == b.Font &&
         a.TextSerial == b.TextSerial;
}

bool operator==(const TCanvasOverrides& a, const TCanvasOverrides& b) {
  return Same(a.Background, b.Background) && Same(a.Ticks, b.Ticks) && Same(a.Labels, b.Labels) &&
         a.Font == b.Font && a.AutoColor == b.AutoColor;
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
  style.TextSerial = pango_context_get_serial(gtk_widget_get_pango_context(widget));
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

// A text as the labels show it: its width, and its glyphs, or its own layout
// where Pango must draw it.
struct TCanvasPainter::TText {
  double Width = 0;
  std::unique_ptr<vcl::cairo::TGlyphLine> Glyphs;
  TLayoutPtr Layout{nullptr, g_object_unref};
};

TCanvasPainter::TCanvasPainter() = default;

TCanvasPainter::~TCanvasPainter() {
  DropBackground();
  if (FLayout) g_object_unref(FLayout);
}

void TCanvasPainter::SetStyle(GtkWidget* widget, const TCanvasStyle& style) {
  FStyle = style;
  FTexts.clear();
  DropBackground();
  if (FLayout) g_object_unref(FLayout);
  FLayout = LabelLayout(widget, style).release();
  FLabelHeight = CanvasLabelHeight(widget, style);
}

const TCanvasPainter::TText& TCanvasPainter::Text(std::string_view text) {
  if (const auto known = FTexts.find(text); known != FTexts.end()) return *known->second;
  if (FTexts.size() >= kMaxKeptTexts) FTexts.clear();
  auto entry = std::make_unique<TText>();
  pango_layout_set_text(FLayout, text.data(), static_cast<int>(text.size()));
  entry->Width = LogicalWidth(FLayout);
  entry->Glyphs = vcl::cairo::TGlyphLine::Of(FLayout);
  if (!entry->Glyphs) entry->Layout.reset(pango_layout_copy(FLayout));
  return *FTexts.emplace(std::string(text), std::move(entry)).first->second;
}

void TCanvasPainter::DropBackground() {
  if (FBackground) cairo_surface_destroy(FBackground);
  FBackground = nullptr;
}

cairo_surface_t* TCanvasPainter::MakeBackground(GtkWidget* widget, int width, int height,
                                                int scale) const {
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * scale, height * scale);
  cairo_surface_set_device_scale(image, scale, scale);
  cairo_t* cr = cairo_create(image);
  // Opaque: on the theme's background whatever the CSS one is.
  SetColor(cr, FStyle.Base);
  cairo_paint(cr);
  if (FStyle.Background) {
    SetColor(cr, *FStyle.Background);
    cairo_paint(cr);
  } else {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_render_background(gtk_widget_get_style_context(widget), cr, 0, 0, width, height);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  cairo_destroy(cr);
  cairo_surface_flush(image);
  return image;
}

bool TCanvasPainter::BackgroundChanged(GtkWidget* widget) {
  if (!FBackground || FStyle.Background) return false;
  cairo_surface_t* now =
      MakeBackground(widget, FBackgroundWidth, FBackgroundHeight, FBackgroundScale);
  const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(now)) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(now));
  const bool changed = cairo_surface_status(now) != CAIRO_STATUS_SUCCESS ||
                       cairo_surface_status(FBackground) != CAIRO_STATUS_SUCCESS ||
                       std::memcmp(cairo_image_surface_get_data(now),
                                   cairo_image_surface_get_data(FBackground), bytes) != 0;
  DropBackground();
  FBackground = now;
  return changed;
}

void TCanvasPainter::CopyBackground(cairo_t* cr) const {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(target) == cairo_image_surface_get_format(FBackground) &&
      cairo_image_surface_get_width(target) == cairo_image_surface_get_width(FBackground) &&
      cairo_image_surface_get_height(target) == cairo_image_surface_get_height(FBackground) &&
      cairo_image_surface_get_stride(target) == cairo_image_surface_get_stride(FBackground)) {
    // The whole image, byte for byte: what painting it would give, without Cairo's compositing.
    cairo_surface_flush(target);
    std::memcpy(cairo_image_surface_get_data(target), cairo_image_surface_get_data(FBackground),
                static_cast<std::size_t>(cairo_image_surface_get_stride(target)) *
                    static_cast<std::size_t>(cairo_image_surface_get_height(target)));
    cairo_surface_mark_dirty(target);
    return;
  }
  cairo_set_source_surface(cr, FBackground, 0, 0);
  cairo_paint(cr);
}

void TCanvasPainter::Paint(cairo_t* cr, GtkWidget* widget, bool horizontal, double length,
                           double breadth, int scale, const TCanvasView& view) {
  if (!FLayout) SetStyle(widget, FStyle);
  cairo_save(cr);
  const double width = horizontal ? length : breadth;
  const double height = horizontal ? breadth : length;
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  if (!FBackground || FBackgroundWidth != w || FBackgroundHeight != h ||
      FBackgroundScale != scale) {
    DropBackground();
    FBackground = MakeBackground(widget, w, h, scale);
    FBackgroundWidth = w;
    FBackgroundHeight = h;
    FBackgroundScale = scale;
  }
  CopyBackground(cr);

  const TCanvasLayout layout =
      LayOutCanvasScale(view, [this](std::string_view text) { return Text(text).Width; });
  const double labelEnd = kCanvasLabelInset + FLabelHeight;

  // The edge along the canvas and the ticks standing on it, one pixel wide
  // on whole pixels (tick lengths are whole pixels): filled as one path, so
  // that where they meet is drawn once.
  SetColor(cr, FStyle.Ticks);
  const auto bar = [&](double along, double across, double alongSize, double acrossSize) {
    if (horizontal)
      cairo_rectangle(cr, along, across, alongSize, acrossSize);
    else
      cairo_rectangle(cr, across, along, acrossSize, alongSize);
  };
  bar(0, breadth - 1, length, 1);
  for (const TCanvasTick& tick : layout.Ticks) {
    const double tickLength = CanvasTickLength(tick.Level, breadth, labelEnd);
    bar(std::floor(tick.Pixel), breadth - tickLength, 1, tickLength);
  }
  cairo_fill(cr);

  SetColor(cr, FStyle.Labels);
  for (const TCanvasLabel& label : layout.Labels) {
    const TText& text = Text(label.Text);
    const double start = std::floor(label.Pixel) + 1 + (label.Start - label.Pixel);
    cairo_save(cr);
    if (horizontal) {
      cairo_move_to(cr, start, kCanvasLabelInset);
    } else {
      // Turned a quarter clockwise: the text runs down from its tick.
      cairo_translate(cr, kCanvasLabelInset + FLabelHeight, start);
      cairo_rotate(cr, M_PI / 2);
      cairo_move_to(cr, 0, 0);
    }
    if (text.Glyphs)
      text.Glyphs->Show(cr);
    else
      pango_cairo_show_layout(cr, text.Layout.get());
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

}  // namespace vkrulers::gtk::detail
