// The canvas pen: colour and style of lines and rectangle outlines, one pixel wide.
#pragma once

#include <cstdint>

#include "vcl/Color.h"

namespace vcl {

enum TPenStyle : std::uint8_t { psSolid, psClear };

class TPen {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle style) { FStyle = style; }

 private:
  TColor FColor = clBlack;
  TPenStyle FStyle = psSolid;
};

}  // namespace vcl
