/*
 * Draws the canvas-scale look of a ruler with Cairo: background, edge, ticks and labels, in
 * colours and a font taken from the GTK theme or from overrides. A resolved style is handed to the
 * painter, which keeps what is costly to make again: the background image, the shaped label texts
 * and a record of the last picture. Each paint lays the scale out afresh from the view, then
 * either shifts the last picture and draws the newly visible strip, or draws everything. Those
 * kept things depend on one another, so a change of style, size or background must also forget the
 * last picture.
 */
#include "CanvasPainter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "vcl/backends/CairoGlyphs.h"

namespace vkrulers::gtk::detail {
namespace {

using TLayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
using TFontPtr = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

// Black or white, whichever contrasts more with `c`.
GdkRGBA Contrasting(const GdkRGBA& c) {
  // The weights favour green, as the eye does: pure green gives 0.7152 and so black, pure red
  // 0.2126 and so white. Alpha plays no part.
  const double luminance = 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
  return luminance > 0.5 ? GdkRGBA{0, 0, 0, 1} : GdkRGBA{1, 1, 1, 1};
}

TLayoutPtr LabelLayout(GtkWidget* widget, const TCanvasStyle& style) {
  TLayoutPtr layout(gtk_widget_create_pango_layout(widget, nullptr), g_object_unref);
  TFontPtr font(pango_font_description_from_string(style.Font.c_str()),
                pango_font_description_free);
  // The layout takes its own copy of the description, so `font` may be freed on return.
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
  // Two absent colours are equal, an absent and a present one are not; the values are read only
  // when both are there.
  return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

// Whether every row (`along` the rows: horizontal) or every column of
// `image` is of one value all along.
bool EvenAlong(cairo_surface_t* image, bool rows) {
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
  // An image that could not be made has no pixels to compare; answering false keeps Paint from
  // shifting a picture over it.
  if (!data || w < 1 || h < 1) return false;
  const auto at = [&](int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + 4u * static_cast<std::size_t>(x),
                4);
    // The top byte of an RGB24 pixel is unused, so only the three colour bytes count.
    return v & 0xffffffu;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x, y) != (rows ? at(0, y) : at(x, 0))) return false;
  return true;
}

// Past this many texts the kept ones are dropped: a ruler shows a few dozen
// at a time, and a long scroll or zoom brings new ones.
constexpr std::size_t kMaxKeptTexts = 2048;

}  // namespace

bool operator==(const TCanvasStyle& a, const TCanvasStyle& b) {
  // The text serial is compared as well because the same font name can give other glyphs or widths
  // once the widget's Pango context has changed.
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
  // What the theme does not define below keeps the default the style starts with.
  TCanvasStyle style;
  GdkRGBA color;
  gtk_style_context_get_color(context, &color);
  style.Ticks = style.Labels = color;
  GdkRGBA base;
  if (gtk_style_context_lookup_color(context, "theme_bg_color", &base)) {
    // The base is painted first, under a background that may be translucent, so it has to be
    // opaque itself.
    base.alpha = 1;
    style.Base = base;
  }
  for (const char* name : {"accent_bg_color", "theme_selected_bg_color"}) {
    // The first name the theme knows wins; the second is tried only when the first is not defined.
    if (gtk_style_context_lookup_color(context, name, &style.Accent)) break;
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (overrides.Background) {
    style.Background = overrides.Background;
    // This comes before the explicit tick and label colours are applied, so that those win over
    // the automatic contrast.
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
    // A size of 0 means the description sets none; it is then left alone rather than scaled.
    if (size > 0) {
      // Sizes are in Pango units, 1024 to the point or pixel: 11 points are 11264, which become
      // 9387, a little over 9 points.
      const auto smaller = static_cast<int>(std::lround(size * PANGO_SCALE_SMALL));
      // An absolute size is in device units, the other in points, and each setter also sets the
      // kind; the wrong one would change the size by the resolution's factor.
      if (pango_font_description_get_size_is_absolute(font.get()))
        pango_font_description_set_absolute_size(font.get(), smaller);
      else
        pango_font_description_set_size(font.get(), smaller);
    }
    char* text = pango_font_description_to_string(font.get());
    // The font is kept as text, which makes styles easy to compare; LabelLayout parses it again.
    style.Font = text;
    g_free(text);
  }
  return style;
}

// The height is that of the logical line, not of the digits' ink, so it does not vary with the
// text shown.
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
  // Along the text from where it starts, the pixels its glyphs can touch
  // (empty when it shows nothing).
  double InkFrom = 0, InkTo = 0;
  std::unique_ptr<vcl::cairo::TGlyphLine> Glyphs;
  // Set only when no glyph line could be made; Paint shows one or the other.
  TLayoutPtr Layout{nullptr, g_object_unref};
};

