/* An image editor's canvas: a drawing in a scrolled window, zoomed with the
 * buttons or Ctrl+scroll, rulers in millimetres of the document along its top
 * and left edges that follow scrolling and zooming, markers under the
 * pointer, guides dragged off the rulers and drawn on the canvas, and the
 * selection's extent shaded on both rulers. With --quit-after MS the window
 * closes by itself (the tests run it so). */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vkrulers-gtk/vkrulers-gtk.h>

enum { WIDTH = 1240, HEIGHT = 1754 }; /* an A4 page at 150 pixels per inch */
static const double resolution = 150;
static const double selection[4] = {220, 300, 760, 620}; /* x, y, width, height */
#define MM (resolution / 25.4)                           /* document pixels per millimetre */

typedef struct {
  GtkWidget *area, *scrolled, *top, *side, *label;
  double zoom;
} Editor;

static int quit_after = -1;

static void draw(GtkDrawingArea *area, cairo_t *cr, int width, int height, gpointer data) {
  Editor *e = data;
  guint n = 0;
  (void)area;
  (void)width;
  (void)height;
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
  cairo_paint(cr);
  cairo_scale(cr, e->zoom, e->zoom);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, WIDTH, HEIGHT);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_rectangle(cr, selection[0], selection[1], selection[2], selection[3]);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
  cairo_arc(cr, 900, 1200, 200, 0, 2 * G_PI);
  cairo_fill(cr);
  /* The guides: the top ruler's across at x, the side ruler's at y, in millimetres. */
  cairo_set_line_width(cr, 1 / e->zoom);
  cairo_set_source_rgb(cr, 0, 0.6, 0.9);
  const double *xs = vk_ruler_get_guides(VK_RULER(e->top), &n);
  for (guint i = 0; i < n; i++) {
    cairo_move_to(cr, xs[i] * MM, 0);
    cairo_line_to(cr, xs[i] * MM, HEIGHT);
  }
  const double *ys = vk_ruler_get_guides(VK_RULER(e->side), &n);
  for (guint i = 0; i < n; i++) {
    cairo_move_to(cr, 0, ys[i] * MM);
    cairo_line_to(cr, WIDTH, ys[i] * MM);
  }
  cairo_stroke(cr);
}

static void set_zoom(Editor *e, double zoom) {
  GtkAdjustment *h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(e->scrolled));
  GtkAdjustment *v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(e->scrolled));
  const double factor = zoom / e->zoom;
  char text[32];
  e->zoom = zoom;
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(e->area), (int)ceil(WIDTH * zoom));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(e->area), (int)ceil(HEIGHT * zoom));
  g_object_set(e->top, "scale", zoom, NULL);
  g_object_set(e->side, "scale", zoom, NULL);
  /* The adjustments' new upper bounds come with the next layout: the view's corner then. */
  gtk_adjustment_set_value(h, gtk_adjustment_get_value(h) * factor);
  gtk_adjustment_set_value(v, gtk_adjustment_get_value(v) * factor);
  g_snprintf(text, sizeof text, "%.0f %%", zoom * 100);
  gtk_label_set_text(GTK_LABEL(e->label), text);
}

static void zoom_by(Editor *e, double factor) {
  set_zoom(e, fmin(8.0, fmax(0.25, e->zoom * factor)));
}

static void zoom_in(GtkButton *b, gpointer e) {
  (void)b;
  zoom_by(e, 1.25);
}

static void zoom_out(GtkButton *b, gpointer e) {
  (void)b;
  zoom_by(e, 1 / 1.25);
}

static gboolean on_scroll(GtkEventControllerScroll *c, double dx, double dy, gpointer e) {
  (void)dx;
  if (!(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(c)) &
        GDK_CONTROL_MASK))
    return FALSE;
  zoom_by(e, dy < 0 ? 1.25 : 1 / 1.25);
  return TRUE;
}

static gboolean quit(gpointer app) {
  g_application_quit(app);
  return G_SOURCE_REMOVE;
}

static void activate(GtkApplication *app, gpointer data) {
  Editor *e = data;
  GtkWidget *window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "vkrulers canvas");
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 640);
  e->zoom = 0.5;
  e->area = gtk_drawing_area_new();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(e->area), draw, e, NULL);
  e->scrolled = gtk_scrolled_window_new();
  gtk_widget_set_hexpand(e->scrolled, TRUE);
  gtk_widget_set_vexpand(e->scrolled, TRUE);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(e->scrolled), e->area);
  GtkEventController *scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  g_signal_connect(scroll, "scroll", G_CALLBACK(on_scroll), e);
  gtk_widget_add_controller(e->scrolled, scroll);

  /* The rulers' wiring, with the two scale settings in set_zoom(). */
  e->top = vk_hruler_new();
  e->side = vk_vruler_new();
  for (GtkWidget **r = (GtkWidget *[]){e->top, e->side, NULL}; *r; r++) {
    vk_ruler_follow_scrolled_window(VK_RULER(*r), GTK_SCROLLED_WINDOW(e->scrolled));
    g_object_set(*r, "unit", VK_DOCUMENT_UNIT_MILLIMETRES, "resolution", resolution, NULL);
    g_signal_connect_swapped(*r, "guides-changed", G_CALLBACK(gtk_widget_queue_draw), e->area);
  }
  vk_ruler_set_highlight(VK_RULER(e->top), selection[0] / MM, (selection[0] + selection[2]) / MM);
  vk_ruler_set_highlight(VK_RULER(e->side), selection[1] / MM, (selection[1] + selection[3]) / MM);

  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget *out = gtk_button_new_with_label("−"), *in = gtk_button_new_with_label("+");
  g_signal_connect(out, "clicked", G_CALLBACK(zoom_out), e);
  g_signal_connect(in, "clicked", G_CALLBACK(zoom_in), e);
  e->label = gtk_label_new("");
  gtk_box_append(GTK_BOX(bar), out);
  gtk_box_append(GTK_BOX(bar), in);
  gtk_box_append(GTK_BOX(bar), e->label);
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_attach(GTK_GRID(grid), bar, 0, 0, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), e->top, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), e->side, 0, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), e->scrolled, 1, 2, 1, 1);
  gtk_window_set_child(GTK_WINDOW(window), grid);
  set_zoom(e, 0.5);
  gtk_window_present(GTK_WINDOW(window));
  if (quit_after >= 0) g_timeout_add((guint)quit_after, quit, app);
}

int main(int argc, char **argv) {
  static Editor editor;
  for (int i = 1; i + 1 < argc; i++)
    if (strcmp(argv[i], "--quit-after") == 0) quit_after = atoi(argv[i + 1]);
  GtkApplication *app = gtk_application_new("org.vkrulers.CanvasC", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(activate), &editor);
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  return status;
}
