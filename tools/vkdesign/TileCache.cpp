#include "TileCache.h"

#include <algorithm>
#include <cmath>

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
  // The node draws in the snapshot's coordinates, so the copy's corner goes to (x, y); at (0, 0)
  // it would miss the bounds of later tiles.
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
  // The tiles are of the image's own pixels, as many as its device scale gives.
  FWidth = FImage ? cairo_image_surface_get_width(FImage->Handle()) : 0;
  FHeight = FImage ? cairo_image_surface_get_height(FImage->Handle()) : 0;
  FColumns = (FWidth + kTileSide - 1) / kTileSide;
  FRows = (FHeight + kTileSide - 1) / kTileSide;
  FTiles.assign(static_cast<std::size_t>(FColumns) * static_cast<std::size_t>(FRows), nullptr);
}

void TTileCache::Drop(const vcl::TRect& rect) {
  if (!FImage) return;
  // The image pixels the form's rectangle touches, one more on each side
  // for where a scaled edge falls.
  const double scale = FImage->DeviceScale();
  const vcl::TRect image{
      static_cast<std::int64_t>(std::floor(static_cast<double>(rect.Left) * scale)) - 1,
      static_cast<std::int64_t>(std::floor(static_cast<double>(rect.Top) * scale)) - 1,
      static_cast<std::int64_t>(std::ceil(static_cast<double>(rect.Right) * scale)) + 1,
      static_cast<std::int64_t>(std::ceil(static_cast<double>(rect.Bottom) * scale)) + 1};
  const vcl::TRect r = Intersection(scale == 1 ? rect : image, {0, 0, FWidth, FHeight});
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
  const int width = std::min(kTileSide, FWidth - x0);
  const int height = std::min(kTileSide, FHeight - y0);
  tile = TileNode(FImage->Handle(), x0, y0, width, height);
  ++FUploaded;
  return tile;
}

void TTileCache::Append(GtkSnapshot* snapshot, const vcl::TRect& area) {
  if (!FImage) return;
  const vcl::TRect r = Intersection(area, {0, 0, FWidth, FHeight});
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
