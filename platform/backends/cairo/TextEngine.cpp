#include "TextEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "CairoContext.h"
#include "vcl/Utf8.h"
#include "vcl/backends/CairoFonts.h"
#include "vcl/backends/CairoGlyphs.h"

namespace vcl::cairo::detail {
namespace {

// Contexts are few (one per resolution in use); past this many they are all dropped.
constexpr std::size_t kMaxContexts = 16;

template <class T>
struct TGObjectUnref {
  void operator()(T* p) const { g_object_unref(p); }
};
using TLayoutPtr = std::unique_ptr<PangoLayout, TGObjectUnref<PangoLayout>>;
using TContextPtr = std::unique_ptr<PangoContext, TGObjectUnref<PangoContext>>;
struct TFontDescriptionFree {
  void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};
using TFontDescriptionPtr = std::unique_ptr<PangoFontDescription, TFontDescriptionFree>;

constexpr double kPango = PANGO_SCALE;

TContextPtr NewContext(int pixelsPerInch) {
  TContextPtr context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  pango_cairo_context_set_resolution(context.get(), pixelsPerInch);
  // Labels are numbers: the same metrics and fallback fonts whatever the user's locale.
  pango_context_set_language(context.get(), pango_language_from_string("en"));
  cairo_font_options_t* options = cairo_font_options_create();
  // Whole-pixel advances make a text's width the sum of its glyphs' widths,
  // the same at every position, as on the platform the controls come from.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  return context;
}

// The size in pixels of `points` on a context of `pixelsPerInch` down, before the cap.
double FontPixels(std::int64_t points, int pixelsPerInch) {
  return static_cast<double>(points) * pixelsPerInch / 72.0;
}

// The font of `name` at `points` on a context of `pixelsPerInch` down.
TFontDescriptionPtr Description(std::string_view name, std::int64_t points, int pixelsPerInch) {
  TFontDescriptionPtr desc(pango_font_description_new());
  const std::string family = name.empty() ? std::string("sans-serif") : std::string(name);
  pango_font_description_set_family(desc.get(), family.c_str());
  if (FontPixels(points, pixelsPerInch) > kMaxFontPixels) {
    pango_font_description_set_absolute_size(desc.get(), kMaxFontPixels * kPango);
  } else {
    // Below the cap points × PANGO_SCALE fits an int at any accepted resolution.
    pango_font_description_set_size(desc.get(), static_cast<int>(points * PANGO_SCALE));
  }
  return desc;
}

std::int64_t Points(const TFontSpec& font) {
  return std::llabs(static_cast<std::int64_t>(font.Size));
}

// Pango keeps extents in 32-bit units of 1/1024 pixel, so a layout must stay
// well below 2^21 pixels wide: long texts are shaped in pieces of at most
// this many characters, each character allowed 8 em.
std::size_t PieceLength(double fontPixels) {
  constexpr double kPieceWidth = 1 << 20;
  return static_cast<std::size_t>(
      std::max(1.0, std::floor(kPieceWidth / (8.0 * std::max(1.0, std::ceil(fontPixels))))));
}

// The byte length of the first `chars` characters of valid UTF-8 `text`.
std::size_t PrefixBytes(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  for (; i < text.size() && chars > 0; --chars) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) ++i;
  }
  return i;
}

// Cairo keeps the current point in fixed point with 8 bits of fraction,
// rounded to the nearest (ties to even): where Pango finds a layout's origin.
double FixedPoint(double v) {
  return std::nearbyint(v * 256.0) / 256.0;
}

// The key of a font in the cache of a context.
std::string FontKey(const TFontSpec& font) {
  std::string key = std::to_string(font.Name.size());
  key += ':';
  key += font.Name;
  key += ':';
  key += std::to_string(font.Size);
  return key;
}

// Hashes a key as a std::string or as a view of one, so that a text is looked
// up without being copied.
struct TKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

}  // namespace

