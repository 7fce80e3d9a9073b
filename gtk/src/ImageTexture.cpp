#include "vkrulers-gtk/ImageTexture.h"

#include <cstring>

namespace vkrulers::gtk {

GdkTexture* TextureFromImage(cairo_surface_t* image, int x, int y, int width, int height) {
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  auto* pixels = static_cast<guint32*>(g_malloc(rowBytes * static_cast<std::size_t>(height)));
  for (int row = 0; row < height; ++row) {
    guint32* target = pixels + static_cast<std::size_t>(row) * width;
    std::memcpy(target, data + static_cast<std::size_t>(y + row) * stride + x * 4, rowBytes);
    // An RGB24 image leaves its top byte unused: it is made opaque.
    for (int column = 0; column < width; ++column) target[column] |= 0xFF000000u;
  }
  GBytes* bytes = g_bytes_new_take(pixels, rowBytes * static_cast<std::size_t>(height));
  // GDK_MEMORY_DEFAULT is Cairo's native-endian ARGB32.
  GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, rowBytes);
  g_bytes_unref(bytes);
  return texture;
}

}  // namespace vkrulers::gtk
