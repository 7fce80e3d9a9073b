// Reading a PNG file the way a viewer shows it: Cairo decodes it, each pixel
// kept as its 0xRRGGBB colour.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace testsupport {

// A picture, one value per pixel, row by row: a 0xRRGGBB colour (or a grey level).
struct TPixels {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Values;
  std::uint32_t At(int x, int y) const {
    return Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
  }
};

// The pixels of an image surface (RGB24 or ARGB32), the alpha byte left out.
TPixels PixelsOf(cairo_surface_t* image);

// The PNG file at `path` as Cairo decodes it, or nothing when Cairo cannot.
std::optional<TPixels> ReadPng(const std::filesystem::path& path);

}  // namespace testsupport