// The font's own line: its height and where its baseline lies below the top.
struct TTextEngine::TFontLine {
  std::int64_t Height = 0;
  double Baseline = 0;
};

// A piece of a shaped text and where it is drawn relative to the text's cell.
struct TTextEngine::TPiece {
  TLayoutPtr Layout;
  double OriginX = 0;  // device pixels across from the cell's left edge
  double OriginY = 0;
  std::int64_t Width = 0;
};

// A glyph as Pango positions it, in its units: across from the cell's origin
// of its layout by RunX (the run's start) and then GlyphX, down from the
// baseline by OffsetY.
struct TShapedGlyph {
  unsigned long Index = 0;
  int RunX = 0;
  int GlyphX = 0;
  int OffsetY = 0;
};

struct TScaledFontRelease {
  void operator()(cairo_scaled_font_t* p) const { cairo_scaled_font_destroy(p); }
};

struct TPixmanRelease {
  void operator()(pixman_image_t* p) const { pixman_image_unref(p); }
};

struct TTextEngine::TGlyphRun {
  std::unique_ptr<cairo_scaled_font_t, TScaledFontRelease> Font;
  std::vector<TShapedGlyph> Glyphs;
  // For a surface that keeps text as text (PDF): the characters and which of
  // them each glyph shows, as Pango gives them; empty when Pango would not
  // give them for this line in one call.
  std::string Text;
  std::vector<cairo_text_cluster_t> Clusters;
  int Baseline = 0;                 // of the layout's line, in Pango units below its top
  double OriginX = 0, OriginY = 0;  // of the layout in the cell, as for its piece
  // The stamp, when it has one: its pixels and the image over them.
  std::vector<std::uint32_t> StampBits;
  std::unique_ptr<pixman_image_t, TPixmanRelease> StampImage;
  TTextEngine::TStamp Stamp;
};

// One shaped text: its pieces, left to right, and its extent.
struct TTextEngine::TLine {
  // Set when the text is one piece that cairo_show_glyphs can show alone.
  std::unique_ptr<TGlyphRun> Run;
  std::vector<TPiece> Pieces;
  TTextExtent Extent;
  // The pixels its glyphs can touch, relative to the cell's top-left corner.
  TRect Ink;
  std::size_t Bytes = 0;  // of the text shaped
};

// One font at one resolution: its line and the texts shaped in it.
struct TTextEngine::TCachedFont {
  TContext* Context = nullptr;  // the context whose Fonts hold it
  TFontLine Line;
  std::unordered_map<std::string, TLine, TKeyHash, std::equal_to<>> Lines;
};

struct TTextEngine::TContext {
  TResolution Resolution;
  TContextPtr Pango;
  std::unordered_map<std::string, TCachedFont> Fonts;
  std::size_t LineCount = 0;  // of every font
  std::size_t LineBytes = 0;
};

