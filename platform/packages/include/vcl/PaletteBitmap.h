// Palette bitmaps: the small 4-bit pictures the component palette shows for
// each class, read from a package's bitmap resources and written as .bmp files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vcl/Color.h"
#include "vcl/Exceptions.h"
#include "vcl/Export.h"

namespace vcl {

// Bitmap data that cannot be read (wrong format, truncated, out of range).
class VCL_API EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// Sixteen plain RGB colours a 4-bit bitmap indexes.
using TPalette16 = std::array<TColor, 16>;

// The standard 16-colour palette: black, maroon, green, olive, navy, purple,
// teal, gray, silver, red, lime, yellow, blue, fuchsia, aqua, white.
VCL_API const TPalette16& StandardPalette16();

// A picture of at most kMaxSide by kMaxSide pixels, 4 bits per pixel: each
// pixel is an index into its 16-colour palette.
class VCL_API TPaletteBitmap {
 public:
  static constexpr int kMaxSide = 256;
  static constexpr int kColorCount = 16;

  // A width by height bitmap filled with palette index 0; raises
  // EInvalidGraphic for a side outside 1 to kMaxSide.
  TPaletteBitmap(int width, int height, const TPalette16& palette = StandardPalette16());

  // Reads a device-independent bitmap as a bitmap resource holds it: a
  // 40-byte BITMAPINFOHEADER, the colour table, then the rows (bottom-up or
  // top-down), 4 bits per pixel, uncompressed. Raises EInvalidGraphic naming
  // what is wrong.
  static TPaletteBitmap FromDib(std::span<const std::uint8_t> dib);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  const TPalette16& Palette() const { return FPalette; }
  // The palette index at (x, y), y counted from the top; raises
  // EInvalidGraphic outside the bitmap.
  int Index(int x, int y) const;
  void SetIndex(int x, int y, int index);
  // The colour at (x, y).
  TColor Pixel(int x, int y) const { return FPalette[static_cast<std::size_t>(Index(x, y))]; }

  // The same picture as a device-independent bitmap (bottom-up, 16-entry colour table).
  std::vector<std::uint8_t> ToDib() const;
  // The same picture as the contents of a .bmp file.
  std::string ToBmpFile() const;

  bool operator==(const TPaletteBitmap&) const = default;

 private:
  std::size_t Offset(int x, int y) const;

  int FWidth;
  int FHeight;
  TPalette16 FPalette;
  std::vector<std::uint8_t> FIndices;  // one per pixel, row by row from the top
};

}  // namespace vcl
