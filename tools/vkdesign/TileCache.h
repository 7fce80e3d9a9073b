// The form's backing image on the screen: square tiles, each a render node
// made from the image the first time it is drawn after a paint touched it and
// kept until a paint touches it again. A kept tile is the same node in every
// frame, so GTK's render-node diff redraws only the tiles that changed, and a
// renderer does nothing for a kept tile outside the area it redraws.
//
// A tile is a Cairo node holding a copy of its pixels rather than a texture:
// GTK's Cairo renderer converts a texture's every pixel each time it draws
// it, whether or not it lies in the redrawn area, which for a large form is
// most of a frame's time.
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
  // The side of a tile, in the image's pixels.
  static constexpr int kTileSide = 64;

  TTileCache() = default;
  ~TTileCache();
  TTileCache(const TTileCache&) = delete;
  TTileCache& operator=(const TTileCache&) = delete;

  // Shows `image` (null for none); every tile is made again.
  void Reset(std::shared_ptr<vcl::cairo::TCairoSurface> image);
  // The tiles that `rect` meets are made again when next drawn.
  void Drop(const vcl::TRect& rect);
  // Appends the tiles that meet `area` (in the image's pixels) to `snapshot`,
  // making those that were dropped (the others are made when they come into sight).
  void Append(GtkSnapshot* snapshot, const vcl::TRect& area);

  // How many tiles were made from the image.
  std::size_t Uploaded() const { return FUploaded; }
  void ResetUploaded() { FUploaded = 0; }

 private:
  GskRenderNode* Tile(int column, int row);

  std::shared_ptr<vcl::cairo::TCairoSurface> FImage;
  int FWidth = 0;  // in the image's pixels
  int FHeight = 0;
  int FColumns = 0;
  int FRows = 0;
  std::vector<GskRenderNode*> FTiles;  // null: to be made
  std::size_t FUploaded = 0;
};

}  // namespace vkdesign
