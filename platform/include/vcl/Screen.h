// The screen: its width in pixels and its resolution.
#pragma once

#include "vcl/Export.h"

namespace vcl {

class TScreen {
 public:
  int Width() const { return FWidth; }
  void SetWidth(int value) { FWidth = value; }
  int Height() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value) { FPixelsPerInch = value; }

 private:
  int FWidth = 1920;
  int FHeight = 1080;
  int FPixelsPerInch = 96;
};

// The application's screen (1920 by 1080 pixels at 96 pixels per inch until told otherwise).
VCL_API TScreen& Screen();

}  // namespace vcl
