// What every printed page must have, whoever owns the surface it goes on.
#pragma once

#include <cairo.h>

#include "vcl/Exceptions.h"
#include "vcl/backends/PdfPrinter.h"

namespace vcl::cairo::detail {

// Raises EPrinter for a page without paper or resolution, with a correction
// outside 0.5 to 2, or of an unknown format.
void CheckPage(const TPdfPage& page);

// The error of a page given more than kMaxVectorElements.
EPrinter TooManyElements();

// Makes `cr`, whose user space is in points from the paper's corner, draw in
// device pixels of `page` from the canvas's origin, corrected as the page says.
void MapDevicePixels(cairo_t* cr, const TPdfPage& page);

}  // namespace vcl::cairo::detail
