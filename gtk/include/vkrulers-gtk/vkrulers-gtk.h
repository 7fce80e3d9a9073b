/* The measuring rulers as GTK 4 widgets: VkHRuler along a canvas's top edge,
 * VkVRuler along its side, both behind the abstract type VkRuler. Every
 * published property of the rulers is a GObject property of the same meaning
 * (x-min, division-placement, tic-color, ...); a marker follows the pointer
 * over the widgets a ruler tracks. */
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define VK_RULERS_API __attribute__((visibility("default"))) extern

/**
 * VkHRDivisionPlacement:
 * @VK_HR_DIVISION_PLACEMENT_TOP: ticks hang from the top edge
 * @VK_HR_DIVISION_PLACEMENT_BOTTOM: ticks stand on the bottom edge
 * @VK_HR_DIVISION_PLACEMENT_H_MIDDLE: ticks are centred across the ruler
 *
 * Where the ticks of a horizontal ruler stand.
 */
typedef enum {
  VK_HR_DIVISION_PLACEMENT_TOP,
  VK_HR_DIVISION_PLACEMENT_BOTTOM,
  VK_HR_DIVISION_PLACEMENT_H_MIDDLE
} VkHRDivisionPlacement;

/**
 * VkVRDivisionPlacement:
 * @VK_VR_DIVISION_PLACEMENT_LEFT: ticks start at the left edge
 * @VK_VR_DIVISION_PLACEMENT_RIGHT: ticks end at the right edge
 * @VK_VR_DIVISION_PLACEMENT_V_MIDDLE: ticks are centred across the ruler
 *
 * Where the ticks of a vertical ruler stand.
 */
typedef enum {
  VK_VR_DIVISION_PLACEMENT_LEFT,
  VK_VR_DIVISION_PLACEMENT_RIGHT,
  VK_VR_DIVISION_PLACEMENT_V_MIDDLE
} VkVRDivisionPlacement;

/**
 * VkLabelFormat:
 * @VK_LABEL_FORMAT_FIXED: fixed-point, with the ruler's decimals
 * @VK_LABEL_FORMAT_SCIENTIFIC: exponent form
 *
 * How a tick label is written.
 */
typedef enum { VK_LABEL_FORMAT_FIXED, VK_LABEL_FORMAT_SCIENTIFIC } VkLabelFormat;

/**
 * VkLengthUnits:
 * @VK_LENGTH_UNITS_ACTUAL_INCHES: true inches on the monitor
 * @VK_LENGTH_UNITS_ACTUAL_MM: true millimetres on the monitor
 * @VK_LENGTH_UNITS_CUSTOM: the ruler's own range
 *
 * What a ruler measures.
 */
typedef enum {
  VK_LENGTH_UNITS_ACTUAL_INCHES,
  VK_LENGTH_UNITS_ACTUAL_MM,
  VK_LENGTH_UNITS_CUSTOM
} VkLengthUnits;

/**
 * VkBevelCut:
 * @VK_BEVEL_CUT_NONE: no ring
 * @VK_BEVEL_CUT_LOWERED: a ring that looks pressed in
 * @VK_BEVEL_CUT_RAISED: a ring that looks raised
 * @VK_BEVEL_CUT_SPACE: a ring of space
 *
 * One ring of a ruler's bevel.
 */
typedef enum {
  VK_BEVEL_CUT_NONE,
  VK_BEVEL_CUT_LOWERED,
  VK_BEVEL_CUT_RAISED,
  VK_BEVEL_CUT_SPACE
} VkBevelCut;

/**
 * VkDocumentUnit:
 * @VK_DOCUMENT_UNIT_PIXELS: the document's pixels
 * @VK_DOCUMENT_UNIT_POINTS: points, 72 to the inch
 * @VK_DOCUMENT_UNIT_PICAS: picas, 6 to the inch
 * @VK_DOCUMENT_UNIT_INCHES: inches
 * @VK_DOCUMENT_UNIT_MILLIMETRES: millimetres
 * @VK_DOCUMENT_UNIT_CENTIMETRES: centimetres
 *
 * What the labels of a canvas ruler count in: lengths of the document at
 * its #VkRuler:resolution, whatever monitor it is shown on.
 */
