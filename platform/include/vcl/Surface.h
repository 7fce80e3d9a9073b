// A drawing surface of a top-level window: it hands each control a device that
// draws that control, in the control's own coordinates.
#pragma once

#include <memory>

#include "vcl/Device.h"
#include "vcl/Export.h"

namespace vcl {

class TControl;

class VCL_API TSurface {
 public:
  virtual ~TSurface() = default;
  // A device for `control`; it may read the control's place at every operation.
  virtual std::shared_ptr<TDevice> DeviceFor(const TControl& control) = 0;
};

}  // namespace vcl