TCanvasPainter::TCanvasPainter() = default;

TCanvasPainter::~TCanvasPainter() {
  DropBackground();
  if (FLayout) g_object_unref(FLayout);
}

void TCanvasPainter::SetStyle(GtkWidget* widget, const TCanvasStyle& style) {
  // `style` may be FStyle itself, as when Paint calls this for its first picture; the assignment
  // then changes nothing.
  FStyle = style;
  // The kept texts were shaped in the old font, and the background and last picture were drawn in
  // the old colours, so none of them may outlive the style.
  FTexts.clear();
  ForgetLastPicture();
  DropBackground();
  if (FLayout) g_object_unref(FLayout);
  // The painter owns this layout from here on and releases it at the next style or in the
  // destructor.
  FLayout = LabelLayout(widget, style).release();
  FLabelHeight = CanvasLabelHeight(widget, style);
}

const TCanvasPainter::TText& TCanvasPainter::Text(std::string_view text) {
  // The reference returned stays good until the kept texts are dropped, which a later call for a
  // new text can do; use it before asking for another.
  if (const auto known = FTexts.find(text); known != FTexts.end()) return *known->second;
  if (FTexts.size() >= kMaxKeptTexts) FTexts.clear();
  auto entry = std::make_unique<TText>();
  pango_layout_set_text(FLayout, text.data(), static_cast<int>(text.size()));
  PangoRectangle ink, logical;
  pango_layout_get_extents(FLayout, &ink, &logical);
  entry->Width = static_cast<double>(logical.width) / PANGO_SCALE;
  // A text without ink, such as a space, keeps the empty range 0 to 0. Otherwise, ink from 512
  // with a width of 10240 units covers pixels 0.5 to 10.5 and is kept as -1 to 12.
  if (ink.width > 0 && ink.height > 0) {
    // Rounded out, and a pixel more on either side for the glyphs' smoothed edges.
    entry->InkFrom = std::floor(static_cast<double>(ink.x) / PANGO_SCALE) - 1;
    entry->InkTo = std::ceil(static_cast<double>(ink.x + ink.width) / PANGO_SCALE) + 1;
  }
  entry->Glyphs = vcl::cairo::TGlyphLine::Of(FLayout);
  // A copy is needed because FLayout is given another text at the next call.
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
  // With the device scale set, drawing stays in widget pixels: 200 by 33 at scale 2 fills an image
  // of 400 by 66. The caller owns the image.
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
  // A background given as a plain colour does not come from the theme's CSS, and one not made yet
  // has nothing to differ from.
  if (!FBackground || FStyle.Background) return false;
  cairo_surface_t* now =
      MakeBackground(widget, FBackgroundWidth, FBackgroundHeight, FBackgroundScale);
  const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(now)) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(now));
  // The status checks come first, since a failed surface has no data to compare; it counts as
  // changed. Both images have the same size and scale, so one byte count serves for both.
  const bool changed = cairo_surface_status(now) != CAIRO_STATUS_SUCCESS ||
                       cairo_surface_status(FBackground) != CAIRO_STATUS_SUCCESS ||
                       std::memcmp(cairo_image_surface_get_data(now),
                                   cairo_image_surface_get_data(FBackground), bytes) != 0;
  DropBackground();
  FBackground = now;
  FBackgroundEven[0] = EvenAlong(now, true);
  FBackgroundEven[1] = EvenAlong(now, false);
  // The last picture still shows the old background; shifting it would leave a seam beside the new
  // strip.
  if (changed) ForgetLastPicture();
  return changed;
}

