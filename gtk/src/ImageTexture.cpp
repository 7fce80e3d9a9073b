#include "vkrulers-gtk/ImageTexture.h"

#include <mutex>
#include <vector>

namespace vkrulers::gtk {
namespace {

// Pixel buffers of textures GTK has let go of, kept for the next textures of
// their size: a buffer of a ruler's picture is large enough for malloc to map
// it afresh each time, and touching new pages costs more than the copy.
struct TBufferPool {
  std::mutex Lock;
  std::vector<std::pair<std::size_t, void*>> Free;
  static constexpr std::size_t kMost = 4;

  void* Take(std::size_t size) {
    {
      const std::lock_guard guard(Lock);
      for (auto it = Free.begin(); it != Free.end(); ++it) {
        if (it->first == size) {
          void* buffer = it->second;
          Free.erase(it);
          return buffer;
        }
      }
    }
    return g_malloc(size);
  }
  void Give(std::size_t size, void* buffer) {
    {
      const std::lock_guard guard(Lock);
      if (Free.size() < kMost) {
        Free.emplace_back(size, buffer);
        return;
      }
    }
    g_free(buffer);
  }
};

TBufferPool& Pool() {
  // Left to the end of the process: textures may be let go of at exit.
  static auto* pool = new TBufferPool;
  return *pool;
}

struct TBuffer {
  std::size_t Size;
  void* Data;
};

}  // namespace

void CopyImagePixels(cairo_surface_t* image, int x, int y, cairo_surface_t* target) {
  cairo_surface_flush(image);
  cairo_t* cr = cairo_create(target);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(image, &sx, &sy);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, image, -x / sx, -y / sy);
  cairo_paint(cr);
  cairo_destroy(cr);
}

GdkTexture* TextureFromImage(cairo_surface_t* image, int x, int y, int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  auto* buffer = new TBuffer{size, Pool().Take(size)};
  // Cairo copies and makes the pixels opaque in one pass (pixman's fast path
  // from x8r8g8b8 to a8r8g8b8).
  cairo_surface_t* target = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(buffer->Data), CAIRO_FORMAT_ARGB32, width, height, stride);
  CopyImagePixels(image, x, y, target);
  cairo_surface_finish(target);
  cairo_surface_destroy(target);
  GBytes* bytes = g_bytes_new_with_free_func(
      buffer->Data, size,
      +[](gpointer data) {
        auto* b = static_cast<TBuffer*>(data);
        Pool().Give(b->Size, b->Data);
        delete b;
      },
      buffer);
  // GDK_MEMORY_DEFAULT is Cairo's native-endian ARGB32.
  GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, stride);
  g_bytes_unref(bytes);
  return texture;
}

}  // namespace vkrulers::gtk