typedef enum {
  VK_DOCUMENT_UNIT_PIXELS,
  VK_DOCUMENT_UNIT_POINTS,
  VK_DOCUMENT_UNIT_PICAS,
  VK_DOCUMENT_UNIT_INCHES,
  VK_DOCUMENT_UNIT_MILLIMETRES,
  VK_DOCUMENT_UNIT_CENTIMETRES
} VkDocumentUnit;

VK_RULERS_API GType vk_hr_division_placement_get_type(void) G_GNUC_CONST;
#define VK_TYPE_HR_DIVISION_PLACEMENT (vk_hr_division_placement_get_type())
VK_RULERS_API GType vk_vr_division_placement_get_type(void) G_GNUC_CONST;
#define VK_TYPE_VR_DIVISION_PLACEMENT (vk_vr_division_placement_get_type())
VK_RULERS_API GType vk_label_format_get_type(void) G_GNUC_CONST;
#define VK_TYPE_LABEL_FORMAT (vk_label_format_get_type())
VK_RULERS_API GType vk_length_units_get_type(void) G_GNUC_CONST;
#define VK_TYPE_LENGTH_UNITS (vk_length_units_get_type())
VK_RULERS_API GType vk_bevel_cut_get_type(void) G_GNUC_CONST;
#define VK_TYPE_BEVEL_CUT (vk_bevel_cut_get_type())
VK_RULERS_API GType vk_document_unit_get_type(void) G_GNUC_CONST;
#define VK_TYPE_DOCUMENT_UNIT (vk_document_unit_get_type())

/**
 * VK_RULER_ERROR:
 *
 * The error domain of the rulers' calls.
 */
#define VK_RULER_ERROR (vk_ruler_error_quark())
VK_RULERS_API GQuark vk_ruler_error_quark(void);

/**
 * VkRulerError:
 * @VK_RULER_ERROR_PRINT: the ruler could not be printed
 * @VK_RULER_ERROR_PRINTER: the printer could not be set up, or there is none
 *
 * Errors in the %VK_RULER_ERROR domain.
 */
typedef enum { VK_RULER_ERROR_PRINT, VK_RULER_ERROR_PRINTER } VkRulerError;

#define VK_TYPE_RULER (vk_ruler_get_type())
VK_RULERS_API G_DECLARE_DERIVABLE_TYPE(VkRuler, vk_ruler, VK, RULER, GtkWidget)

/**
 * VkRulerClass:
 * @parent_class: the parent class
 *
 * The class of the rulers; only VkHRuler and VkVRuler derive from it.
 */
struct _VkRulerClass {
  GtkWidgetClass parent_class;
  /*< private >*/
  gpointer padding[8];
};

#define VK_TYPE_HRULER (vk_hruler_get_type())
VK_RULERS_API G_DECLARE_FINAL_TYPE(VkHRuler, vk_hruler, VK, HRULER, VkRuler)

#define VK_TYPE_VRULER (vk_vruler_get_type())
VK_RULERS_API G_DECLARE_FINAL_TYPE(VkVRuler, vk_vruler, VK, VRULER, VkRuler)

/**
 * vk_hruler_new:
 *
 * A horizontal ruler: 0 to 100 in its own units, 33 pixels high, as long as
 * its allocation.
 *
 * Returns: (transfer floating): the new ruler
 */
VK_RULERS_API GtkWidget* vk_hruler_new(void);

/**
 * vk_vruler_new:
 *
 * A vertical ruler: 0 to 100 in its own units, 33 pixels wide, as long as its
 * allocation.
 *
 * Returns: (transfer floating): the new ruler
 */
VK_RULERS_API GtkWidget* vk_vruler_new(void);

/**
 * vk_ruler_get_position:
 * @ruler: a ruler
 *
 * The marker's position in the ruler's own units: a value of the custom
 * scale, or millimetres or inches from the ruler's start on the length scales.
 *
 * Returns: the position
 */