void TCanvasPainter::CopyBackground(cairo_t* cr) const {
  cairo_surface_t* target = cairo_get_target(cr);
  // A plain memory copy heeds neither clip nor scale, so it is taken only when the target matches
  // the background in format, size and stride.
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(target) == cairo_image_surface_get_format(FBackground) &&
      cairo_image_surface_get_width(target) == cairo_image_surface_get_width(FBackground) &&
      cairo_image_surface_get_height(target) == cairo_image_surface_get_height(FBackground) &&
      cairo_image_surface_get_stride(target) == cairo_image_surface_get_stride(FBackground)) {
    // The whole image, byte for byte: what painting it would give, without Cairo's compositing.
    cairo_surface_flush(target);
    // Writing to the pixels directly needs the flush before, so that pending drawing lands first,
    // and the dirty mark after, so that Cairo sees the change.
    std::memcpy(cairo_image_surface_get_data(target), cairo_image_surface_get_data(FBackground),
                static_cast<std::size_t>(cairo_image_surface_get_stride(target)) *
                    static_cast<std::size_t>(cairo_image_surface_get_height(target)));
    cairo_surface_mark_dirty(target);
    return;
  }
  cairo_set_source_surface(cr, FBackground, 0, 0);
  cairo_paint(cr);
}

bool TCanvasPainter::ShiftsLast(const TCanvasView& view, const TCanvasLayout& layout,
                                double shift) {
  const TCanvasLayout& was = FLast.Layout;
  const double length = FLast.Length;
  // Written as a negation so that NaN fails too. A shift of the whole length leaves nothing to
  // reuse, and a fractional one would blur the picture.
  if (!(std::fabs(shift) < length) || shift != std::round(shift)) return false;
  if (view.PixelsPerUnit != FLast.View.PixelsPerUnit || view.Length != FLast.View.Length ||
      layout.LabelStep != was.LabelStep || layout.SubSteps != was.SubSteps ||
      layout.Decimals != was.Decimals)
    return false;
  // Where both show the canvas they must draw the same, shifted: each tick's
  // column and level, and the text, column and start of each label whose
  // glyphs can touch it.
  const double from = std::max(shift, 0.0), to = std::min(length, length + shift);
  using TTicks = std::vector<std::pair<double, int>>;
  using TLabels = std::vector<std::tuple<std::string_view, double, double>>;
  const auto drawn = [&](const TCanvasLayout& l, double by) {
    std::pair<TTicks, TLabels> d;
    for (const TCanvasTick& tick : l.Ticks) {
      // Rounded down as Paint does it, before shifting, so that this is the column the tick was
      // really drawn in.
      const double column = std::floor(tick.Pixel) + by;
      if (column >= from && column < to) d.first.emplace_back(column, tick.Level);
    }
    for (const TCanvasLabel& label : l.Labels) {
      const double column = std::floor(label.Pixel) + by;
      const double offset = label.Start - label.Pixel;
      const TText& text = Text(label.Text);
      // The same start as in Paint; the two must stay alike, or labels would be compared at places
      // where they are not drawn.
      const double start = column + 1 + offset;
      if (text.InkTo > text.InkFrom && start + text.InkTo > from && start + text.InkFrom < to)
        d.second.emplace_back(label.Text, column, offset);
    }
    return d;
  };
  // The comparison is exact: a tiny difference in an offset merely costs a full drawing, while a
  // missed one would leave a wrong picture.
  return drawn(layout, 0) == drawn(was, shift);
}

