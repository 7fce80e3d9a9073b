#include "vcl/backends/CairoRender.h"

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

// Paints the visible controls of `window` in order, windowed ones as their
// colour with their own controls on top.
void PaintControls(TWinControl& window, TCairoSurface& surface) {
  const std::vector<TControl*> controls = window.Controls();
  for (TControl* control : controls) {
    if (!control->Visible()) continue;
    if (auto* graphic = dynamic_cast<TGraphicControl*>(control)) {
      graphic->Paint();
    } else if (auto* child = dynamic_cast<TWinControl*>(control)) {
      const TColor color = ColorToRGB(child->Color());
      surface.DeviceFor(*child)->Rectangle(child->ClientRect(), color, color);
      PaintControls(*child, surface);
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
  PaintControls(form, *surface);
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
