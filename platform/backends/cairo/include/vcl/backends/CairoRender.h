// Pictures of forms and controls: a form or one control painted on a Cairo
// surface and written to a PNG or SVG file, chosen by the file's extension.
#pragma once

#include <filesystem>

#include "vcl/Export.h"
#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {

// Paints `form` at its size: its colour first, then every visible graphic
// control on it (those on visible windowed controls inside it too, over their
// window's colour), in the order they were parented, and writes the picture to
// `path`, whole or not at all. The form gets back the surface it had. Raises
// Exception naming the file for an unknown extension, an unwritable path or a
// size outside 1 to kMaxSurfaceSide pixels per side; an error of a Paint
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
