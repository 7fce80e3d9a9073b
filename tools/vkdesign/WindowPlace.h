// Where a window is on the screen, which GTK 4 does not say: beside a window
// manager's frame, wherever the manager put it.
#pragma once

#include <gtk/gtk.h>

#include <utility>

namespace vkdesign {

// The screen position of the window's (0, 0); (0, 0) where the windowing
// system does not tell.
std::pair<int, int> WindowOnScreen(GtkWindow* window);

}  // namespace vkdesign
