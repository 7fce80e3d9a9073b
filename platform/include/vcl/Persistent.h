// The root of everything that has published properties.
#pragma once

#include "vcl/Export.h"

#include <span>
#include <string_view>

namespace vcl {

struct TPropInfo;

class VCL_API TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual std::string_view ClassName() const = 0;
  // The published properties, in streaming order (inherited ones included).
  virtual std::span<const TPropInfo> PublishedProperties() const { return {}; }
  // The properties that place the object on its parent where the published
  // ones leave them out: a control's Left and Top. Form files store them
  // ahead of the published ones, and scripts, --set and the designer reach
  // them by name as they reach the published ones (FindDesignProperty).
  virtual std::span<const TPropInfo> PlacementProperties() const { return {}; }
};

}  // namespace vcl
