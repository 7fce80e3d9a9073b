// Text through PangoCairo: one Pango context per device resolution, hinted
// metrics, and a bounded cache of shaped layouts so that a label is shaped
// once however often it is measured and drawn.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Device.h"

namespace vcl::cairo::detail {

// Pixels per inch across and down.
struct TResolution {
  int X = 96;
  int Y = 96;
  friend bool operator==(const TResolution&, const TResolution&) = default;
};

// Font sizes beyond this many device pixels are drawn at this size.
inline constexpr double kMaxFontPixels = 4096;
// The cache is emptied when it would grow past this many texts, or this many
// bytes of them and their stamps.
inline constexpr std::size_t kMaxCachedLayouts = 4096;
inline constexpr std::size_t kMaxCachedBytes = std::size_t{1} << 22;

class TTextEngine {
 public:
  TTextEngine();
  ~TTextEngine();
  TTextEngine(const TTextEngine&) = delete;
  TTextEngine& operator=(const TTextEngine&) = delete;

  // A text shaped in one font at one resolution; it stays valid until the
  // engine is next asked for a text.
  struct TLine;
  // `text` shaped in `font`, or null when there is nothing to measure or draw
  // (a size of 0 points, a resolution that is not positive).
  const TLine* Shape(const TFontSpec& font, std::string_view text, TResolution resolution);
  // The logical extent of a shaped line in whole device pixels: the width
  // rounded out, the height that of the font's line, the same for every text
  // in one font; nothing for null.
  static TTextExtent Extent(const TLine* line);
  // The pixels the glyphs of `line` can touch, relative to the top-left
  // corner of its cell; empty when it shows nothing.
  static TRect Ink(const TLine& line);
  // The bytes of text Pango was given for `line`: no more glyphs than that.
  static std::size_t Bytes(const TLine& line);
  // The glyphs of a line that Pango would show with one call of
  // cairo_show_glyphs: one piece, one font, no glyph it draws itself (a box
  // for a missing character).
  struct TGlyphRun;
  // Those of `line`, or null when it must be drawn by Pango.
  static const TGlyphRun* Glyphs(const TLine& line);
  static cairo_scaled_font_t* Font(const TGlyphRun& run);
  static std::size_t Count(const TGlyphRun& run);
  // Writes Count(run) glyphs of `run` to `out` where Draw would show them for
  // a cell whose top-left corner is at (x, y) of an untransformed context.
  static void Place(const TGlyphRun& run, double x, double y, cairo_glyph_t* out);
  // The same for the layout's origin at (left, top), as Cairo keeps it.
  static void PlaceAt(const TGlyphRun& run, double left, double top, cairo_glyph_t* out);
  // What one call of cairo_show_glyphs with the glyphs of a run leaves on an
  // image, as the coverage of each pixel (an A8 image whose top-left pixel
  // lies at (Left, Top) from the top-left corner of the cell): blending a
  // colour through it onto the image gives the pixels of that call, for a
  // cell on any whole pixel.
  struct TStamp {
    pixman_image_t* Image = nullptr;
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  };
  // The stamp of `run`, or null when the pixels of its call are not known
  // to be those of one blend (see MakeStamp in the source).
  static const TStamp* Stamp(const TGlyphRun& run);
  // Shows `run` with the layout's origin at (left, top), as Pango's renderer
  // does: with its characters where the surface keeps text. `room` holds the
  // placed glyphs.
  static void ShowAt(cairo_t* cr, const TGlyphRun& run, double left, double top,
                     std::vector<cairo_glyph_t>& room);
  TTextExtent Measure(const TFontSpec& font, std::string_view text, TResolution resolution) {
    return Extent(Shape(font, text, resolution));
  }
  // Draws `line` in `color` with the top-left corner of its cell at (x, y),
  // in the device pixels of `cr`'s user space; only the parts near the
  // columns visibleLeft to visibleRight are drawn. The source of `cr` is left
  // in that colour.
  void Draw(cairo_t* cr, double x, double y, const TLine& line, TColor color,
            TResolution resolution, double visibleLeft, double visibleRight);

  std::size_t LayoutsBuilt() const { return FLayoutsBuilt; }

 private:
  struct TPiece;
  struct TFontLine;
  struct TCachedFont;
  struct TContext;

  TContext& ContextFor(TResolution resolution);
  TCachedFont& FontFor(const TFontSpec& font, TResolution resolution);
  const TLine& LineFor(const TFontSpec& font, std::string_view text, TResolution resolution);
  // Forgets the texts of every font, or every font, of `context`.
  void DropLines(TContext& context);
  void DropFonts(TContext& context);

  std::map<std::pair<int, int>, std::unique_ptr<TContext>> FContexts;
  std::size_t FLayoutsBuilt = 0;
  std::vector<cairo_glyph_t> FGlyphs;  // the glyphs Draw shows, kept for their room
  // The font and the line found last: a ruler draws its labels in one font,
  // and measures and draws each label in a row, so most lookups ask for them
  // again. Both are null once the cache that held them is emptied.
  struct TLastFont {
    std::string Name;
    int Size = 0;
    TResolution Resolution;
    TCachedFont* Font = nullptr;
  } FLastFont;
  const TCachedFont* FLastLineFont = nullptr;
  const std::string* FLastText = nullptr;  // the key of FLastLine in its font's lines
  const TLine* FLastLine = nullptr;
};

}  // namespace vcl::cairo::detail
