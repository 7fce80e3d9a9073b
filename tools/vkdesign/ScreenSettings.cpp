/*
 * Shows a modal window in which a spin button sets the scale of a drawn millimetre ruler, and
 * hands the result to a callback. The call returns once the window is presented; the outcome
 * arrives later through the button handlers. One heap-allocated state object links the draw
 * function and the handlers, and lives exactly as long as the window. Each change of the spin
 * button queues a redraw, which reads the value afresh.
 */
#include "ScreenSettings.h"

#include <cmath>
#include <sstream>

#include "vcl/PropertyText.h"

namespace vkdesign {
namespace {

constexpr double kMillimetresPerInch = 25.4;
// The length of the ruler the calibration dialog shows.
constexpr double kCalibrationLengthMM = 100;

// Freed by the window's "destroy" handler; the widget pointers are borrowed from the window's
// tree.
struct TCalibration {
  GtkWidget* Window = nullptr;
  GtkWidget* Area = nullptr;
  GtkWidget* Spin = nullptr;
  std::function<void(std::optional<double>)> Done;
};

// A millimetre ruler of kCalibrationLengthMM at the spin button's resolution.
void DrawRuler(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* c = static_cast<TCalibration*>(data);
  const double ppi = gtk_spin_button_get_value(GTK_SPIN_BUTTON(c->Spin));
  // At 96 pixels per inch a millimetre is 96 / 25.4 = 3.78 pixels, so the whole ruler spans about
  // 378.
  const double perMM = ppi / kMillimetresPerInch;
  cairo_set_source_rgb(cr, 1, 1, 0.85);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  const double x0 = 10.5;
  for (int mm = 0; mm <= kCalibrationLengthMM; ++mm) {
    // Each tick is rounded from its exact position, so rounding errors do not add up. The half
    // pixel centres the 1-pixel line on a pixel column and keeps it sharp: at 96 ppi, mm 10 falls
    // at 48.29 and is drawn at 48.5.
    const double x = std::floor(x0 + mm * perMM) + 0.5;
    if (x > width) break;
    // In a 48-pixel area, centimetre ticks are 28.8 long, half centimetres 19.2 and the others 12.
    const double length =
        mm % 10 == 0 ? height * 0.6 : (mm % 5 == 0 ? height * 0.4 : height * 0.25);
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, length);
    if (mm % 10 == 0) {
      const std::string label = std::to_string(mm / 10);
      cairo_move_to(cr, x + 2, height - 6);
      cairo_show_text(cr, label.c_str());
    }
  }
  // The ticks gather in one path and are stroked together; the moves made for the labels add no
  // lines to it.
  cairo_stroke(cr);
}

}  // namespace

void RunCalibrationDialog(GtkWindow* parent, double ppi, std::optional<double> monitorPpi,
                          std::function<void(std::optional<double>)> done) {
  auto* c = new TCalibration;
  c->Done = std::move(done);
  c->Window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(c->Window), "Calibrate the screen");
  gtk_window_set_transient_for(GTK_WINDOW(c->Window), parent);
  gtk_window_set_modal(GTK_WINDOW(c->Window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(c->Window), 700, -1);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_margin_start(box, 12);
  gtk_widget_set_margin_end(box, 12);
  gtk_widget_set_margin_top(box, 12);
  gtk_widget_set_margin_bottom(box, 12);
  std::ostringstream intro;
  intro << "Hold a real ruler against the screen and change the resolution until the "
        << "centimetres below match it. The rulers on the form then measure true lengths.";
  // Rounded to one decimal, as the spin button shows it: 96.27 becomes 96.3.
  if (monitorPpi) {
    intro << "\nThe monitor reports " << vcl::RealToText(std::round(*monitorPpi * 10) / 10)
          << " pixels per inch.";
  }
  GtkWidget* label = gtk_label_new(intro.str().c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_append(GTK_BOX(box), label);

  c->Spin = gtk_spin_button_new_with_range(kMinCalibratedPpi, kMaxCalibratedPpi, 0.1);
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(c->Spin), 1);
  // The spin button clamps a `ppi` outside its range to the nearest limit.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(c->Spin), ppi);
  c->Area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(c->Area), 48);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(c->Area), DrawRuler, c, nullptr);
  gtk_box_append(GTK_BOX(box), c->Area);
  // Swapped, so that gtk_widget_queue_draw gets the ruler area as its argument, not the spin
  // button.
  g_signal_connect_swapped(c->Spin, "value-changed", G_CALLBACK(gtk_widget_queue_draw), c->Area);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(row), gtk_label_new("Pixels per inch:"));
  gtk_box_append(GTK_BOX(row), c->Spin);
  // An empty label that takes the spare width and pushes the buttons to the right edge.
  GtkWidget* spacer = gtk_label_new("");
  gtk_widget_set_hexpand(spacer, TRUE);
  gtk_box_append(GTK_BOX(row), spacer);
  GtkWidget* reset = gtk_button_new_with_label("Monitor's value");
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  GtkWidget* save = gtk_button_new_with_label("Save");
  gtk_widget_add_css_class(save, "suggested-action");
  gtk_box_append(GTK_BOX(row), reset);
  gtk_box_append(GTK_BOX(row), cancel);
  gtk_box_append(GTK_BOX(row), save);
  gtk_box_append(GTK_BOX(box), row);
  gtk_window_set_child(GTK_WINDOW(c->Window), box);

  // Runs however the window is closed, by a button or by the window manager, so this is the one
  // place that frees the state. It does not call Done, which makes closing the window the same as
  // Cancel.
  g_signal_connect(
      c->Window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { delete static_cast<TCalibration*>(data); }), c);
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     gtk_window_destroy(GTK_WINDOW(static_cast<TCalibration*>(data)->Window));
                   }),
                   c);
  g_signal_connect(reset, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     auto* cal = static_cast<TCalibration*>(data);
                     // Destroying the window deletes `cal`, so the callback is copied out first.
                     // It runs after the window is gone and may open another dialog.
                     auto done = cal->Done;
                     gtk_window_destroy(GTK_WINDOW(cal->Window));
                     if (done) done(std::nullopt);
                   }),
                   c);
  g_signal_connect(save, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     auto* cal = static_cast<TCalibration*>(data);
                     // Read while the spin button still exists; after the destroy neither it nor
                     // `cal` may be used.
                     const double value = gtk_spin_button_get_value(GTK_SPIN_BUTTON(cal->Spin));
                     auto done = cal->Done;
                     gtk_window_destroy(GTK_WINDOW(cal->Window));
                     if (done) done(value);
                   }),
                   c);
  gtk_window_present(GTK_WINDOW(c->Window));
}

}  // namespace vkdesign