void TCanvasPainter::Paint(cairo_t* cr, GtkWidget* widget, bool horizontal, double length,
                           double breadth, int scale, const TCanvasView& view,
                           cairo_surface_t* last) {
  // Without a style set there is no layout to measure texts with, so the style held now is set up
  // first.
  if (!FLayout) SetStyle(widget, FStyle);
  cairo_save(cr);
  const double width = horizontal ? length : breadth;
  const double height = horizontal ? breadth : length;
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The background is made for one size and scale; a new one makes the last picture useless as
  // well.
  if (!FBackground || FBackgroundWidth != w || FBackgroundHeight != h ||
      FBackgroundScale != scale) {
    DropBackground();
    FBackground = MakeBackground(widget, w, h, scale);
    FBackgroundEven[0] = EvenAlong(FBackground, true);
    FBackgroundEven[1] = EvenAlong(FBackground, false);
    FBackgroundWidth = w;
    FBackgroundHeight = h;
    FBackgroundScale = scale;
    ForgetLastPicture();
  }
  // Widths come from the kept texts, so a scroll that brings no new label shapes nothing.
  const TCanvasLayout layout =
      LayOutCanvasScale(view, [this](std::string_view text) { return Text(text).Width; });
  const double labelEnd = kCanvasLabelInset + FLabelHeight;

  // A scroll by whole pixels: the last picture, shifted, where it still
  // shows the canvas, and only the stretch it brings into sight drawn.
  double from = 0, to = length;
  const double shift = view.Origin - FLast.View.Origin;
  // `last` must be the very surface the previous call drew on, with the same geometry. The
  // background must also be even along the ruler: a gradient running that way would move with the
  // scroll instead of standing still.
  const bool shifted = last && last == FLast.Image && FLast.Horizontal == horizontal &&
                       FLast.Length == length && FLast.Breadth == breadth && FLast.Scale == scale &&
                       FBackgroundEven[horizontal ? 0 : 1] && ShiftsLast(view, layout, shift);
  const auto stretch = [&](double a, double b) {
    if (horizontal)
      cairo_rectangle(cr, a, 0, b - a, breadth);
    else
      cairo_rectangle(cr, 0, a, breadth, b - a);
  };
  if (shifted) {
    cairo_save(cr);
    stretch(std::max(shift, 0.0), std::min(length, length + shift));
    cairo_clip(cr);
    cairo_set_source_surface(cr, last, horizontal ? shift : 0, horizontal ? 0 : shift);
    cairo_paint(cr);
    cairo_restore(cr);
    // The strip to draw lies at the start when the picture moved forward, at the end when it moved
    // back: for a length of 100, a shift of 30 leaves 0 to 30 and one of -30 leaves 70 to 100. A
    // shift of 0 leaves an empty strip, so the picture is just copied.
    from = shift > 0 ? 0 : length + shift;
    to = shift > 0 ? shift : length;
    stretch(from, to);
    // This clip holds for the rest of the drawing. A label crossing the border is drawn whole but
    // lands only in the strip, so its smoothed edges are not blended twice over the copied part.
    cairo_clip(cr);
    cairo_set_source_surface(cr, FBackground, 0, 0);
    cairo_paint(cr);
  } else {
    CopyBackground(cr);
  }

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
  // The edge runs along the bottom of a horizontal ruler and the right side of a vertical one.
  bar(from, breadth - 1, to - from, 1);
  for (const TCanvasTick& tick : layout.Ticks) {
    const double column = std::floor(tick.Pixel);
    if (column < from - 1 || column >= to) continue;
    const double tickLength = CanvasTickLength(tick.Level, breadth, labelEnd);
    bar(column, breadth - tickLength, 1, tickLength);
  }
  cairo_fill(cr);

  SetColor(cr, FStyle.Labels);
  for (const TCanvasLabel& label : layout.Labels) {
    // The label keeps its distance from the tick, counted from the pixel after the tick's column:
    // a tick at 40.6 with its text at 43.6 starts the text at 44.
    const double start = std::floor(label.Pixel) + 1 + (label.Start - label.Pixel);
    // Glyphs may reach a little beyond their text's width: a line height is ample.
    if (start + label.Width + labelEnd <= from || start - labelEnd >= to) continue;
    // Looked up anew, since laying out many labels may have dropped the text meanwhile; it is then
    // shaped again.
    const TText& text = Text(label.Text);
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
  // Recorded last, once the picture is complete, for the next call to compare with and shift from.
  FLast = {cairo_get_target(cr), horizontal, length, breadth, scale, view, layout};
}

}  // namespace vkrulers::gtk::detail
