/*
 * Wraps a finished Cairo image in a GTK render node and appends that same node to one snapshot
 * after another. The node is built on the first Append after a Drop, or when the window's renderer
 * has changed kind. Append does not compare images, so a caller with new pixels has to call Drop
 * first or the old picture stays on screen.
 */
#include "KeptPicture.h"

#include <cstring>

#include "vkrulers-gtk/ImageTexture.h"

namespace vkrulers::gtk::detail {

bool DrawnWithCairo(GtkWidget* widget) {
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  return renderer == nullptr || GSK_IS_CAIRO_RENDERER(renderer);
}

TKeptPicture::~TKeptPicture() {
  Drop();
  for (cairo_surface_t* copy : FCopies)
    if (copy) cairo_surface_destroy(copy);
}

namespace {

// `image` copied into `*copy`, made anew when it is not of the image's size,
// format and scale.
cairo_surface_t* CopyInto(cairo_surface_t*& copy, cairo_surface_t* image) {
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const cairo_format_t format = cairo_image_surface_get_format(image);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(image, &sx, &sy);
  double cx = 0, cy = 0;
  if (copy) cairo_surface_get_device_scale(copy, &cx, &cy);
  // The stride is compared as well because the rows are copied below in one block, padding
  // included.
  if (!copy || cairo_image_surface_get_width(copy) != w ||
      cairo_image_surface_get_height(copy) != h || cairo_image_surface_get_format(copy) != format ||
      cairo_image_surface_get_stride(copy) != cairo_image_surface_get_stride(image) || cx != sx ||
      cy != sy) {
    if (copy) cairo_surface_destroy(copy);
    copy = cairo_image_surface_create(format, w, h);
    cairo_surface_set_device_scale(copy, sx, sy);
  }
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards, or
  // it may go on using what it had cached.
  cairo_surface_flush(copy);
  const unsigned char* from = cairo_image_surface_get_data(image);
  unsigned char* to = cairo_image_surface_get_data(copy);
  if (from && to)
    std::memcpy(to, from,
                static_cast<std::size_t>(cairo_image_surface_get_stride(image)) *
                    static_cast<std::size_t>(h));
  cairo_surface_mark_dirty(copy);
  return copy;
}

}  // namespace

void TKeptPicture::Drop() {
  // Releases this object's reference alone; a snapshot that holds the node keeps it alive. The two
  // copies stay for the next build.
  if (FNode) gsk_render_node_unref(FNode);
  FNode = nullptr;
}

void TKeptPicture::Append(GtkWidget* widget, GtkSnapshot* snapshot, cairo_surface_t* image,
                          float width, float height, bool inPlace) {
  if (!image) return;
  const bool cairo = DrawnWithCairo(widget);
  if (FNode && cairo != FCairo) Drop();
  if (!FNode) {
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
    cairo_surface_flush(image);
    if (cairo) {
      if (inPlace) {
        // The index runs 0, 1, 0, so the copy painted by the node before this one is not
        // overwritten here.
        image = CopyInto(FCopies[FNextCopy], image);
        FNextCopy = 1 - FNextCopy;
      }
      FNode = gsk_cairo_node_new(&bounds);
      cairo_t* cr = gsk_cairo_node_get_draw_context(FNode);
      // Pixel for pixel: the image's device scale is the widget's.
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_destroy(cr);
    } else {
      GdkTexture* texture = TextureFromImage(image, 0, 0, cairo_image_surface_get_width(image),
                                             cairo_image_surface_get_height(image));
      FNode = gsk_texture_node_new(texture, &bounds);
      // The texture node holds its own reference.
      g_object_unref(texture);
    }
    FCairo = cairo;
    ++FBuilds;
  }
  gtk_snapshot_append_node(snapshot, FNode);
}

}  // namespace vkrulers::gtk::detail
