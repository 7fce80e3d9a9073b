// Pictures of forms and controls: a form or one control painted on a Cairo
// surface and written to a PNG or SVG file, chosen by the file's extension.
#pragma once

#include <filesystem>

#include "vcl/Export.h"
#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {

// The work one picture of a form may take: each control painted counts the
// pixels of the picture it covers and kPassWork more for its pass. A form
// whose controls would count more is refused before any is painted; controls
// outside the picture, and graphic controls wholly under a later one that
// paints opaquely (the rulers), are not painted and count nothing.
inline constexpr std::int64_t kMaxRenderWork = std::int64_t{1} << 32;
inline constexpr std::int64_t kPassWork = std::int64_t{1} << 16;

// Paints `form` at its size: its colour first, then every visible graphic
// control on it (those on visible windowed controls inside it too, over their
// window's colour), in the order they were parented, and writes the picture to
// `path`, whole or not at all. A control that draws nothing of the picture (it
// lies outside it, or wholly under a later opaque sibling) is not painted. The form gets back the
// surface it had. Raises Exception naming the file for an unknown extension, an unwritable path, a
// size outside 1 to kMaxSurfaceSide pixels per side or work beyond
// kMaxRenderWork; an error of a Paint
// leaves with no file written.
VCL_API void RenderForm(TForm& form, const std::filesystem::path& path);

// Paints `control` alone on a picture of its own size, filled first with its
// colour, and writes it to `path` as RenderForm does. The control draws on its
// own device again afterwards.
VCL_API void RenderControl(TGraphicControl& control, const std::filesystem::path& path);

// The same, with the picture's type given rather than read from the name:
// for a device or a FIFO, whose name need not say it.
VCL_API void RenderForm(TForm& form, const std::filesystem::path& path, TImageKind kind);
VCL_API void RenderControl(TGraphicControl& control, const std::filesystem::path& path,
                           TImageKind kind);

}  // namespace vcl::cairo