namespace {

// The glyphs Pango's renderer would show for the single line of `layout`,
// or null when it would do more than show them in one font.
std::unique_ptr<TTextEngine::TGlyphRun> GlyphRunOf(PangoLayout* layout) {
  if (pango_layout_get_line_count(layout) != 1) return nullptr;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(iter, nullptr, &logical);
  const int baseline = pango_layout_iter_get_baseline(iter);
  PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
  pango_layout_iter_free(iter);
  auto run = std::make_unique<TTextEngine::TGlyphRun>();
  run->Baseline = baseline;
  cairo_scaled_font_t* font = nullptr;
  int runX = logical.x;
  for (GSList* l = line ? line->runs : nullptr; l; l = l->next) {
    const auto* item = static_cast<const PangoGlyphItem*>(l->data);
    if (item->y_offset != 0 || item->start_x_offset != 0 || item->end_x_offset != 0 ||
        !item->item->analysis.font || !PANGO_IS_CAIRO_FONT(item->item->analysis.font))
      return nullptr;
    cairo_scaled_font_t* runFont =
        pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->item->analysis.font));
    if (!runFont || cairo_scaled_font_status(runFont) != CAIRO_STATUS_SUCCESS) return nullptr;
    if (font && runFont != font) return nullptr;
    font = runFont;
    int x = 0;
    const PangoGlyphString* glyphs = item->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& g = glyphs->glyphs[i];
      if (g.glyph != PANGO_GLYPH_EMPTY) {
        // A missing character is a box Pango draws itself; a missing space is nothing.
        if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
          if (g.glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG)) return nullptr;
        } else {
          run->Glyphs.push_back({g.glyph, runX, x + g.geometry.x_offset, g.geometry.y_offset});
        }
      }
      x += g.geometry.width;
    }
    runX += pango_glyph_string_get_width(item->glyphs);
  }
  if (!font) return nullptr;
  run->Font.reset(cairo_scaled_font_reference(font));
  // One left-to-right run whose every glyph is drawn: its clusters as
  // Pango's renderer works them out.
  if (line->runs && !line->runs->next) {
    auto* item = static_cast<PangoGlyphItem*>(line->runs->data);
    const bool everyGlyph =
        std::all_of(item->glyphs->glyphs, item->glyphs->glyphs + item->glyphs->num_glyphs,
                    [](const PangoGlyphInfo& g) {
                      return g.glyph != PANGO_GLYPH_EMPTY && !(g.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
                    });
    if (everyGlyph && (item->item->analysis.level & 1) == 0) {
      const char* text = pango_layout_get_text(layout);
      PangoGlyphItemIter iter;
      for (gboolean more = pango_glyph_item_iter_init_start(&iter, item, text); more;
           more = pango_glyph_item_iter_next_cluster(&iter)) {
        run->Clusters.push_back(
            {iter.end_index - iter.start_index, iter.end_glyph - iter.start_glyph});
      }
      run->Text.assign(text + item->item->offset, static_cast<std::size_t>(item->item->length));
    }
  }
  return run;
}

// Lines whose glyphs' boxes cover more pixels than this are shown by Cairo.
constexpr std::int64_t kMaxStampPixels = std::int64_t{1} << 16;

// `v` as a whole number, when it is one to within what Cairo's fixed point
// (1/256 of a pixel) tells apart.
bool WholeNumber(double v, std::int64_t& out) {
  const double r = std::nearbyint(v);
  if (!(std::fabs(v - r) < 1.0 / 1024) || !(std::fabs(r) < 1e6)) return false;
  out = static_cast<std::int64_t>(r);
  return true;
}

