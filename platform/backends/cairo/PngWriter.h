// PNG files of the backend's image surfaces, written with libpng at a
// compression chosen for speed: encoding would otherwise take longer than
// drawing them.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "vcl/AtomicFile.h"

namespace vcl::cairo::detail {

// Pictures of more pixels than this are deflated with zlib's fastest
// matching; smaller ones with its lazy matching, which is slower and finds
// longer runs.
inline constexpr std::int64_t kMaxPlainlyEncodedArea = std::int64_t{1} << 22;

// Writes `image`, an RGB24 image surface, to `file` as an 8-bit RGB PNG
// without committing it. Raises Exception "cannot write <file>: <what>", or
// the error of the file itself.
void WritePng(cairo_surface_t* image, TAtomicFile& file);

}  // namespace vcl::cairo::detail
