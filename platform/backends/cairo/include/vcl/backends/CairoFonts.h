// Which face a font name gets: the name goes through Pango and fontconfig, so
// "arial" finds its metric-compatible substitute and an unknown name falls
// back to fontconfig's sans-serif face.
#pragma once

#include "vcl/Export.h"

#include <string>
#include <string_view>

namespace vcl::cairo {

// The family name of the face that text in the font `name` is drawn with.
VCL_API std::string ResolvedFontFamily(std::string_view name);

}  // namespace vcl::cairo
