// The Cairo surface of a form: one image (or SVG) surface that every control
// on the form paints on, each through a device that draws at the control's
// place and only inside the control's bounds.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "vcl/AtomicFile.h"
#include "vcl/Export.h"
#include "vcl/Surface.h"

namespace vcl::cairo {

namespace detail {
struct TSurfaceState;
}

// What a surface produces: raster pixels (written as PNG) or vector drawing (SVG).
enum class TImageKind : std::uint8_t { Png, Svg };

// The kind a file name asks for by its extension (".png" or ".svg", any case).
VCL_API std::optional<TImageKind> ImageKindOf(const std::filesystem::path& path);

// The largest surface side and area accepted, in pixels.
inline constexpr std::int64_t kMaxSurfaceSide = 32767;
inline constexpr std::int64_t kMaxSurfaceArea = std::int64_t{1} << 26;
// The largest scale factor of an image surface, and the smallest.
inline constexpr int kMaxDeviceScale = 8;
inline constexpr double kMinDeviceScale = 0.125;
// The most elements one vector drawing (an SVG picture, a PDF page) holds:
// each filled rectangle is one, each text one for every byte it shows (and
// one more where it is cut by its control's bounds). What lies outside the
// picture or its control is never drawn and counts nothing. About 100 bytes
// of SVG each.
inline constexpr std::int64_t kMaxVectorElements = std::int64_t{1} << 19;

class VCL_API TCairoSurface : public TSurface {
 public:
  // A surface of width × height pixels whose pixel (0, 0) is the pixel `origin`
  // of the window; an image starts black, an SVG drawing empty. An image of
  // `deviceScale` 2 or more holds deviceScale × deviceScale image pixels for
  // each pixel of the window (as a screen of that scale factor shows it):
  // controls draw in their own pixels, each one covering whole image pixels,
  // and text is drawn at the image's resolution. A scale that is no whole
  // number (a view zoomed to 150 % or 50 %) has ceil(width × deviceScale) by
  // ceil(height × deviceScale) image pixels; an edge of what a control fills
  // falls on the image pixel whose centre it passes, so that neighbouring
  // fills neither overlap nor leave gaps, and text is drawn at the image's
  // resolution still. Raises Exception for a size of 0 or less, one beyond
  // kMaxSurfaceSide or kMaxSurfaceArea (counted in image pixels), a scale
  // outside kMinDeviceScale to kMaxDeviceScale (1 for SVG), or a surface Cairo refuses.
  TCairoSurface(TImageKind kind, std::int64_t width, std::int64_t height, TPoint origin = {},
                double deviceScale = 1);
  ~TCairoSurface() override;
  TCairoSurface(const TCairoSurface&) = delete;
  TCairoSurface& operator=(const TCairoSurface&) = delete;

  TImageKind Kind() const;
  std::int64_t Width() const;
  std::int64_t Height() const;
  TPoint Origin() const;
  // Image pixels per window pixel along each axis.
  double DeviceScale() const;

  // A device drawing `control` in its own coordinates: they are moved by the
  // control's WindowOrigin and cut to its bounds, both read at every operation.
  std::shared_ptr<TDevice> DeviceFor(const TControl& control) override;

  // Paints every pixel of the surface in a plain RGB colour.
  void Fill(TColor color);

  // The Cairo surface, for reading the pixels of an image surface (Width ×
  // DeviceScale by Height × DeviceScale of them); whatever the devices have
  // drawn is on it.
  cairo_surface_t* Handle() const;

  // Encodes the drawing into `file` (PNG or SVG by Kind) without committing it.
  // An SVG surface is finished by it: it can be written once, and draws
  // nothing afterwards. Raises Exception naming the file on any failure, and
  // for an SVG drawing that was given more than kMaxVectorElements (which
  // stopped drawing at that point), before writing anything.
  void WriteTo(TAtomicFile& file);
  // Writes the drawing to `path`, whole or not at all.
  void SaveToFile(const std::filesystem::path& path);

  // How many text layouts this surface has shaped so far (a measure of the
  // text cache, for diagnostics).
  std::size_t TextLayoutsBuilt() const;

 private:
  std::shared_ptr<detail::TSurfaceState> FState;
};

}  // namespace vcl::cairo
