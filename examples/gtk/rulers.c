/* A canvas with a millimetre ruler along its top and one down its side; the
 * markers follow the pointer over the canvas. With --quit-after MS the window
 * closes by itself (the tests run it so). */
#include <stdlib.h>
#include <string.h>
#include <vkrulers-gtk/vkrulers-gtk.h>

/* Milliseconds until the window closes by itself. A negative value sets no timer, while 0 closes
   it as soon as the main loop gets to the timer. */
static int quit_after = -1;

static void draw(GtkDrawingArea *area, cairo_t *cr, int width, int height, gpointer data) {
  (void)area;
  (void)data;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_rectangle(cr, width * 0.2, height * 0.25, width * 0.5, height * 0.4);
  cairo_fill(cr);
}

/* Runs once per timer: G_SOURCE_REMOVE drops the source after the first call. */
static gboolean quit(gpointer app) {
  g_application_quit(G_APPLICATION(app));
  return G_SOURCE_REMOVE;
}

static void activate(GtkApplication *app, gpointer data) {
  (void)data;
  GtkWidget *window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "vkrulers");
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 420);

  GtkWidget *canvas = gtk_drawing_area_new();
  gtk_widget_set_hexpand(canvas, TRUE);
  gtk_widget_set_vexpand(canvas, TRUE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(canvas), draw, NULL, NULL);

  GtkWidget *top = vk_hruler_new();
  GtkWidget *side = vk_vruler_new();
  g_object_set(top, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, NULL);
  g_object_set(side, "length-units", VK_LENGTH_UNITS_ACTUAL_MM, "bottom-to-top", FALSE, NULL);
  vk_ruler_track_widget(VK_RULER(top), canvas);
  vk_ruler_track_widget(VK_RULER(side), canvas);

  GtkWidget *grid = gtk_grid_new();
  /* Cell (0, 0) stays empty, so the top ruler starts at the canvas's left edge and the side ruler
     at its upper edge. */
  gtk_grid_attach(GTK_GRID(grid), top, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), side, 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), canvas, 1, 1, 1, 1);
  gtk_window_set_child(GTK_WINDOW(window), grid);
  gtk_window_present(GTK_WINDOW(window));
  if (quit_after >= 0) g_timeout_add(quit_after, quit, app);
}

int main(int argc, char **argv) {
  /* Read before the application runs, because activate looks at quit_after when it builds the
     window. */
  if (argc == 3 && strcmp(argv[1], "--quit-after") == 0) quit_after = atoi(argv[2]);
  GtkApplication *app = gtk_application_new("org.vkrulers.ExampleC", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  /* The count of 1 passes on only the program name. GApplication parses options itself and would
     reject --quit-after as unknown. */
  int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  return status;
}
