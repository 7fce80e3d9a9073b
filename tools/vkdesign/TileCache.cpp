#include "TileCache.h"

#include <algorithm>

#include "FormGeometry.h"
#include "vkrulers-gtk/ImageTexture.h"

namespace vkdesign {

TTileCache::~TTileCache() {
  Reset(nullptr);
}

void TTileCache::Reset(std::shared_ptr<vcl::cairo::TCairoSurface> image) {
  for (GdkTexture*& tile : FTiles) g_clear_object(&tile);
  FImage = std::move(image);
  FColumns = FImage ? static_cast<int>((FImage->Width() + kTileSide - 1) / kTileSide) : 0;
  FRows = FImage ? static_cast<int>((FImage->Height() + kTileSide - 1) / kTileSide) : 0;
  FTiles.assign(static_cast<std::size_t>(FColumns) * static_cast<std::size_t>(FRows), nullptr);
}

void TTileCache::Drop(const vcl::TRect& rect) {
  if (!FImage) return;
  const vcl::TRect r = Intersection(rect, {0, 0, FImage->Width(), FImage->Height()});
  if (Empty(r)) return;
  const int c0 = static_cast<int>(r.Left / kTileSide);
  const int c1 = static_cast<int>((r.Right - 1) / kTileSide);
  const int r0 = static_cast<int>(r.Top / kTileSide);
  const int r1 = static_cast<int>((r.Bottom - 1) / kTileSide);
  for (int row = r0; row <= r1; ++row) {
    for (int column = c0; column <= c1; ++column) {
      g_clear_object(&FTiles[static_cast<std::size_t>(row) * FColumns + column]);
    }
  }
}

GdkTexture* TTileCache::Tile(int column, int row) {
  GdkTexture*& tile = FTiles[static_cast<std::size_t>(row) * FColumns + column];
  if (tile) return tile;
  const int x0 = column * kTileSide;
  const int y0 = row * kTileSide;
  const int width = std::min<int>(kTileSide, static_cast<int>(FImage->Width()) - x0);
  const int height = std::min<int>(kTileSide, static_cast<int>(FImage->Height()) - y0);
  tile = vkrulers::gtk::TextureFromImage(FImage->Handle(), x0, y0, width, height);
  ++FUploaded;
  return tile;
}

void TTileCache::Append(GtkSnapshot* snapshot) {
  for (int row = 0; row < FRows; ++row) {
    for (int column = 0; column < FColumns; ++column) {
      GdkTexture* tile = Tile(column, row);
      const graphene_rect_t r =
          GrapheneRect(column * kTileSide, row * kTileSide, gdk_texture_get_width(tile),
                       gdk_texture_get_height(tile));
      gtk_snapshot_append_texture(snapshot, tile, &r);
    }
  }
}

}  // namespace vkdesign
