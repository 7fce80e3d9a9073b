#include "TileCache.h"

#include <algorithm>

#include "FormGeometry.h"
#include "vkrulers-gtk/ImageTexture.h"

namespace vkdesign {
namespace {

// A node showing the pixels of `image` from (x, y) on, width × height of them,
// at that place: a copy, so that later paints on the image leave it as it is.
GskRenderNode* TileNode(cairo_surface_t* image, int x, int y, int width, int height) {
  cairo_surface_t* pixels =
      cairo_image_surface_create(cairo_image_surface_get_format(image), width, height);
  vkrulers::gtk::CopyImagePixels(image, x, y, pixels);

  const graphene_rect_t bounds = GrapheneRect(x, y, width, height);
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  cairo_t* draw = gsk_cairo_node_get_draw_context(node);
  cairo_set_source_surface(draw, pixels, x, y);
  cairo_paint(draw);
  cairo_destroy(draw);
  cairo_surface_destroy(pixels);
  return node;
}

}  // namespace

TTileCache::~TTileCache() {
  Reset(nullptr);
}

void TTileCache::Reset(std::shared_ptr<vcl::cairo::TCairoSurface> image) {
  for (GskRenderNode*& tile : FTiles) g_clear_pointer(&tile, gsk_render_node_unref);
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
      g_clear_pointer(&FTiles[static_cast<std::size_t>(row) * FColumns + column],
                      gsk_render_node_unref);
    }
  }
}

GskRenderNode* TTileCache::Tile(int column, int row) {
  GskRenderNode*& tile = FTiles[static_cast<std::size_t>(row) * FColumns + column];
  if (tile) return tile;
  const int x0 = column * kTileSide;
  const int y0 = row * kTileSide;
  const int width = std::min<int>(kTileSide, static_cast<int>(FImage->Width()) - x0);
  const int height = std::min<int>(kTileSide, static_cast<int>(FImage->Height()) - y0);
  tile = TileNode(FImage->Handle(), x0, y0, width, height);
  ++FUploaded;
  return tile;
}

void TTileCache::Append(GtkSnapshot* snapshot, const vcl::TRect& area) {
  if (!FImage) return;
  const vcl::TRect r = Intersection(area, {0, 0, FImage->Width(), FImage->Height()});
  if (Empty(r)) return;
  const int c1 = static_cast<int>((r.Right - 1) / kTileSide);
  const int r1 = static_cast<int>((r.Bottom - 1) / kTileSide);
  for (int row = static_cast<int>(r.Top / kTileSide); row <= r1; ++row) {
    for (int column = static_cast<int>(r.Left / kTileSide); column <= c1; ++column) {
      gtk_snapshot_append_node(snapshot, Tile(column, row));
    }
  }
}

}  // namespace vkdesign
