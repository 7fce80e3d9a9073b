// A one-shot idle call of a member function, scheduled at most once at a
// time: the source it waits in is kept in a member, 0 while none waits.
#pragma once

#include <gtk/gtk.h>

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

// Calls (object.*Method)() once the main loop is idle at `Priority` after
// `widget`'s next frame is drawn (the frame begins with a tick, and the idle
// call waits for its drawing), unless such a call already waits; also when
// `widget` goes before it draws a frame. object.*Tick holds the tick callback
// while it waits: an object that goes first removes it with
// gtk_widget_remove_tick_callback (which schedules the idle call), then the
// idle call with g_source_remove(object.*Source).
template <auto Tick, auto Source, auto Method, int Priority, class T>
void IdleAfterFrame(T& object, GtkWidget* widget) {
  if (object.*Tick || object.*Source) return;
  object.*Tick = gtk_widget_add_tick_callback(
      widget, +[](GtkWidget*, GdkFrameClock*, gpointer) -> gboolean { return G_SOURCE_REMOVE; },
      &object,
      +[](gpointer data) {
        T& self = *static_cast<T*>(data);
        self.*Tick = 0;
        IdleOnce<Source, Method>(self, Priority);
      });
}

}  // namespace vkrulers::gtk