VK_RULERS_API gdouble vk_ruler_get_position(VkRuler* ruler);

/**
 * vk_ruler_set_position:
 * @ruler: a ruler
 * @position: a finite position in the ruler's own units
 *
 * Moves the marker; the ruler is not drawn again, only the marker.
 */
VK_RULERS_API void vk_ruler_set_position(VkRuler* ruler, gdouble position);

/**
 * vk_ruler_get_show_marker:
 * @ruler: a ruler
 *
 * Returns: whether the marker is shown
 */
VK_RULERS_API gboolean vk_ruler_get_show_marker(VkRuler* ruler);

/**
 * vk_ruler_set_show_marker:
 * @ruler: a ruler
 * @show: whether to show the marker
 *
 * Shows or hides the marker at #VkRuler:position.
 */
VK_RULERS_API void vk_ruler_set_show_marker(VkRuler* ruler, gboolean show);

/**
 * vk_ruler_track_widget:
 * @ruler: a ruler
 * @widget: the widget whose pointer the marker follows
 *
 * While the pointer moves over @widget the marker shows its place along the
 * ruler's axis, converted to the ruler's units; when it leaves @widget the
 * marker is hidden. A ruler may track several widgets and several rulers one
 * widget; tracking a widget twice changes nothing. The ruler does not keep
 * @widget alive: a finalized widget is no longer tracked.
 */
VK_RULERS_API void vk_ruler_track_widget(VkRuler* ruler, GtkWidget* widget);

/**
 * vk_ruler_untrack_widget:
 * @ruler: a ruler
 * @widget: a widget @ruler tracks
 *
 * Stops following the pointer over @widget.
 */
VK_RULERS_API void vk_ruler_untrack_widget(VkRuler* ruler, GtkWidget* widget);

/**
 * vk_ruler_print:
 * @ruler: a ruler
 * @x_offset: inches from the page's left edge
 * @y_offset: inches from the page's top edge
 * @error: return location for a #GError
 *
 * Prints the ruler on the application's printer (see
 * vk_rulers_use_pdf_printer()), in a job of its own, at the size it has on the
 * screen of its monitor: a ruler 96 pixels long on a screen of 96 pixels per
 * inch prints an inch long, whatever the screen's width. With no printer set
 * up, the error is %VK_RULER_ERROR_PRINTER; a ruler that does not land whole
 * on the page at these offsets is not printed, and that and a failing print
 * are %VK_RULER_ERROR_PRINT.
 *
 * Returns: %TRUE when the page was printed
 */
VK_RULERS_API gboolean vk_ruler_print(VkRuler* ruler, gdouble x_offset, gdouble y_offset,
                                      GError** error);

/**
 * vk_ruler_run_print_operation:
 * @ruler: a ruler
 * @operation: a print operation, set up as the caller wishes (its print
 *   settings, page setup, export file name)
 * @action: what to run: the print dialog, printing or a preview straight
 *   away, or an export to the operation's export file
 * @parent: (nullable): the window the dialog belongs to
 * @error: return location for a #GError
 *
 * Prints the ruler on one page of @operation, at the size it has on the
 * screen of its monitor, as vk_ruler_print() prints it: a ruler 96 pixels
 * long on a screen of 96 pixels per inch prints an inch long. The ruler is
 * placed at the printable area's top-left corner; the operation is set to
 * draw in points inside the margins and is never fitted to the page. Print
 * settings with a scale other than 100 % or several pages per sheet, and a
 * ruler that does not fit in the printable area, give
 * %VK_RULER_ERROR_PRINT; a failing operation gives %VK_RULER_ERROR_PRINTER.
 * The operation runs synchronously.
 *
 * Returns: the operation's result; %GTK_PRINT_OPERATION_RESULT_ERROR with
 *   @error set when nothing was printed
 */
VK_RULERS_API GtkPrintOperationResult vk_ruler_run_print_operation(VkRuler* ruler,
                                                                   GtkPrintOperation* operation,
                                                                   GtkPrintOperationAction action,
                                                                   GtkWindow* parent,
                                                                   GError** error);

