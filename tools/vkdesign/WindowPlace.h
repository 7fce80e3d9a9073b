// Where a window is on the screen, which GTK 4 does not say: beside a window
// manager's frame, wherever the manager put it.
#pragma once

#include <gtk/gtk.h>

#include <utility>

namespace vkdesign {

// The screen position of the window's (0, 0); (0, 0) where the windowing
// system does not tell.
std::pair<int, int> WindowOnScreen(GtkWindow* window);
// Where (x, y) of `widget` is on the screen, whatever surface it is on (a
// popover's own); false while it is not shown.
bool PointOnScreen(GtkWidget* widget, double x, double y, int* sx, int* sy);

}  // namespace vkdesign
