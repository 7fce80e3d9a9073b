#include "CairoContext.h"

#include <array>

namespace vcl::cairo::detail {

void PrepareContext(cairo_t* cr) {
  // Lines and rectangles are whole pixels, never blended at their edges.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

void SetSourceColor(cairo_t* cr, TColor color) {
  static constexpr std::array<double, 256> kChannel = [] {
    std::array<double, 256> channel{};
    for (int i = 0; i < 256; ++i) channel[static_cast<std::size_t>(i)] = i / 255.0;
    return channel;
  }();
  cairo_set_source_rgb(cr, kChannel[GetRValue(color)], kChannel[GetGValue(color)],
                       kChannel[GetBValue(color)]);
}

}  // namespace vcl::cairo::detail
