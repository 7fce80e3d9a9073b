// Printing rulers on the pages a GtkPrintOperation hands over (the user's
// printer, paper and the dialog's preview), at true scale: the page is drawn
// in points inside its margins, never fitted, and the rulers map to device
// pixels of a printer resolution as on every printer of the platform.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "vcl/Printer.h"
#include "vkrulers-gtk/ScreenValues.h"

namespace vkrulers::gtk {

// The resolution rulers are drawn at on an operation's page when its print
// settings name none: the page is vector drawing, and the resolution only
// sets how finely ticks are placed.
inline constexpr int kOperationPageDpi = 600;

// Sets `operation` to hand over pages in points from the printable area's
// corner, run synchronously.
VKRULERS_GTK_CXX_API void PrepareTrueScaleOperation(GtkPrintOperation* operation);

// Runs `print` with a printer whose page is the one `context` of `operation`
// hands over: its printable area at the settings' resolution (else
// kOperationPageDpi), corrected by `correctionX` and `correctionY` (1: none).
// Raises vcl::Exception when the settings would print the page off scale (a
// scale other than 100 % or several pages per sheet), and what `print`
// raises.
VKRULERS_GTK_CXX_API void PrintOnOperationPage(GtkPrintOperation* operation,
                                               GtkPrintContext* context,
                                               const std::function<void(vcl::TPrinter&)>& print,
                                               double correctionX = 1, double correctionY = 1);

}  // namespace vkrulers::gtk
