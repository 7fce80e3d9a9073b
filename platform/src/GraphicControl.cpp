#include "vcl/GraphicControl.h"

namespace vcl {

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
  FCanvas.SetControl(this);
}

void TGraphicControl::SurfaceChanged() {
  AttachDevice();
}

void TGraphicControl::AttachDevice() {
  const std::shared_ptr<TSurface> surface = Parent() ? Parent()->Surface() : nullptr;
  if (!surface) {
    FCanvas.SetDevice(nullptr);
    return;
  }
  try {
    FCanvas.SetDevice(surface->DeviceFor(*this));
  } catch (...) {
    // Never keep drawing on the device of a surface that is no longer this control's.
    FCanvas.SetDevice(nullptr);
    throw;
  }
}

TGraphicControl::TPaintPass::TPaintPass(TGraphicControl& control) : FControl(control) {
  FControl.PaintRan();
  FDevice = FControl.Canvas().SharedDevice();
  if (FDevice) FDevice->PassBegins();
  try {
    if (TWinControl* parent = FControl.Parent()) parent->NotifyPaint(FControl, TPaintPhase::Begin);
  } catch (...) {
    if (FDevice) FDevice->PassEnds();
    throw;
  }
}

TGraphicControl::TPaintPass::~TPaintPass() {
  try {
    if (TWinControl* parent = FControl.Parent()) parent->NotifyPaint(FControl, TPaintPhase::End);
  } catch (...) {
    // The end of a pass is reported while an error may be leaving Paint; it must not throw.
  }
  if (FDevice) FDevice->PassEnds();
}

}  // namespace vcl
