// The device shared by control canvases and the PDF printer: the platform's
// pixel rules carried out as whole-pixel rectangle fills on a cairo_t, and
// text through the text engine.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "CairoContext.h"
#include "TextEngine.h"
#include "vcl/Device.h"

namespace vcl::cairo::detail {

// What waits to be drawn on one drawing context. Each Cairo fill, and each
// call that shows glyphs, costs far more than the few pixels of a tick or a
// label, so fills in one colour that follow each other are gathered into one
// path and filled together, and the glyphs of labels in one font and colour
// are shown together. Only for raster surfaces without antialiasing of
// shapes, where that gives the same pixels: on paper and in SVG one path of
// many rectangles is drawn otherwise than the rectangles one by one, and
// text stays text. Whoever owns the context flushes it before the pixels are
// read or drawn by anything but a device.
//
// The fills wait in runs of one colour, drawn in their order, and the labels
// in runs of glyphs drawn in theirs: after the fills that came before the
// first fill that touches a waiting label's ink, and before that fill and
// every fill after it; a label that touches one of those draws what waits
// first. So every fill and label is drawn after everything it was drawn
// after, as far as their pixels meet, and the pixels are those of drawing
// every operation in its turn. No two labels of one run touch (glyphs shown
// in one call are blended together, not one over the other), and a
// rectangle that a later one of another colour wholly covers is dropped, as
// its pixels would all be painted over (a border under a bevel).
//
// A label that touches a waiting one (long numbers closer than their width)
// would need a call of its own. On an RGB24 image it is blended instead
// through its stamp (TTextEngine::Stamp), the coverage its own call would
// leave, by one pixman composite in its turn among the runs: the same
// arithmetic on the same coverage as the call, at a fraction of its cost.
class TDrawBatch {
 public:
  TDrawBatch() = default;
  ~TDrawBatch();
  TDrawBatch(const TDrawBatch&) = delete;
  TDrawBatch& operator=(const TDrawBatch&) = delete;
  // Whether labels may wait too (a context without a transformation of its
  // own).
  void SetGlyphs(bool glyphs) { FGlyphs = glyphs; }
  bool TakesGlyphs() const { return FGlyphs; }
  // The RGB24 image surface, unscaled, that the context draws on, if it is
  // one: its fills are written to its pixels, the very values Cairo's fill of
  // whole pixels in an opaque colour writes, without building a path.
  void SetImage(cairo_surface_t* image) { FImage = image; }
  // Adds the pixels `rect` of `cr`'s user space to fill in `color`.
  void Add(cairo_t* cr, TColor color, const TRect& rect);
  // Adds `count` glyphs of `font` in `color`, written by `place` to the
  // buffer it is given, which touch only the pixels `ink`.
  // `stamp`, when not null, is the glyphs' coverage with the top-left corner
  // of their cell at `cell`.
  template <class Place>
  void AddGlyphs(cairo_t* cr, cairo_scaled_font_t* font, TColor color, const TRect& ink,
                 std::size_t count, const TTextEngine::TStamp* stamp, TPoint cell, Place place) {
    if (PrepareGlyphs(cr, font, color, ink, stamp, cell)) return;
    const std::size_t used = FGlyphList.size();
    FGlyphList.resize(used + count);
    place(FGlyphList.data() + used);
  }
  // Draws what waits.
  void Flush();

 private:
  // The pixels of waiting labels, side by side for a quick search.
  class TRects {
   public:
    void Add(const TRect& r);
    // Whether `r` touches one of them from the `from`-th on.
    bool Touches(const TRect& r, std::size_t from = 0) const;
    void Clear();
    std::size_t Size() const { return FLeft.size(); }

   private:
    std::vector<std::int32_t> FLeft, FTop, FRight, FBottom;
  };
  // Runs that wait at most; then everything is drawn.
  static constexpr std::size_t kMaxRuns = 16;
  static constexpr std::size_t kMaxGlyphRuns = 64;
  // The pixels that the mask of a run of labels may hold beyond their ink
  // before the next label far from them starts a run of its own: a call of
  // cairo_show_glyphs costs about as much as blending that many.
  static constexpr std::int64_t kMaxSpareMaskPixels = 2048;
  // A run of fills in one colour.
  struct TRun {
    TColor Color = 0;
    std::vector<TRect> Rects;
  };
  // A run of glyphs in one font and colour: FGlyphList from Begin, the inks
  // of FInk from FirstInk, up to the next run's.
  struct TGlyphRun {
    cairo_scaled_font_t* Font = nullptr;  // referenced
    TColor Color = 0;
    std::size_t Begin = 0;
    std::size_t FirstInk = 0;
    TRect Box;              // around its labels' ink
    std::int64_t Area = 0;  // of its labels' inks
    // A label blended through its stamp, with no glyphs, when not null.
    const TTextEngine::TStamp* Stamp = nullptr;
    TPoint Cell;
  };
  // Makes room for a label; true when it waits as a stamp, with no glyphs.
  bool PrepareGlyphs(cairo_t* cr, cairo_scaled_font_t* font, TColor color, const TRect& ink,
                     const TTextEngine::TStamp* stamp, TPoint cell);
  // Blends the stamp of `run` onto the image.
  void Stamp(const TGlyphRun& run);
  // The image as pixman sees it, and a solid colour; made anew only when
  // the image's pixels or the colour change.
  pixman_image_t* Target();
  pixman_image_t* Solid(TColor color);

