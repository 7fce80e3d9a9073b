// A one-shot idle call of a member function, scheduled at most once at a
// time: the source it waits in is kept in a member, 0 while none waits.
#pragma once

#include <glib.h>

namespace vkrulers::gtk {

// Calls (object.*Method)() once the main loop is idle at `priority`, unless
// object.*Source already names a call that waits; object.*Source is 0 again
// before the method runs. An object that goes before the call removes it with
// g_source_remove(object.*Source).
template <auto Source, auto Method, class T>
void IdleOnce(T& object, int priority) {
  if (object.*Source) return;
  object.*Source = g_idle_add_full(
      priority,
      +[](gpointer data) -> gboolean {
        T& self = *static_cast<T*>(data);
        self.*Source = 0;
        (self.*Method)();
        return G_SOURCE_REMOVE;
      },
      &object, nullptr);
}

}  // namespace vkrulers::gtk