// Renders what one call of cairo_show_glyphs with the glyphs of `run` leaves
// on an image, with the cell at (0, 0), as an A8 stamp.
//
// On an image Cairo composites each glyph's bitmap with its origin on a whole
// pixel. When the box of a glyph (its ink, in Cairo's fixed point) meets the
// box around the glyphs before it in the call, the whole call is blended
// through one mask in which the glyphs' coverages are added up; otherwise
// each glyph is blended on its own, one after the other. Drawn in white on
// an empty A8 image the call leaves that mask, or each glyph's coverage. A
// colour blended through the stamp then gives the call's pixels in the first
// case, and in the second wherever no two glyphs cover the same pixel. So a
// run gets a stamp when its glyphs sit on whole pixels with boxes of whole
// pixels (then Cairo's choice is known) and either it is blended through one
// mask, or no pixel is covered by two of its glyphs (each glyph rendered
// alone shows which pixels it covers). Its places are the same for a cell on
// any whole pixel, and so are its pixels.
void MakeStamp(TTextEngine::TGlyphRun& run) {
  const std::size_t n = run.Glyphs.size();
  if (n == 0) return;
  std::vector<cairo_glyph_t> placed(n);
  TTextEngine::Place(run, 0, 0, placed.data());
  struct TBox {
    std::int64_t Left, Top, Right, Bottom;
  };
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  // Cairo's test of one mask: a glyph with ink whose box meets the box around
  // those before it. A glyph without ink may or may not widen that box: both
  // must give the same answer.
  TBox around{kFar, kFar, -kFar, -kFar}, aroundAll = around;
  bool masked = false, maskedAll = false;
  const auto meets = [](const TBox& a, const TBox& b) {
    return a.Right > b.Left && a.Left < b.Right && a.Bottom > b.Top && a.Top < b.Bottom;
  };
  const auto widen = [](TBox& a, const TBox& b) {
    a = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
         std::max(a.Bottom, b.Bottom)};
  };
  bool inked = false;
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t x = 0, y = 0;
    if (!WholeNumber(placed[i].x, x) || !WholeNumber(placed[i].y, y)) return;
    cairo_glyph_t at{placed[i].index, 0, 0};
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(run.Font.get(), &at, 1, &e);
    if (!(e.width > 0 && e.height > 0)) {
      widen(aroundAll, {x, y, x, y});
      continue;
    }
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    if (!WholeNumber(e.x_bearing, left) || !WholeNumber(e.y_bearing, top) ||
        !WholeNumber(e.x_bearing + e.width, right) || !WholeNumber(e.y_bearing + e.height, bottom))
      return;
    const TBox box{x + left, y + top, x + right, y + bottom};
    masked = masked || (inked && meets(box, around));
    maskedAll = maskedAll || (inked && meets(box, aroundAll));
    widen(around, box);
    widen(aroundAll, box);
    inked = true;
  }
  if (!inked || masked != maskedAll) return;
  // The glyphs' boxes with room all round: a pixel beyond them on the image's
  // edge would show that a bitmap reaches past its box.
  constexpr std::int64_t kRoom = 2;
  const std::int64_t width = around.Right - around.Left + 2 * kRoom;
  const std::int64_t height = around.Bottom - around.Top + 2 * kRoom;
  if (width * height > kMaxStampPixels) return;
  const double dx = static_cast<double>(kRoom - around.Left);
  const double dy = static_cast<double>(kRoom - around.Top);
  const auto render = [&](const cairo_glyph_t* glyphs, int count, cairo_surface_t* image) {
    cairo_t* cr = cairo_create(image);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_scaled_font(cr, run.Font.get());
    std::vector<cairo_glyph_t> moved(glyphs, glyphs + count);
    for (cairo_glyph_t& g : moved) {
      g.x += dx;
      g.y += dy;
    }
    cairo_show_glyphs(cr, moved.data(), count);
    cairo_destroy(cr);
    cairo_surface_flush(image);
  };
  const auto surface = [&] {
    return cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width),
                                      static_cast<int>(height));
  };
  cairo_surface_t* image = surface();
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  render(placed.data(), static_cast<int>(n), image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto at = [&](const unsigned char* bits, std::int64_t x, std::int64_t y) {
    return bits[y * stride + x];
  };
  bool exact = true;
  if (!masked) {
    // Blended one by one: no pixel may be covered by two glyphs.
    std::vector<unsigned char> covered(static_cast<std::size_t>(stride * height), 0);
    cairo_surface_t* alone = surface();
    for (std::size_t i = 0; i < n && exact; ++i) {
      unsigned char* bits = cairo_image_surface_get_data(alone);
      std::fill(bits, bits + stride * height, 0);
      cairo_surface_mark_dirty(alone);
      render(&placed[i], 1, alone);
      for (std::int64_t k = 0; k < stride * height && exact; ++k) {
        if (!bits[k]) continue;
        exact = covered[static_cast<std::size_t>(k)] == 0;
        covered[static_cast<std::size_t>(k)] = 1;
      }
    }
    cairo_surface_destroy(alone);
  }
  // The pixels it covers, which must keep clear of the image's edge.
  std::int64_t l = width, t = height, r = 0, b = 0;
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      if (!at(data, x, y)) continue;
      l = std::min(l, x);
      t = std::min(t, y);
      r = std::max(r, x + 1);
      b = std::max(b, y + 1);
    }
  }
  if (l < r && (l == 0 || t == 0 || r == width || b == height)) exact = false;
  if (exact) {
    if (l >= r) l = r = t = b = 0;  // covers nothing
    const std::int64_t w = r - l, h = b - t;
    const std::int64_t words = (w + 3) / 4;  // a row of whole 32-bit words, as pixman wants
    run.StampBits.assign(static_cast<std::size_t>(std::max<std::int64_t>(1, words * h)), 0);
    auto* bytes = reinterpret_cast<unsigned char*>(run.StampBits.data());
    for (std::int64_t y = 0; y < h; ++y)
      std::copy(data + (t + y) * stride + l, data + (t + y) * stride + r, bytes + y * words * 4);
    if (w > 0) {
      run.StampImage.reset(pixman_image_create_bits(PIXMAN_a8, static_cast<int>(w),
                                                    static_cast<int>(h), run.StampBits.data(),
                                                    static_cast<int>(words * 4)));
    }
    if (w > 0 && !run.StampImage) {
      run.StampBits.clear();
    } else {
      run.Stamp = {run.StampImage.get(), static_cast<std::int32_t>(around.Left - kRoom + l),
                   static_cast<std::int32_t>(around.Top - kRoom + t), static_cast<std::int32_t>(w),
                   static_cast<std::int32_t>(h)};
    }
  }
  cairo_surface_destroy(image);
}

}  // namespace

