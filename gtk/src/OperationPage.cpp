/*
 * Lets a callback draw through a vcl::TPrinter onto a page of a GTK print operation, at true size.
 * PrepareTrueScaleOperation has to be applied before the operation runs, because
 * PrintOnOperationPage takes the context's width and height to be points. Settings that would
 * scale the page or put several on a sheet are refused with an exception before anything is drawn.
 */
#include "vkrulers-gtk/OperationPage.h"

#include <cmath>
#include <memory>
#include <string>

#include "vcl/Exceptions.h"
#include "vcl/backends/ContextPrinter.h"

namespace vkrulers::gtk {
namespace {

int PageDpi(int dpi) {
  return dpi >= vcl::cairo::kMinPrinterDpi && dpi <= vcl::cairo::kMaxPrinterDpi ? dpi
                                                                                : kOperationPageDpi;
}

std::string Figure(double value) {
  // Writes a decimal point whatever the locale; "%g" turns 95.0 into "95" and fits easily in 32
  // characters.
  char text[32];
  g_ascii_formatd(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void PrepareTrueScaleOperation(GtkPrintOperation* operation) {
  gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
  // Without the full page, the origin and size are those of the area inside the margins.
  gtk_print_operation_set_use_full_page(operation, FALSE);
  gtk_print_operation_set_allow_async(operation, FALSE);
}

void PrintOnOperationPage(GtkPrintOperation* operation, GtkPrintContext* context,
                          const std::function<void(vcl::TPrinter&)>& print, double correctionX,
                          double correctionY) {
  GtkPrintSettings* settings = gtk_print_operation_get_print_settings(operation);
  const double scale = settings ? gtk_print_settings_get_scale(settings) : 100.0;
  const int up = settings ? gtk_print_settings_get_number_up(settings) : 1;
  // Written as a negated comparison so that a NaN scale is refused too.
  if (!(std::abs(scale - 100.0) <= 1e-9) || up > 1) {
    throw vcl::Exception(
        "rulers print at their true size only at a scale of 100 % and one page per sheet (the "
        "print settings ask for " +
        Figure(scale) + " % and " + std::to_string(up) + " pages per sheet)");
  }
  // Points, as PrepareTrueScaleOperation asks; the printable area's size.
  const double width = gtk_print_context_get_width(context);
  const double height = gtk_print_context_get_height(context);
  // GTK answers 300 dpi for settings that name no resolution.
  const bool named =
      settings && (gtk_print_settings_has_key(settings, GTK_PRINT_SETTINGS_RESOLUTION) ||
                   gtk_print_settings_has_key(settings, GTK_PRINT_SETTINGS_RESOLUTION_X));
  // With no resolution named, PageDpi is given 0 instead of GTK's 300.
  const int dpiX = PageDpi(named ? gtk_print_settings_get_resolution_x(settings) : 0);
  const int dpiY = PageDpi(named ? gtk_print_settings_get_resolution_y(settings) : 0);
  vcl::cairo::TPdfPage page;
  page.WidthPoints = width;
  page.HeightPoints = height;
  // A width of 576 points at 300 dpi is 576 / 72 * 300 = 2400 dots, and 203.2 mm, stored as 203.
  // Rounding dots down keeps the last one inside the area.
  page.Caps.HorzRes = static_cast<int>(std::floor(width / 72.0 * dpiX));
  page.Caps.VertRes = static_cast<int>(std::floor(height / 72.0 * dpiY));
  page.Caps.HorzSize = static_cast<int>(std::lround(width / 72.0 * 25.4));
  page.Caps.VertSize = static_cast<int>(std::lround(height / 72.0 * 25.4));
  page.Caps.LogPixelsX = dpiX;
  page.Caps.LogPixelsY = dpiY;
  page.CorrectionX = correctionX;
  page.CorrectionY = correctionY;
  auto backend = std::make_unique<vcl::cairo::TContextPrinter>(page);
  // The context is set first because the next line moves the backend away and leaves this pointer
  // null.
  backend->SetContext(gtk_print_context_get_cairo_context(context));
  vcl::TPrinter printer(std::move(backend));
  print(printer);
}

}  // namespace vkrulers::gtk
