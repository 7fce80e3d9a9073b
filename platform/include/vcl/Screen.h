// The screen: its width in pixels and its resolution.
#pragma once

#include "vcl/Export.h"

namespace vcl {

class TScreen {
 public:
  TScreen() = default;
  TScreen(int width, int height, int pixelsPerInch)
      : FWidth(width), FHeight(height), FPixelsPerInch(pixelsPerInch) {}

  int Width() const { return FWidth; }
  void SetWidth(int value) { FWidth = value; }
  int Height() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
  friend bool operator==(const TScreen&, const TScreen&) = default;

 private:
  int FWidth = 1920;
  int FHeight = 1080;
  int FPixelsPerInch = 96;
};

// The application's screen (1920 by 1080 pixels at 96 pixels per inch until
// told otherwise): the default of every paint pass whose host gives it no
// screen of its own (vcl/PaintContext.h). Set it up before other threads use
// the library; a host with a monitor of its own hands that in instead.
VCL_API TScreen& Screen();

}  // namespace vcl
