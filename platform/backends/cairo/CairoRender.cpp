#include "vcl/backends/CairoRender.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {
namespace {

TImageKind KindFor(const std::filesystem::path& path) {
  if (std::optional<TImageKind> kind = ImageKindOf(path)) return *kind;
  throw Exception("cannot write " + path.string() + ": unknown picture type \"" +
                  path.extension().string() + "\"; the name must end in .png or .svg");
}

// A surface for a picture written to `path`; errors name the file.
std::shared_ptr<TCairoSurface> MakeSurface(const std::filesystem::path& path, TImageKind kind,
                                           std::int64_t width, std::int64_t height, TPoint origin) {
  try {
    return std::make_shared<TCairoSurface>(kind, width, height, origin);
  } catch (const Exception& e) {
    throw Exception("cannot write " + path.string() + ": " + e.what());
  }
}

// The part of the picture `control` covers, given where its window lies in
// it; empty when it lies outside. Every drawing of a control is cut to the
// picture and the control's bounds, so a control outside draws nothing.
TRect PictureArea(const TControl& control, TPoint windowOrigin, const TRect& picture) {
  const std::int64_t left = std::int64_t{windowOrigin.X} + control.Left();
  const std::int64_t top = std::int64_t{windowOrigin.Y} + control.Top();
  const std::int64_t right = left + std::max<std::int64_t>(control.Width(), 0);
  const std::int64_t bottom = top + std::max<std::int64_t>(control.Height(), 0);
  TRect area;
  area.Left =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(left, picture.Left, picture.Right));
  area.Top = static_cast<std::int32_t>(std::clamp<std::int64_t>(top, picture.Top, picture.Bottom));
  area.Right =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(right, picture.Left, picture.Right));
  area.Bottom =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, picture.Top, picture.Bottom));
  return area;
}

std::int64_t AreaOf(const TRect& r) {
  return std::max<std::int64_t>(0, std::int64_t{r.Right} - r.Left) *
         std::max<std::int64_t>(0, std::int64_t{r.Bottom} - r.Top);
}

// True when `inner`'s bounds lie within `outer`'s, both in one window.
bool Within(const TControl& inner, const TControl& outer) {
  const auto right = [](const TControl& c) { return std::int64_t{c.Left()} + c.Width(); };
  const auto bottom = [](const TControl& c) { return std::int64_t{c.Top()} + c.Height(); };
  return outer.Left() <= inner.Left() && outer.Top() <= inner.Top() &&
         right(inner) <= right(outer) && bottom(inner) <= bottom(outer);
}

// The controls of `window` that a picture paints, in order, with those of
// its windowed controls: every visible windowed control, and each visible
// graphic control that covers some of the picture and lies under no later
// visible sibling that paints opaquely over all of its bounds. Adds their
// work to `work`.
struct TPainted {
  TControl* Control;
  std::vector<TPainted> Inside;  // a windowed control's own
};

std::vector<TPainted> PaintedControls(TWinControl& window, TPoint origin, const TRect& picture,
                                      std::int64_t& work) {
  const std::vector<TControl*> controls = window.Controls();
  // The opaque graphic controls, in order, for the covering test.
  std::vector<std::size_t> opaque;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    auto* graphic = dynamic_cast<TGraphicControl*>(controls[i]);
    if (graphic && graphic->Visible() && graphic->PaintsOpaquely()) opaque.push_back(i);
  }
  std::vector<TPainted> painted;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    TControl* control = controls[i];
    if (!control->Visible()) continue;
    const TRect area = PictureArea(*control, origin, picture);
    if (dynamic_cast<TGraphicControl*>(control)) {
      if (AreaOf(area) == 0) continue;
      const auto later = std::upper_bound(opaque.begin(), opaque.end(), i);
      if (std::any_of(later, opaque.end(),
                      [&](std::size_t j) { return Within(*control, *controls[j]); })) {
        continue;
      }
      work += AreaOf(area) + kPassWork;
      painted.push_back({control, {}});
    } else if (auto* child = dynamic_cast<TWinControl*>(control)) {
      work += AreaOf(area) + kPassWork;
      const TPoint inner{origin.X + child->Left(), origin.Y + child->Top()};
      painted.push_back({control, PaintedControls(*child, inner, picture, work)});
    }
  }
  return painted;
}

// Paints `controls` in order, windowed ones as their colour with their own
// controls on top.
void PaintControls(const std::vector<TPainted>& controls, TCairoSurface& surface) {
  for (const TPainted& entry : controls) {
    if (auto* graphic = dynamic_cast<TGraphicControl*>(entry.Control)) {
      graphic->Paint();
    } else if (auto* child = dynamic_cast<TWinControl*>(entry.Control)) {
      const TColor color = ColorToRGB(child->Color());
      surface.DeviceFor(*child)->Rectangle(child->ClientRect(), color, color);
      PaintControls(entry.Inside, surface);
    }
  }
}

}  // namespace

void RenderForm(TForm& form, const std::filesystem::path& path) {
  RenderForm(form, path, KindFor(path));
}

void RenderControl(TGraphicControl& control, const std::filesystem::path& path) {
  RenderControl(control, path, KindFor(path));
}

void RenderForm(TForm& form, const std::filesystem::path& path, TImageKind kind) {
  const TRect picture{0, 0, form.Width(), form.Height()};
  std::int64_t work = 0;
  const std::vector<TPainted> painted = PaintedControls(form, TPoint{}, picture, work);
  if (work > kMaxRenderWork) {
    throw Exception("cannot write " + path.string() + ": its controls would take " +
                    std::to_string(work) + " units of work to paint, more than the " +
                    std::to_string(kMaxRenderWork) +
                    " one picture may take (each control counts the pixels of the picture it "
                    "covers and " +
                    std::to_string(kPassWork) + " for its pass)");
  }
  const std::shared_ptr<TCairoSurface> surface =
      MakeSurface(path, kind, form.Width(), form.Height(), TPoint{});
  TAtomicFile file(path);
  surface->Fill(ColorToRGB(form.Color()));

  // The form's own surface (not one it shares with a parent) is put back.
  std::shared_ptr<TSurface> previous = form.Surface();
  if (form.Parent() && previous == form.Parent()->Surface()) previous = nullptr;
  struct TRestore {
    TForm& Form;
    std::shared_ptr<TSurface> Previous;
    ~TRestore() {
      try {
        Form.SetSurface(Previous);
      } catch (...) {
        // The controls keep the devices they could get; the picture's own error matters more.
      }
    }
  } restore{form, previous};

  form.SetSurface(surface);
  PaintControls(painted, *surface);
  surface->WriteTo(file);
  file.Commit();
}

void RenderControl(TGraphicControl& control, const std::filesystem::path& path, TImageKind kind) {
  const std::shared_ptr<TCairoSurface> surface =
      MakeSurface(path, kind, control.Width(), control.Height(), control.WindowOrigin());
  TAtomicFile file(path);
  surface->Fill(ColorToRGB(control.Color()));

  struct TRestore {
    TGraphicControl& Control;
    ~TRestore() {
      try {
        // Asks the control's window again for the device it draws on.
        Control.SurfaceChanged();
      } catch (...) {
        // Left without a device rather than with one of a finished picture.
        Control.Canvas().SetDevice(nullptr);
      }
    }
  } restore{control};

  control.Canvas().SetDevice(surface->DeviceFor(control));
  control.Paint();
  surface->WriteTo(file);
  file.Commit();
}

}  // namespace vcl::cairo
