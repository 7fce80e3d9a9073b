// A widget's picture kept between frames as one render node, built once per
// new picture: under GTK's Cairo renderer a Cairo node that paints the image
// (a texture node would be turned back into pixels on every frame), under
// the other renderers a texture node, which they keep on the GPU.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <cstdint>

namespace vkrulers::gtk::detail {

class TKeptPicture {
 public:
  TKeptPicture() = default;
  ~TKeptPicture() { Drop(); }
  TKeptPicture(const TKeptPicture&) = delete;
  TKeptPicture& operator=(const TKeptPicture&) = delete;

  // Forgets the node: the next Append builds it from the image anew.
  void Drop();
  // Appends the picture of `image` (an image surface with its device scale),
  // `width` × `height` widget pixels, building the node when there is none or
  // the renderer of `widget`'s window is of the other kind.
  void Append(GtkWidget* widget, GtkSnapshot* snapshot, cairo_surface_t* image, float width,
              float height);
  // How many nodes were built, and whether the last one is a Cairo node.
  std::uint64_t Builds() const { return FBuilds; }
  bool IsCairoNode() const { return FCairo; }

 private:
  GskRenderNode* FNode = nullptr;
  bool FCairo = false;
  std::uint64_t FBuilds = 0;
};

// Whether `widget`'s window is drawn by GTK's Cairo renderer (also when it has
// no renderer yet: a widget paintable, a test's snapshot).
bool DrawnWithCairo(GtkWidget* widget);

}  // namespace vkrulers::gtk::detail
