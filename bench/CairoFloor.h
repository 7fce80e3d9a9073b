// The floors of a Cairo pass, drawn by direct Cairo and Pango calls with
// every Pango layout shaped beforehand:
//
// - the replay: the rectangles, lines, texts and frames that the pass drew,
//   each drawn again (one fill per run of rectangles in one colour, one shown
//   layout per text), what the pass paints over included;
// - the picture: the least work that draws the same pixels. A rectangle that
//   a later one wholly covers is not drawn at all (a border under a bevel);
//   the others are filled one colour at a time, each joining the fill of its
//   colour that nothing drawn between them overlaps it from (the ticks of a
//   ruler in one fill over the background), and every text is shown as its
//   cached layout after the fills, unless a fill paints over it;
// - the glyph picture: the same fills, and the texts' glyphs shaped
//   beforehand and shown by as few calls of cairo_show_glyphs as give the
//   same pixels: the texts in a row of one font and colour that touch no
//   pixel of each other in one call (glyphs of one call that overlap are
//   blended through one mask, not one over the other), unless a fill between
//   them paints over the earlier ones and under a later one. On paper texts
//   stay Pango layouts.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "vcl/Geometry.h"
#include "vcl/backends/Recording.h"

namespace vkbench {

// Where the records of one canvas are drawn: a context whose user space is in
// the canvas's device pixels, its resolution, and the device pixels a pass may
// touch there. Rectangles of one colour that follow each other are filled
// together only where that draws the same pixels: on a raster surface without
// antialiasing, not on paper.
struct TFloorCanvas {
  cairo_t* Cr = nullptr;
  int DpiX = 96;
  int DpiY = 96;
  vcl::TRect Clip;
  bool GatherFills = true;
};

enum class TFloorKind { Replay, Picture, Glyphs };

class TCairoFloor {
 public:
  // Prepares the drawing of `records` on the canvases named in `canvases`;
  // raises std::runtime_error for a record of another canvas or a slanted
  // line (the rulers draw none).
  TCairoFloor(const std::vector<vcl::recording::TRecord>& records,
              const std::map<std::string, TFloorCanvas, std::less<>>& canvases,
              TFloorKind kind = TFloorKind::Replay);
  ~TCairoFloor();
  TCairoFloor(const TCairoFloor&) = delete;
  TCairoFloor& operator=(const TCairoFloor&) = delete;

  // Draws everything once.
  void Draw() const;

  std::size_t Fills() const;
  std::size_t Texts() const;

 private:
  struct TColorRGB {
    double R = 0, G = 0, B = 0;
    bool operator==(const TColorRGB&) const = default;
  };
  struct TFill {
    cairo_t* Cr;
    TColorRGB Color;
    std::vector<vcl::TRect> Rects;
  };
  struct TShownText {
    cairo_t* Cr;
    TColorRGB Color;
    PangoLayout* Layout;
    double X, Y;    // where the layout's top-left corner goes
    double Aspect;  // horizontal over vertical resolution
    // For the glyph picture: the glyphs as Pango's renderer places them, in
    // one font, shown instead of the layout (and those of the texts shown
    // with them); no font where the layout is shown.
    cairo_scaled_font_t* Font = nullptr;
    std::vector<cairo_glyph_t> Glyphs;
  };

  // A rectangle of the pass: drawn as it comes (replay), or painted into the
  // picture's map.
  void AddFill(const TFloorCanvas& canvas, vcl::TColor color, const vcl::TRect& rect);
  void AppendFill(const TFloorCanvas& canvas, vcl::TColor color, const vcl::TRect& rect);
  // The picture's fills, one per colour (per rectangle where fills are not
  // gathered), then its texts.
  void EmitPicture();
  // The fills drawn after the first k texts, for each k, in groups of one
  // colour.
  struct TFillGroup {
    const TFloorCanvas* Canvas;
    vcl::TColor Color;
    std::vector<vcl::TRect> Rects;
  };
  using TFillLayers = std::vector<std::vector<TFillGroup>>;
  void EmitFills(const std::vector<TFillGroup>& groups);
  // The glyph picture: the texts in as few calls as give the same pixels.
  void EmitGlyphPicture(const TFillLayers& layers);
  // The glyphs of `shown`'s layout as Pango's renderer places them, with its
  // font; false when it would draw more than one run of one font.
  static bool PlaceGlyphs(TShownText& shown);
  void AddText(const vcl::recording::TTextRecord& text, const TFloorCanvas& canvas);
  PangoContext* ContextFor(int dpiX, int dpiY);

  // The pass's rectangles and texts as they came, for the picture.
  struct TPaint {
    const TFloorCanvas* Canvas;
    vcl::TColor Color;
    vcl::TRect Rect;
    std::size_t TextsBefore;  // the texts the pass drew before it
  };
  TFloorKind FKind;
  std::vector<TPaint> FPaints;
  std::vector<TShownText> FPictureTexts;
  std::vector<std::pair<const TFloorCanvas*, vcl::TRect>> FTextReach;

  std::vector<std::variant<TFill, TShownText>> FOps;
  std::map<std::pair<int, int>, PangoContext*> FContexts;
  std::vector<PangoLayout*> FLayouts;
  std::vector<cairo_scaled_font_t*> FFonts;  // referenced by the shown texts
};

// The number of pixels in which two image surfaces of one size and format
// differ; every pixel when their sizes or formats differ.
std::size_t DifferingPixels(cairo_surface_t* a, cairo_surface_t* b);

}  // namespace vkbench
