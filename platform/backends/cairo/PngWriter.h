// PNG files of the backend's image surfaces, written with libpng: the same
// bytes as Cairo's own writer for pictures of ordinary size, and a faster
// compression for the largest, whose encoding would otherwise take longer
// than drawing them.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "vcl/AtomicFile.h"

namespace vcl::cairo::detail {

// Pictures of more pixels than this are compressed for speed: rows as their
// difference from the row above, deflated as runs. Smaller ones take libpng's
// defaults, as Cairo's writer does.
inline constexpr std::int64_t kMaxPlainlyEncodedArea = std::int64_t{1} << 22;

// Writes `image`, an RGB24 image surface, to `file` as an 8-bit RGB PNG
// without committing it. Raises Exception "cannot write <file>: <what>", or
// the error of the file itself.
void WritePng(cairo_surface_t* image, TAtomicFile& file);

}  // namespace vcl::cairo::detail