/**
 * vk_ruler_print_with_dialog:
 * @ruler: a ruler
 * @parent: (nullable): the window the print dialog belongs to
 * @error: return location for a #GError
 *
 * Shows GTK's print dialog (the user's printers, paper and preview) and
 * prints the ruler at its true size, as vk_ruler_run_print_operation() does.
 *
 * Returns: %TRUE when the page was printed; %FALSE when the user cancelled
 *   (@error not set) or it failed (@error set)
 */
VK_RULERS_API gboolean vk_ruler_print_with_dialog(VkRuler* ruler, GtkWindow* parent,
                                                  GError** error);

/**
 * vk_ruler_set_range:
 * @ruler: a ruler
 * @lower: the range's minimum
 * @upper: the range's maximum
 *
 * Sets #VkHRuler:x-min and #VkHRuler:x-max (#VkVRuler:y-min and
 * #VkVRuler:y-max) together, in one drawing pass. The ruler is the same
 * whatever the values were before, and so it is after setting the two
 * properties one by one in either order (in code, in a .ui file or inside
 * g_object_freeze_notify()): an end set completes the range last asked for,
 * not the one the horizontal ruler widened to a unit when its maximum was
 * not above its minimum.
 */
VK_RULERS_API void vk_ruler_set_range(VkRuler* ruler, gdouble lower, gdouble upper);

/**
 * vk_ruler_get_range:
 * @ruler: a ruler
 * @lower: (out) (optional): the range's minimum
 * @upper: (out) (optional): the range's maximum
 *
 * The range the ruler shows.
 */
VK_RULERS_API void vk_ruler_get_range(VkRuler* ruler, gdouble* lower, gdouble* upper);

/**
 * vk_ruler_get_classic:
 * @ruler: a ruler
 *
 * Returns: whether the ruler shows the rulers' own scale and look
 */
VK_RULERS_API gboolean vk_ruler_get_classic(VkRuler* ruler);

/**
 * vk_ruler_set_classic:
 * @ruler: a ruler
 * @classic: %TRUE for the rulers' own scale and look, %FALSE for the canvas scale
 *
 * By default a ruler shows a canvas scale: ticks chosen from its length in
 * pixels, labels on multiples of their step, in the colours and the font of
 * the GTK theme, flat. The classic look is the rulers' own: the 1-2-5 step
 * of the range, every second tick labelled, the bevel and the colours of the
 * rulers' properties.
 */
VK_RULERS_API void vk_ruler_set_classic(VkRuler* ruler, gboolean classic);

/**
 * vk_ruler_get_adjustment:
 * @ruler: a ruler
 *
 * Returns: (transfer none) (nullable): the adjustment the ruler follows
 */
VK_RULERS_API GtkAdjustment* vk_ruler_get_adjustment(VkRuler* ruler);

/**
 * vk_ruler_set_adjustment:
 * @ruler: a ruler
 * @adjustment: (nullable): the adjustment of the scrolled canvas, or %NULL
 *
 * Makes the ruler follow a scrolled, zoomed canvas by itself: the widget pixel
 * p of the ruler shows the document value (value + p − #VkRuler:origin) ÷
 * (#VkRuler:scale × document pixels per #VkRuler:unit), value the
 * adjustment's value, for a ruler that starts where the canvas's viewport
 * does. #VkHRuler:x-min and #VkHRuler:x-max (#VkVRuler:y-min and y-max) then
 * say the range in sight. Each scroll or zoom costs one pass, in the next
 * frame.
 */
VK_RULERS_API void vk_ruler_set_adjustment(VkRuler* ruler, GtkAdjustment* adjustment);

/**
 * vk_ruler_follow_scrolled_window:
 * @ruler: a ruler
 * @window: the scrolled window of the canvas
 *
 * Follows @window's horizontal adjustment (a #VkHRuler) or its vertical one
 * (a #VkVRuler) and tracks the pointer over it.
 */
