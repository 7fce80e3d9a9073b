// The drawing device behind a canvas: a small, complete set of operations.
// TCanvas resolves pen, brush, font and the pen position, so a device always
// receives whole operations with plain RGB colours, in the coordinates of the
// canvas (device pixels).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vcl/Color.h"
#include "vcl/Export.h"
#include "vcl/Geometry.h"

namespace vcl {

// The font of one text operation. Color is a plain RGB value.
struct TFontSpec {
  std::string_view Name;
  int Size = 0;  // points
  TColor Color = clBlack;
  // The TFont's Version(), or 0 for none: two specs of one version other
  // than 0 have the same name, size and colour.
  std::uint64_t Version = 0;
};

struct TTextExtent {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  friend bool operator==(const TTextExtent&, const TTextExtent&) = default;
};

class VCL_API TDevice {
 public:
  virtual ~TDevice() = default;

  // What the canvas is, for diagnostics and traces: "control" or "printer".
  virtual std::string_view Name() const = 0;
  // Pixels per inch that turn font points into pixels (vertical resolution).
  virtual int PixelsPerInch() const = 0;
  // A paint pass of the control whose canvas this is begins or ends (passes
  // nest). Between the two the control's paint context stays as it was when
  // the pass began, so a device may keep what it reads from it.
  virtual void PassBegins() {}
  virtual void PassEnds() {}

  // A one-pixel line from `from` up to, not including, `to`.
  virtual void Line(TPoint from, TPoint to, TColor pen) = 0;
  // Outline of pixels Left..Right-1 and Top..Bottom-1 with `pen` (none when
  // empty) and the inside filled with `brush` (none when empty).
  virtual void Rectangle(const TRect& rect, std::optional<TColor> pen,
                         std::optional<TColor> brush) = 0;
  // Text with the top-left corner of its cell at `at`; with a background the
  // cell (its extent) is filled first.
  virtual void Text(TPoint at, std::string_view text, const TFontSpec& font,
                    std::optional<TColor> background) = 0;
  // The logical extent of one line of text in whole device pixels.
  virtual TTextExtent MeasureText(const TFontSpec& font, std::string_view text) = 0;
  // A 3-D frame `width` pixels wide along the inside of `rect`: top and left
  // edges in `topLeft`, bottom and right edges in `bottomRight`. A width of 0
  // or less draws nothing.
  virtual void Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight,
                       std::int64_t width) = 0;
};

// The synthetic metrics of the recording platform: em = Round(size × dpi / 72);
// every character is (em + 1) div 2 wide, every text em + em div 4 high.
VCL_API TTextExtent SyntheticTextExtent(int size, int pixelsPerInch, std::string_view text);

// The part of the synthetic metrics that depends on the font size and the
// resolution only, for a device that measures many texts of one font.
struct TSyntheticMetrics {
  std::int64_t CharWidth = 0;
  std::int64_t Height = 0;
};
VCL_API TSyntheticMetrics SyntheticMetrics(int size, int pixelsPerInch);
VCL_API TTextExtent SyntheticTextExtent(const TSyntheticMetrics& metrics, std::string_view text);

}  // namespace vcl