TTextEngine::TTextEngine() = default;
TTextEngine::~TTextEngine() = default;

TTextEngine::TContext& TTextEngine::ContextFor(TResolution resolution) {
  const std::pair<int, int> key{resolution.X, resolution.Y};
  auto it = FContexts.find(key);
  if (it != FContexts.end()) return *it->second;
  if (FContexts.size() >= kMaxContexts) {
    FContexts.clear();
    FLastFont.Font = nullptr;
    FLastText = nullptr;
    FLastLine = nullptr;
  }
  auto context = std::make_unique<TContext>();
  context->Resolution = resolution;
  context->Pango = NewContext(resolution.Y);
  return *FContexts.emplace(key, std::move(context)).first->second;
}

void TTextEngine::DropLines(TContext& context) {
  for (auto& [key, font] : context.Fonts) font.Lines.clear();
  context.LineCount = 0;
  context.LineBytes = 0;
  FLastText = nullptr;
  FLastLine = nullptr;
}

void TTextEngine::DropFonts(TContext& context) {
  DropLines(context);
  context.Fonts.clear();
  FLastFont.Font = nullptr;
}

TTextEngine::TCachedFont& TTextEngine::FontFor(const TFontSpec& font, TResolution resolution) {
  if (FLastFont.Font && FLastFont.Size == font.Size && FLastFont.Resolution == resolution &&
      FLastFont.Name == font.Name)
    return *FLastFont.Font;
  TContext& context = ContextFor(resolution);
  const std::string key = FontKey(font);
  auto it = context.Fonts.find(key);
  if (it == context.Fonts.end()) {
    if (context.Fonts.size() >= kMaxCachedLayouts) DropFonts(context);
    // The empty line of a layout has the height of the font itself, whatever
    // glyphs a text would bring in from fallback fonts.
    TLayoutPtr layout(pango_layout_new(context.Pango.get()));
    TFontDescriptionPtr desc = Description(font.Name, Points(font), context.Resolution.Y);
    pango_layout_set_font_description(layout.get(), desc.get());
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    ++FLayoutsBuilt;
    const double top = std::floor(logical.y / kPango);
    const double bottom = std::ceil((logical.y + logical.height) / kPango);
    TCachedFont entry;
    entry.Context = &context;
    entry.Line = TFontLine{static_cast<std::int64_t>(bottom - top),
                           pango_layout_get_baseline(layout.get()) / kPango - top};
    it = context.Fonts.emplace(key, std::move(entry)).first;
  }
  FLastFont.Name = font.Name;
  FLastFont.Size = font.Size;
  FLastFont.Resolution = resolution;
  FLastFont.Font = &it->second;  // an unordered_map keeps its elements in place until erased
  return it->second;
}

