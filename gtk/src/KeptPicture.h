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
  ~TKeptPicture();
  TKeptPicture(const TKeptPicture&) = delete;
  TKeptPicture& operator=(const TKeptPicture&) = delete;

  // Forgets the node: the next Append builds it from the image anew.
  void Drop();
  // Appends the picture of `image` (an image surface with its device scale),
  // `width` × `height` widget pixels, building the node when there is none or
  // the renderer of `widget`'s window is of the other kind. With `inPlace`,
  // `image` is drawn on again where it is, while GTK may still hold the
  // node of the last frame: a Cairo node then paints a copy of it, made in
  // the other of two images kept for that (Cairo would otherwise copy the
  // image away from the node at the next drawing, into memory of its own
  // each time).
  void Append(GtkWidget* widget, GtkSnapshot* snapshot, cairo_surface_t* image, float width,
              float height, bool inPlace = false);
  // How many nodes were built, and whether the last one is a Cairo node.
  std::uint64_t Builds() const { return FBuilds; }
  bool IsCairoNode() const { return FCairo; }

 private:
  GskRenderNode* FNode = nullptr;
  cairo_surface_t* FCopies[2] = {nullptr, nullptr};
  int FNextCopy = 0;
  bool FCairo = false;
  std::uint64_t FBuilds = 0;
};

// Whether `widget`'s window is drawn by GTK's Cairo renderer (also when it has
// no renderer yet: a widget paintable, a test's snapshot).
bool DrawnWithCairo(GtkWidget* widget);

}  // namespace vkrulers::gtk::detail
