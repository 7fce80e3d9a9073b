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
};

}  // namespace vcl
