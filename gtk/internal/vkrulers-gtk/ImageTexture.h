// A GDK texture from the pixels of a Cairo image: how the ruler widgets and
// vkdesign's form view hand what the platform drew to GTK.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include "vkrulers-gtk/MonitorScreen.h"

namespace vkrulers::gtk {

// A new texture of the width × height image pixels of `image` (an RGB24 or
// ARGB32 image surface, flushed here) from (x, y), made opaque. The rectangle
// lies inside the image.
VKRULERS_GTK_CXX_API GdkTexture* TextureFromImage(cairo_surface_t* image, int x, int y, int width,
                                                  int height);

// Copies the pixels of `image` (flushed here) from (x, y) on onto `target`
// from (0, 0) on, as many as `target` holds, undoing the image's device scale
// so that pixel lands on pixel.
VKRULERS_GTK_CXX_API void CopyImagePixels(cairo_surface_t* image, int x, int y,
                                          cairo_surface_t* target);

}  // namespace vkrulers::gtk