const TTextEngine::TLine& TTextEngine::LineFor(const TFontSpec& font, std::string_view text,
                                               TResolution resolution) {
  TCachedFont& cached = FontFor(font, resolution);
  if (FLastLine && FLastLineFont == &cached && *FLastText == text) return *FLastLine;
  const auto remember = [&](const auto& entry) -> const TLine& {
    FLastLineFont = &cached;
    FLastText = &entry.first;
    FLastLine = &entry.second;
    return entry.second;
  };
  if (auto it = cached.Lines.find(text); it != cached.Lines.end()) return remember(*it);

  TContext& context = *cached.Context;
  if (context.LineCount >= kMaxCachedLayouts || context.LineBytes > kMaxCachedBytes)
    DropLines(context);
  const TFontLine fontLine = cached.Line;
  const TFontDescriptionPtr desc = Description(font.Name, Points(font), resolution.Y);
  const std::size_t pieceLength =
      PieceLength(std::min(FontPixels(Points(font), resolution.Y), kMaxFontPixels));
  // The layout is shaped at the vertical resolution; across, it is stretched
  // to the horizontal one, so that text keeps its shape on paper whose pixels
  // are not square.
  const double aspect = static_cast<double>(resolution.X) / resolution.Y;
  // Pango takes well-formed UTF-8 only: each byte that begins no sequence, and
  // each NUL, is shown as U+FFFD.
  const std::string valid = ValidUtf8(text);
  std::string_view rest = valid;
  TLine line;
  std::int64_t width = 0;
  while (!rest.empty()) {
    const std::string_view part = rest.substr(0, PrefixBytes(rest, pieceLength));
    rest.remove_prefix(part.size());
    TPiece piece;
    piece.Layout.reset(pango_layout_new(context.Pango.get()));
    pango_layout_set_font_description(piece.Layout.get(), desc.get());
    // One line, always: a line break in a label is shown, not obeyed.
    pango_layout_set_single_paragraph_mode(piece.Layout.get(), TRUE);
    pango_layout_set_text(piece.Layout.get(), part.data(), static_cast<int>(part.size()));
    PangoRectangle ink, logical;
    pango_layout_get_extents(piece.Layout.get(), &ink, &logical);
    ++FLayoutsBuilt;
    const double left = std::floor(logical.x / kPango * aspect);
    const double right = std::ceil((logical.x + logical.width) / kPango * aspect);
    piece.Width = static_cast<std::int64_t>(right - left);
    piece.OriginX = static_cast<double>(width) - left;
    piece.OriginY = fontLine.Baseline - pango_layout_get_baseline(piece.Layout.get()) / kPango;
    if (ink.width > 0 && ink.height > 0) {
      // Rounded out, and a pixel more on every side for the glyphs' smoothed edges.
      const auto out = [](double v, bool up) {
        return static_cast<std::int64_t>(up ? std::ceil(v) + 1 : std::floor(v) - 1);
      };
      const TRect pieceInk{out(piece.OriginX + ink.x / kPango * aspect, false),
                           out(piece.OriginY + ink.y / kPango, false),
                           out(piece.OriginX + (ink.x + ink.width) / kPango * aspect, true),
                           out(piece.OriginY + (ink.y + ink.height) / kPango, true)};
      if (line.Ink.Left >= line.Ink.Right) {
        line.Ink = pieceInk;
      } else {
        line.Ink = TRect{
            std::min(line.Ink.Left, pieceInk.Left), std::min(line.Ink.Top, pieceInk.Top),
            std::max(line.Ink.Right, pieceInk.Right), std::max(line.Ink.Bottom, pieceInk.Bottom)};
      }
    }
    width += piece.Width;
    line.Pieces.push_back(std::move(piece));
  }
  if (line.Pieces.size() == 1 && aspect == 1.0) {
    line.Run = GlyphRunOf(line.Pieces.front().Layout.get());
    if (line.Run) {
      line.Run->OriginX = line.Pieces.front().OriginX;
      line.Run->OriginY = line.Pieces.front().OriginY;
      MakeStamp(*line.Run);
    }
  }
  line.Extent = TTextExtent{width, fontLine.Height};
  line.Bytes = valid.size();
  ++context.LineCount;
  // A stamp's pixels count with the text's bytes against the cache's bound.
  context.LineBytes += text.size() + (line.Run ? line.Run->StampBits.size() * 4 : 0);
  return remember(*cached.Lines.emplace(std::string(text), std::move(line)).first);
}

