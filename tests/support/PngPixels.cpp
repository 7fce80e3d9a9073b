/*
 * Copies the pixels of a Cairo image surface into a plain list of colours, for a surface the
 * caller keeps or for one decoded from a PNG file and released here.
 */
#include "support/PngPixels.h"

#include <cairo.h>

namespace testsupport {

TPixels PixelsOf(cairo_surface_t* image) {
  cairo_surface_flush(image);
  TPixels pixels;
  pixels.Width = cairo_image_surface_get_width(image);
  pixels.Height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < pixels.Height; ++y) {
    // Rows lie stride bytes apart, which can be more than four bytes times the width.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < pixels.Width; ++x) pixels.Values.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

std::optional<TPixels> ReadPng(const std::filesystem::path& path) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  std::optional<TPixels> result;
  // A failed read still yields a surface, in an error state, which must be destroyed too.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) result = PixelsOf(surface);
  cairo_surface_destroy(surface);
  return result;
}

}  // namespace testsupport
