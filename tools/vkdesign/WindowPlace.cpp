/*
 * Asks the X server where a surface's origin lies on the root window and adds a point's place
 * within that surface to it; on any other windowing system the origin counts as (0, 0).
 */
#include "WindowPlace.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace vkdesign {

namespace {

std::pair<int, int> SurfaceOnScreen(GdkSurface* surface) {
#ifdef GDK_WINDOWING_X11
  if (surface && GDK_IS_X11_SURFACE(surface)) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display), 0,
                          0, &x, &y, &child);
    return {x, y};
  }
#endif
  (void)surface;
  // A null surface ends here too, and a caller cannot tell this answer from a window that really
  // stands at the corner.
  return {0, 0};
}

}  // namespace

std::pair<int, int> WindowOnScreen(GtkWindow* window) {
  return SurfaceOnScreen(gtk_native_get_surface(GTK_NATIVE(window)));
}

bool PointOnScreen(GtkWidget* widget, double x, double y, int* sx, int* sy) {
  GtkNative* native = gtk_widget_get_native(widget);
  // Each failure returns before *sx and *sy are written, so they may be read only after true.
  if (!native || !gtk_widget_get_mapped(widget)) return false;
  graphene_point_t from = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y)), to;
  if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &from, &to)) return false;
  // The native widget stands inside its surface by the surface's shadow.
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const auto [ox, oy] = SurfaceOnScreen(gtk_native_get_surface(native));
  *sx = ox + static_cast<int>(to.x + dx);
  *sy = oy + static_cast<int>(to.y + dy);
  return true;
}

}  // namespace vkdesign