const TTextEngine::TLine* TTextEngine::Shape(const TFontSpec& font, std::string_view text,
                                             TResolution resolution) {
  if (Points(font) == 0 || resolution.X <= 0 || resolution.Y <= 0) return nullptr;
  return &LineFor(font, text, resolution);
}

TTextExtent TTextEngine::Extent(const TLine* line) {
  return line ? line->Extent : TTextExtent{};
}

TRect TTextEngine::Ink(const TLine& line) {
  return line.Ink;
}

std::size_t TTextEngine::Bytes(const TLine& line) {
  return line.Bytes;
}

const TTextEngine::TGlyphRun* TTextEngine::Glyphs(const TLine& line) {
  return line.Run.get();
}

cairo_scaled_font_t* TTextEngine::Font(const TGlyphRun& run) {
  return run.Font.get();
}

std::size_t TTextEngine::Count(const TGlyphRun& run) {
  return run.Glyphs.size();
}

const TTextEngine::TStamp* TTextEngine::Stamp(const TGlyphRun& run) {
  // A stamp that covers nothing has no image; one that was not made has no size either.
  if (!run.Stamp.Image && run.StampBits.empty()) return nullptr;
  return &run.Stamp;
}

void TTextEngine::Place(const TGlyphRun& run, double x, double y, cairo_glyph_t* out) {
  // The layout's origin is the current point Draw moves to, as Cairo keeps it.
  PlaceAt(run, FixedPoint(x + run.OriginX), FixedPoint(y + run.OriginY), out);
}

void TTextEngine::PlaceAt(const TGlyphRun& run, double left, double top, cairo_glyph_t* out) {
  // As Pango's renderer works it out: each glyph placed from the layout's
  // origin in Pango units.
  const double baseline = top + run.Baseline / kPango;
  for (const TShapedGlyph& g : run.Glyphs) {
    out->index = g.Index;
    out->x = left + g.RunX / kPango + g.GlyphX / kPango;
    out->y = g.OffsetY == 0 ? baseline : baseline + g.OffsetY / kPango;
    ++out;
  }
}

void TTextEngine::ShowAt(cairo_t* cr, const TGlyphRun& run, double left, double top,
                         std::vector<cairo_glyph_t>& room) {
  room.resize(run.Glyphs.size());
  PlaceAt(run, left, top, room.data());
  cairo_set_scaled_font(cr, run.Font.get());
  if (cairo_surface_has_show_text_glyphs(cairo_get_target(cr))) {
    cairo_show_text_glyphs(cr, run.Text.data(), static_cast<int>(run.Text.size()), room.data(),
                           static_cast<int>(room.size()), run.Clusters.data(),
                           static_cast<int>(run.Clusters.size()), cairo_text_cluster_flags_t{});
  } else {
    cairo_show_glyphs(cr, room.data(), static_cast<int>(room.size()));
  }
}

