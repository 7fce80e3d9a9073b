// The form's backing image on the screen: square tiles, each a GDK texture
// made from the image the first time it is drawn after a paint touched it, so
// that GTK's render-node diff redraws only the tiles that changed.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "vcl/Control.h"
#include "vcl/backends/CairoSurface.h"

namespace vkdesign {

class TTileCache {
 public:
  // The side of a tile, in form pixels.
  static constexpr int kTileSide = 64;

  TTileCache() = default;
  ~TTileCache();
  TTileCache(const TTileCache&) = delete;
  TTileCache& operator=(const TTileCache&) = delete;

  // Shows `image` (null for none); every tile is made again.
  void Reset(std::shared_ptr<vcl::cairo::TCairoSurface> image);
  // The tiles that `rect` meets are made again when next drawn.
  void Drop(const vcl::TRect& rect);
  // Appends every tile to `snapshot`, making those that were dropped.
  void Append(GtkSnapshot* snapshot);

  // How many textures were made from the image.
  std::size_t Uploaded() const { return FUploaded; }
  void ResetUploaded() { FUploaded = 0; }

 private:
  GdkTexture* Tile(int column, int row);

  std::shared_ptr<vcl::cairo::TCairoSurface> FImage;
  int FColumns = 0;
  int FRows = 0;
  std::vector<GdkTexture*> FTiles;  // null: to be made
  std::size_t FUploaded = 0;
};

}  // namespace vkdesign
