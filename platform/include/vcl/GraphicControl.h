// A control without a window of its own that draws itself on its own Canvas.
#pragma once

#include "vcl/Canvas.h"
#include "vcl/Export.h"
#include "vcl/WinControl.h"

namespace vcl {

class VCL_API TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);

  TCanvas& Canvas() { return FCanvas; }
  const TCanvas& Canvas() const { return FCanvas; }

  // Draws the control. Overridden by every control that draws something.
  virtual void Paint() {}
  // True for a control whose Paint on its own canvas starts by filling the
  // whole of its bounds with an opaque colour, or raises before drawing
  // anything: a picture need not paint the controls it lies wholly over.
  virtual bool PaintsOpaquely() const { return false; }

  // Takes the device of the surface its window draws on; TControl::SetParent
  // calls it, so a new parent brings its device with it.
  void SurfaceChanged() override;
  std::string_view ClassName() const override { return "TGraphicControl"; }

 protected:
  // Marks one paint pass for the windows the control lives on: a Paint override
  // opens one at its start; it reports the end when it goes out of scope. A
  // repaint an update scope put off is done with once a pass starts.
  class TPaintPass {
   public:
    explicit TPaintPass(TGraphicControl& control);
    ~TPaintPass();
    TPaintPass(const TPaintPass&) = delete;
    TPaintPass& operator=(const TPaintPass&) = delete;

   private:
    TGraphicControl& FControl;
    // The canvas's device when the pass began: told of the end, even if a
    // notification has since attached another.
    std::shared_ptr<TDevice> FDevice;
  };

  // The repaint an update scope put off: Paint.
  void DeferredPaint() override { Paint(); }

 private:
  void AttachDevice();

  TCanvas FCanvas;
};

}  // namespace vcl