  // Fills the waiting runs from `from` up to `to`.
  void FillRuns(std::size_t from, std::size_t to);
  bool WriteRuns(std::size_t from, std::size_t to);
  // Whether a fill that waits over the glyphs touches `ink`.
  bool FillsOverTouch(const TRect& ink) const;

  bool FGlyphs = false;
  cairo_surface_t* FImage = nullptr;
  cairo_t* FCr = nullptr;   // of everything waiting
  std::vector<TRun> FRuns;  // the first FRunCount wait; the others keep their room
  std::size_t FRunCount = 0;
  // Whether the runs from FFirstOver on are drawn after the glyphs: the
  // first fill that touched a waiting label's ink, and every fill after it.
  bool FOverGlyphs = false;
  std::size_t FFirstOver = 0;
  std::vector<TGlyphRun> FGlyphRuns;
  TRects FInk;
  std::vector<cairo_glyph_t> FGlyphList;
  pixman_image_t* FTarget = nullptr;
  unsigned char* FTargetData = nullptr;
  int FTargetWidth = 0, FTargetHeight = 0, FTargetStride = 0;
  pixman_image_t* FSolid = nullptr;
  TColor FSolidColor = 0;
};

// What a vector drawing (an SVG picture, a PDF page) may still take. Every
// element it is given stays in the document, so a drawing is refused, with no
// file written, once it would hold more than its limit; from then on nothing
// more is drawn on it.
class TElementBudget {
 public:
  explicit TElementBudget(std::int64_t limit) : FLeft(limit) {}
  // Takes `count` elements, or none and false when fewer are left.
  bool Take(std::int64_t count) {
    if (count > FLeft) {
      FLeft = -1;
      return false;
    }
    FLeft -= count;
    return true;
  }
  // Whether some element did not fit.
  bool Exceeded() const { return FLeft < 0; }

 private:
  std::int64_t FLeft;
};

// Where the operations of a device land at one moment: device coordinates
// plus Offset are pixels of Cr's user space, and only pixels inside Clip
// (in those pixels) are touched. With no Cr nothing is drawn. Fills, and
// labels where it takes them, wait in Batch, the context's own; without one
// each rectangle is filled and each label drawn at once.
// A vector drawing counts what it is given in Elements; a raster one has
// none, and bounds its text by the pixels it covers instead (see
// TCairoDevice::Text).
struct TDrawTarget {
  cairo_t* Cr = nullptr;
  TPoint Offset;
  TRect Clip;
  TDrawBatch* Batch = nullptr;
  TElementBudget* Elements = nullptr;
};

// How many times over a raster device's text (its glyphs and backgrounds)
// may cover the pixels of its clip between two rectangles that paint the
// whole clip. Text costs the pixels it covers, and labels in a huge font laid
// over each other could cover a picture thousands of times; the text of an
// ordinary pass covers a fraction of its control.
inline constexpr std::int64_t kMaxTextLayers = 4;

class TCairoDevice : public TDevice {
 public:
  TCairoDevice(std::string_view name, std::shared_ptr<TTextEngine> text);

  std::string_view Name() const override { return FName; }
  int PixelsPerInch() const override { return Resolution().Y; }
  void Line(TPoint from, TPoint to, TColor pen) override;
  void Rectangle(const TRect& rect, std::optional<TColor> pen,
                 std::optional<TColor> brush) override;
  void Text(TPoint at, std::string_view text, const TFontSpec& font,
            std::optional<TColor> background) override;
  TTextExtent MeasureText(const TFontSpec& font, std::string_view text) override;
  void Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight, std::int64_t width) override;

 protected:
  // Read at every operation, so that a device follows its control or job.
  virtual TDrawTarget Target() const = 0;
  virtual TResolution Resolution() const = 0;

 private:
  std::string_view FName;
  std::shared_ptr<TTextEngine> FText;
  // Raster only: the pixels text may still cover until a rectangle paints
  // the whole clip again; none: kMaxTextLayers times the clip's pixels.
  std::optional<std::int64_t> FTextPixelsLeft;
};

}  // namespace vcl::cairo::detail