VK_RULERS_API void vk_ruler_follow_scrolled_window(VkRuler* ruler, GtkScrolledWindow* window);

/**
 * vk_ruler_value_to_pixel:
 * @ruler: a ruler
 * @value: a value of the ruler's scale
 *
 * Returns: the widget pixel along the ruler (from its left or top edge) where
 *   @value lies, not rounded; NaN when the ruler maps no values
 */
VK_RULERS_API gdouble vk_ruler_value_to_pixel(VkRuler* ruler, gdouble value);

/**
 * vk_ruler_pixel_to_value:
 * @ruler: a ruler
 * @pixel: a widget pixel along the ruler
 *
 * Returns: the value at @pixel; NaN when the ruler maps no values
 */
VK_RULERS_API gdouble vk_ruler_pixel_to_value(VkRuler* ruler, gdouble pixel);

/**
 * vk_ruler_set_highlight:
 * @ruler: a ruler
 * @lower: one end of the range, in the ruler's values
 * @upper: the other end
 *
 * Shades a range of the ruler (a selection's extent, for instance) in the
 * accent colour; drawn over the ruler's picture, with no pass.
 */
VK_RULERS_API void vk_ruler_set_highlight(VkRuler* ruler, gdouble lower, gdouble upper);

/**
 * vk_ruler_unset_highlight:
 * @ruler: a ruler
 *
 * Removes the shaded range.
 */
VK_RULERS_API void vk_ruler_unset_highlight(VkRuler* ruler);

/**
 * vk_ruler_get_highlight:
 * @ruler: a ruler
 * @lower: (out) (optional): one end of the range
 * @upper: (out) (optional): the other end
 *
 * Returns: whether a range is shaded
 */
VK_RULERS_API gboolean vk_ruler_get_highlight(VkRuler* ruler, gdouble* lower, gdouble* upper);

/**
 * vk_ruler_get_guides:
 * @ruler: a ruler
 * @n_guides: (out): the number of guides
 *
 * The guides of the ruler: lines across the canvas at positions along the
 * ruler's axis in its values (a #VkHRuler's guides are vertical lines), in
 * the order they were made. A guide is made by pressing on the ruler and
 * dragging off it; pressed on its mark it moves; dragged back onto the ruler
 * it goes. The signals #VkRuler::guide-added, #VkRuler::guide-moved and
 * #VkRuler::guide-removed tell each change.
 *
 * Returns: (array length=n_guides) (transfer none): the positions, valid until
 *   the guides change
 */
VK_RULERS_API const gdouble* vk_ruler_get_guides(VkRuler* ruler, guint* n_guides);

/**
 * vk_ruler_add_guide:
 * @ruler: a ruler
 * @position: a finite position in the ruler's values
 *
 * Returns: the new guide's index
 */
VK_RULERS_API guint vk_ruler_add_guide(VkRuler* ruler, gdouble position);

/**
 * vk_ruler_remove_guide:
 * @ruler: a ruler
 * @index: a guide's index
 *
 * Removes a guide; the ones after it move up.
 */
VK_RULERS_API void vk_ruler_remove_guide(VkRuler* ruler, guint index);

/**
 * vk_ruler_get_pass_count:
 * @ruler: a ruler
 *
 * How many times the ruler has been drawn since it was made, on the screen or
 * on paper: a figure for diagnostics and tests, since a frame that changes
 * nothing but the marker draws no ruler.
 *
 * Returns: the number of drawing passes
 */
VK_RULERS_API guint64 vk_ruler_get_pass_count(VkRuler* ruler);

/**
 * vk_rulers_use_pdf_printer:
 * @output_file: (type filename): the PDF file each print job writes
 * @error: return location for a #GError
 *
 * Makes the platform's printer one that writes each job as a one-page PDF
 * file on A4 paper at 600 dots per inch.
 *
 * Returns: %TRUE when the printer is in place
 */
VK_RULERS_API gboolean vk_rulers_use_pdf_printer(const char* output_file, GError** error);

G_END_DECLS