void TTextEngine::Draw(cairo_t* cr, double x, double y, const TLine& line, TColor color,
                       TResolution resolution, double visibleLeft, double visibleRight) {
  if (line.Pieces.empty()) return;
  const double aspect = static_cast<double>(resolution.X) / resolution.Y;
  // Glyphs may reach a little beyond their piece; a line height is ample.
  const double margin = static_cast<double>(line.Extent.Height);
  // The source is left in the font's colour: whatever draws next sets its own.
  SetSourceColor(cr, color);
  if (line.Run && !line.Run->Clusters.empty() && aspect == 1.0) {
    // What Pango would do, without its layout and renderer: the glyphs shown
    // with their characters where the surface keeps text, alone elsewhere.
    const TGlyphRun& run = *line.Run;
    cairo_move_to(cr, x + run.OriginX, y + run.OriginY);
    double left = 0, top = 0;
    cairo_get_current_point(cr, &left, &top);
    ShowAt(cr, run, left, top, FGlyphs);
    return;
  }
  for (const TPiece& piece : line.Pieces) {
    const double left = x + piece.OriginX;
    if (left + static_cast<double>(piece.Width) + margin < visibleLeft ||
        left - margin > visibleRight)
      continue;
    if (aspect == 1.0) {
      // Square pixels need no change of the transformation, which would make
      // Cairo look the font up again for every text.
      cairo_move_to(cr, left, y + piece.OriginY);
      pango_cairo_show_layout(cr, piece.Layout.get());
      continue;
    }
    cairo_save(cr);
    cairo_translate(cr, left, y);
    cairo_scale(cr, aspect, 1.0);
    cairo_move_to(cr, 0, piece.OriginY);
    pango_cairo_show_layout(cr, piece.Layout.get());
    cairo_restore(cr);
  }
}

}  // namespace vcl::cairo::detail

namespace vcl::cairo {

struct TGlyphLine::TRun {
  std::unique_ptr<detail::TTextEngine::TGlyphRun> Run;
};

TGlyphLine::TGlyphLine(std::unique_ptr<TRun> run) : FRun(std::move(run)) {}
TGlyphLine::~TGlyphLine() = default;

std::unique_ptr<TGlyphLine> TGlyphLine::Of(PangoLayout* layout) {
  auto run = std::make_unique<TRun>();
  run->Run = detail::GlyphRunOf(layout);
  // Without its clusters a run cannot be shown where the surface keeps text.
  if (!run->Run || run->Run->Clusters.empty()) return nullptr;
  return std::unique_ptr<TGlyphLine>(new TGlyphLine(std::move(run)));
}

void TGlyphLine::Show(cairo_t* cr) const {
  // Where Pango's renderer starts: the current point as Cairo keeps it.
  double left = 0, top = 0;
  cairo_get_current_point(cr, &left, &top);
  std::vector<cairo_glyph_t> room;
  detail::TTextEngine::ShowAt(cr, *FRun->Run, left, top, room);
}

cairo_scaled_font_t* TGlyphLine::Font() const {
  return FRun->Run->Font.get();
}

void TGlyphLine::Place(double left, double top, std::vector<cairo_glyph_t>& out) const {
  const std::size_t used = out.size();
  out.resize(used + FRun->Run->Glyphs.size());
  detail::TTextEngine::PlaceAt(*FRun->Run, left, top, out.data() + used);
}

std::string ResolvedFontFamily(std::string_view name) {
  using namespace detail;
  TContextPtr context = NewContext(96);
  TFontDescriptionPtr desc = Description(name, 12, 96);
  PangoFont* font =
      pango_font_map_load_font(pango_cairo_font_map_get_default(), context.get(), desc.get());
  if (!font) return {};
  TFontDescriptionPtr described(pango_font_describe(font));
  g_object_unref(font);
  const char* family = pango_font_description_get_family(described.get());
  return family ? family : "";
}

}  // namespace vcl::cairo
