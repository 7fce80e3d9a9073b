// For C++ programs: the THRuler and TVRuler a widget hosts, so that the whole
// C++ interface of the rulers is reachable. A change made through them is
// drawn and notified as one made through the GObject properties: the widget
// compares the properties after the ruler's next pass (or at the next main
// loop iteration), and emits notify for each that changed. Call from the
// thread GTK runs on, as every GTK call.
#pragma once

#include "vkrulers-gtk/ScreenValues.h"
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers::gtk {

// The ruler `widget` hosts; it lives as long as the widget.
VKRULERS_GTK_CXX_API THRuler& HostedRuler(VkHRuler* widget);
VKRULERS_GTK_CXX_API TVRuler& HostedRuler(VkVRuler* widget);

// The screen the widget's ruler is drawn for: the monitor it is shown on.
VKRULERS_GTK_CXX_API TScreenValues RulerScreen(VkRuler* widget);

}  // namespace vkrulers::gtk
