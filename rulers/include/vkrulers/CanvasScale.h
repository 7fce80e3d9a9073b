// The scale of a ruler along a canvas (an image or drawing editor's ruler):
// where each value of the document lies on the ruler, which ticks stand
// where and which of them carry a label, chosen from the ruler's length in
// pixels. The ticks are never closer than a few pixels and the labels never
// run into each other or into the next labelled tick; every label stands on
// a multiple of the label step, so that a scroll moves each tick and label
// with the canvas and none jumps to another value; 0 is labelled whenever it
// is in sight. Nothing here draws: a widget of any toolkit lays the scale out
// and draws the ticks and labels it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vkrulers/Export.h"

namespace vkrulers {

// The value ↔ pixel mapping of one ruler: value v lies at pixel
// Origin + v × PixelsPerUnit, counted from the ruler's start (its left or top
// edge) in the widget's own (logical) pixels.
struct VKRULERS_API TCanvasView {
  double Origin = 0;         // where the value 0 lies, in or out of the ruler
  double PixelsPerUnit = 1;  // widget pixels per document unit, above 0
  double Length = 0;         // the ruler's length in pixels

  // The view that shows lower … upper over `length` pixels; none unless all
  // three are finite, lower < upper and length > 0.
  static std::optional<TCanvasView> OfRange(double lower, double upper, double length);
  // The view of a ruler along a scrolled canvas: the document's 0 at
  // `contentOrigin` of the scrolled content (the coordinates a GtkAdjustment
  // or a QScrollBar counts in), the content scrolled by `scrollValue`, the
  // ruler's start `rulerOffset` pixels after the viewport's. A scroll by k
  // pixels moves Origin by exactly k.
  static TCanvasView OfScroll(double contentOrigin, double scrollValue, double rulerOffset,
                              double pixelsPerUnit, double length);

  // Whether the view maps values at all: Origin, PixelsPerUnit and Length finite,
  // PixelsPerUnit and Length above 0.
  bool Valid() const;
  double PixelOf(double value) const { return Origin + value * PixelsPerUnit; }
  double ValueAt(double pixel) const { return (pixel - Origin) / PixelsPerUnit; }
  double Lower() const { return ValueAt(0); }
  double Upper() const { return ValueAt(Length); }
};

// The pixels lower … upper covers on the ruler, clipped to it, with the
// values in any order; none when it is not in sight, the view is not valid
// or a value is not finite.
VKRULERS_API std::optional<std::pair<double, double>> HighlightSpan(const TCanvasView& view,
                                                                    double from, double to);

// The width in pixels a label's text takes along the ruler, in the font it is
// drawn in (along the ruler, also for a vertical ruler that turns its labels).
using TLabelWidth = std::function<double(std::string_view text)>;

// What the scale keeps between ticks and labels, in pixels.
struct TCanvasSpacing {
  double MinTickSpacing = 5;  // the least distance between two neighbouring ticks
  double LabelGap = 3;        // from a labelled tick to the start of its label
  double LabelPadding = 6;    // from the end of a label to the next labelled tick
};

struct TCanvasTick {
  double Pixel;  // along the ruler, not rounded
  double Value;
  int Level;  // 0 for a labelled tick, 1, 2, 3 for the finer ones
};

struct TCanvasLabel {
  double Pixel;  // of its tick
  double Start;  // where the text begins: Pixel + LabelGap
  double Width;
  double Value;
  std::string Text;
};

struct TCanvasLayout {
  // The value between two labels, and the finer steps of the ticks between
  // them, each dividing the one before; empty when nothing is drawn.
  double LabelStep = 0;
  std::vector<double> SubSteps;
  int Decimals = 0;  // of the labels
  // In order along the ruler: every tick in sight, and every label whose
  // text reaches into sight (a label may begin before the ruler's start, or
  // end after its end, where the ruler cuts it off). A ruler on which not
  // even one label fits shows its ticks only.
  std::vector<TCanvasTick> Ticks;
  std::vector<TCanvasLabel> Labels;
};

// The most tick levels a scale draws: the labelled one and three finer.
inline constexpr int kCanvasTickLevels = 4;

// The scale of `view`, its labels measured with `width`. An invalid view,
// or one whose values are too large for its pixels to tell them apart, has
// no ticks.
VKRULERS_API TCanvasLayout LayOutCanvasScale(const TCanvasView& view, const TLabelWidth& width,
                                             const TCanvasSpacing& spacing = {});

// A label's text: `value` with `decimals` decimals in the C locale, "-" before a
// negative one; 0 (and what rounds to it) as a plain "0"; in exponent form
// from 1e15 on.
VKRULERS_API std::string CanvasLabelText(double value, int decimals);

// How long a tick of `level` is across a ruler `breadth` pixels thick, the
// ticks standing on one edge and the labels ending `labelEnd` pixels from the
// other: a labelled tick crosses the whole ruler, the finer ones stay clear
// of the labels and get shorter by level.
VKRULERS_API double CanvasTickLength(int level, double breadth, double labelEnd);

}  // namespace vkrulers
