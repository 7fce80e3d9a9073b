#include "KeptPicture.h"

#include "vkrulers-gtk/ImageTexture.h"

namespace vkrulers::gtk::detail {

bool DrawnWithCairo(GtkWidget* widget) {
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  return renderer == nullptr || GSK_IS_CAIRO_RENDERER(renderer);
}

void TKeptPicture::Drop() {
  if (FNode) gsk_render_node_unref(FNode);
  FNode = nullptr;
}

void TKeptPicture::Append(GtkWidget* widget, GtkSnapshot* snapshot, cairo_surface_t* image,
                          float width, float height) {
  if (!image) return;
  const bool cairo = DrawnWithCairo(widget);
  if (FNode && cairo != FCairo) Drop();
  if (!FNode) {
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
    cairo_surface_flush(image);
    if (cairo) {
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
      g_object_unref(texture);
    }
    FCairo = cairo;
    ++FBuilds;
  }
  gtk_snapshot_append_node(snapshot, FNode);
}

}  // namespace vkrulers::gtk::detail
