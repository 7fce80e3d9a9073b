// What every drawing context of the backend shares: its defaults and how a
// colour becomes its source.
#pragma once

#include <cairo.h>

#include "vcl/Color.h"

namespace vcl::cairo::detail {

// Sets the defaults every drawing context of the backend starts with.
void PrepareContext(cairo_t* cr);

// Makes `color`, a plain RGB colour, the source of `cr`. The channels come
// from a table rather than three divisions: a pass sets a colour for every
// rectangle it fills on paper.
void SetSourceColor(cairo_t* cr, TColor color);

}  // namespace vcl::cairo::detail
