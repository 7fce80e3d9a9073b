// The canvas brush: fills rectangles and, while solid, the cell behind text.
#pragma once

#include <cstdint>

#include "vcl/Color.h"

namespace vcl {

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle style) { FStyle = style; }

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

}  // namespace vcl
