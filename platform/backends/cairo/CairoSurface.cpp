#include "vcl/backends/CairoSurface.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "CairoDevice.h"
#include "CairoFileSink.h"
#include "PngWriter.h"
#include "vcl/Control.h"
#include "vcl/Exceptions.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"

namespace vcl::cairo {
namespace detail {

struct TSurfaceState {
  TImageKind Kind = TImageKind::Png;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  TPoint Origin;
  double Scale = 1;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  // An SVG surface writes its document here when it is finished.
  std::string Svg;
  bool Finished = false;
  std::shared_ptr<TTextEngine> Text = std::make_shared<TTextEngine>();
  // What waits to be drawn on Cr; only a PNG surface gathers it (see TDrawBatch).
  TDrawBatch Batch;
  // What an SVG drawing may still take.
  TElementBudget Elements{kMaxVectorElements};

  ~TSurfaceState() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
  }
};

namespace {

// In 128 bits: places on the window and the surface's origin are any 64-bit values.
using Wide = __int128;

cairo_status_t AppendSvg(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<TSurfaceState*>(closure)->Svg.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The device of one control: its coordinates are moved by the control's
// place on the window and cut to its bounds, both followed as the control
// and its windows move.
class TControlDevice : public TCairoDevice {
  // Where `control`'s top-left pixel lies on the surface, or none when that
  // does not even fit 64 bits (the control is nowhere near the surface).
  std::optional<TPoint> SurfacePlace(const TControl& control) const {
    const TPoint window = control.WindowOrigin();
    const Wide x = Wide(window.X) - FState->Origin.X;
    const Wide y = Wide(window.Y) - FState->Origin.Y;
    constexpr Wide kMin = INT64_MIN, kMax = INT64_MAX;
    if (x < kMin || x > kMax || y < kMin || y > kMax) return std::nullopt;
    return TPoint{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
  }

  // The pixels of the surface that `control`, placed at `place`, covers.
  TRect Bounds(TPoint place, const TControl& control) const {
    auto clamp = [](Wide v, std::int64_t hi) {
      return static_cast<std::int64_t>(std::clamp<Wide>(v, 0, hi));
    };
    return TRect{clamp(place.X, FState->Width), clamp(place.Y, FState->Height),
                 clamp(Wide(place.X) + std::max(control.Width(), 0), FState->Width),
                 clamp(Wide(place.Y) + std::max(control.Height(), 0), FState->Height)};
  }

 public:
  TControlDevice(std::shared_ptr<TSurfaceState> state, const TControl& control)
      : TCairoDevice("control", state->Text), FState(std::move(state)), FControl(control) {}

 private:
  TDrawTarget Place() const {
    const std::optional<TPoint> offset = SurfacePlace(FControl);
    if (!offset) return {};
    TRect clip = Bounds(*offset, FControl);
    // Windows inside the form cut their controls to their own bounds, as on
    // the screen; the form itself is the surface.
    for (const TWinControl* w = FControl.Parent(); w && w->Parent(); w = w->Parent()) {
      const std::optional<TPoint> place = SurfacePlace(*w);
      if (!place) return {};
      const TRect outer = Bounds(*place, *w);
      clip.Left = std::max(clip.Left, outer.Left);
      clip.Top = std::max(clip.Top, outer.Top);
      // Never below Left and Top: an empty clip stays empty, not turned round.
      clip.Right = std::max(clip.Left, std::min(clip.Right, outer.Right));
      clip.Bottom = std::max(clip.Top, std::min(clip.Bottom, outer.Bottom));
    }
    if (FState->Kind == TImageKind::Png) return {FState->Cr, *offset, clip, &FState->Batch};
    return {FState->Cr, *offset, clip, nullptr, &FState->Elements};
  }

 protected:
  TDrawTarget Target() const override {
    // A finished drawing, or one refused for its size, takes nothing more.
    if (FState->Finished || FState->Elements.Exceeded()) return {};
    // A pass draws many times at one place: the place is worked out again
    // only after some control has moved.
    const std::uint64_t stamp = TControl::PlacementStamp();
    if (!FPlaced || FPlacedAt != stamp) {
      FPlaced = Place();
      FPlacedAt = stamp;
    }
    return *FPlaced;
  }
  TResolution Resolution() const override {
    const int ppi = FControl.PaintContext().Screen().PixelsPerInch();
    return {ppi, ppi};
  }

 private:
  std::shared_ptr<TSurfaceState> FState;
  const TControl& FControl;
  mutable std::optional<TDrawTarget> FPlaced;
  mutable std::uint64_t FPlacedAt = 0;
};

}  // namespace
}  // namespace detail

namespace {

// The image pixels of a side of `side` window pixels at `scale` (the side
// and the scale within their bounds).
std::int64_t ImageSide(std::int64_t side, double scale) {
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(side) * scale - 1e-9));
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::optional<TImageKind> ImageKindOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".png") return TImageKind::Png;
  if (ext == ".svg") return TImageKind::Svg;
  return std::nullopt;
}

