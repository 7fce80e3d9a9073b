// A laid-out line of Pango text kept as the glyphs Pango's Cairo renderer
// shows for it, so that it is drawn again without the layout and the
// renderer: the same pixels as pango_cairo_show_layout, at a fraction of its
// cost. The text engine of the control canvases draws its labels so.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <vector>

#include "vcl/Export.h"

namespace vcl::cairo {

class VCL_API TGlyphLine {
 public:
  // The glyphs of `layout`'s single line, or null when Pango must draw it
  // itself (more than one line or font, a glyph it draws as a box, a run
  // whose characters it cannot give with them).
  static std::unique_ptr<TGlyphLine> Of(PangoLayout* layout);
  ~TGlyphLine();
  TGlyphLine(const TGlyphLine&) = delete;
  TGlyphLine& operator=(const TGlyphLine&) = delete;

  // Shows the line as pango_cairo_show_layout shows its layout at the
  // current point of `cr`, in the current source.
  void Show(cairo_t* cr) const;
  // The font of its glyphs, and the glyphs themselves appended to `out` where
  // Show places them with the current point at (left, top) of a context
  // without a transformation of its own.
  cairo_scaled_font_t* Font() const;
  void Place(double left, double top, std::vector<cairo_glyph_t>& out) const;

  struct TRun;

 private:
  explicit TGlyphLine(std::unique_ptr<TRun> run);
  std::unique_ptr<TRun> FRun;
};

}  // namespace vcl::cairo