TCairoSurface::TCairoSurface(TImageKind kind, std::int64_t width, std::int64_t height,
                             TPoint origin, double deviceScale)
    : FState(std::make_shared<detail::TSurfaceState>()) {
  if (!(deviceScale >= kMinDeviceScale && deviceScale <= kMaxDeviceScale) ||
      (kind == TImageKind::Svg && deviceScale != 1)) {
    throw Exception("cannot make a picture at a scale of " + NumberText(deviceScale) +
                    ": the scale must be " + NumberText(kMinDeviceScale) + " to " +
                    std::to_string(kMaxDeviceScale) + " (1 for SVG)");
  }
  // Checked before the product: each side is bounded first.
  const bool sidesFit = width >= 1 && height >= 1 && width <= kMaxSurfaceSide / kMinDeviceScale &&
                        height <= kMaxSurfaceSide / kMinDeviceScale &&
                        ImageSide(width, deviceScale) <= kMaxSurfaceSide &&
                        ImageSide(height, deviceScale) <= kMaxSurfaceSide;
  if (!sidesFit ||
      ImageSide(width, deviceScale) * ImageSide(height, deviceScale) > kMaxSurfaceArea) {
    throw Exception("cannot make a picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels: each side must be 1 to " +
                    std::to_string(kMaxSurfaceSide) + " pixels and the area at most " +
                    std::to_string(kMaxSurfaceArea) + " pixels");
  }
  detail::TSurfaceState& s = *FState;
  s.Kind = kind;
  s.Width = width;
  s.Height = height;
  s.Origin = origin;
  s.Scale = deviceScale;
  if (kind == TImageKind::Png) {
    s.Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                           static_cast<int>(ImageSide(width, deviceScale)),
                                           static_cast<int>(ImageSide(height, deviceScale)));
    if (cairo_surface_status(s.Surface) == CAIRO_STATUS_SUCCESS)
      cairo_surface_set_device_scale(s.Surface, deviceScale, deviceScale);
  } else {
    s.Surface = cairo_svg_surface_create_for_stream(
        detail::AppendSvg, &s, static_cast<double>(width), static_cast<double>(height));
    // One SVG unit is one pixel of the form, not a point.
    if (cairo_surface_status(s.Surface) == CAIRO_STATUS_SUCCESS)
      cairo_svg_surface_set_document_unit(s.Surface, CAIRO_SVG_UNIT_PX);
  }
  const cairo_status_t status = cairo_surface_status(s.Surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw Exception("cannot make a picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels: " + cairo_status_to_string(status));
  }
  s.Cr = cairo_create(s.Surface);
  detail::PrepareContext(s.Cr);
  // Labels are placed in the surface's own pixels: they wait with the fills
  // unless the surface is scaled.
  s.Batch.SetGlyphs(kind == TImageKind::Png && deviceScale == 1);
  if (kind == TImageKind::Png && deviceScale == 1) s.Batch.SetImage(s.Surface);
}

TCairoSurface::~TCairoSurface() = default;

TImageKind TCairoSurface::Kind() const {
  return FState->Kind;
}
std::int64_t TCairoSurface::Width() const {
  return FState->Width;
}
std::int64_t TCairoSurface::Height() const {
  return FState->Height;
}
TPoint TCairoSurface::Origin() const {
  return FState->Origin;
}
double TCairoSurface::DeviceScale() const {
  return FState->Scale;
}
cairo_surface_t* TCairoSurface::Handle() const {
  FState->Batch.Flush();
  return FState->Surface;
}
std::size_t TCairoSurface::TextLayoutsBuilt() const {
  return FState->Text->LayoutsBuilt();
}

std::shared_ptr<TDevice> TCairoSurface::DeviceFor(const TControl& control) {
  return std::make_shared<detail::TControlDevice>(FState, control);
}

void TCairoSurface::Fill(TColor color) {
  if (FState->Finished) return;
  FState->Batch.Flush();
  cairo_t* cr = FState->Cr;
  cairo_save(cr);
  detail::SetSourceColor(cr, color);
  cairo_paint(cr);
  cairo_restore(cr);
}

void TCairoSurface::WriteTo(TAtomicFile& file) {
  detail::TSurfaceState& s = *FState;
  const std::string path = file.Target().string();
  if (s.Finished) throw Exception("cannot write " + path + ": the SVG drawing was written before");
  s.Batch.Flush();
  detail::CheckStatus(cairo_status(s.Cr), path);
  if (s.Kind == TImageKind::Png) {
    detail::WritePng(s.Surface, file);
    return;
  }
  if (s.Elements.Exceeded()) {
    throw Exception("cannot write " + path + ": the drawing would hold more than " +
                    std::to_string(kMaxVectorElements) +
                    " elements (filled rectangles and characters of text), the most one SVG "
                    "picture may hold");
  }
  s.Finished = true;
  cairo_surface_finish(s.Surface);
  detail::CheckStatus(cairo_surface_status(s.Surface), path);
  file.Write(s.Svg);
  s.Svg.clear();
}

void TCairoSurface::SaveToFile(const std::filesystem::path& path) {
  TAtomicFile file(path);
  WriteTo(file);
  file.Commit();
}

}  // namespace vcl::cairo
