// Points and rectangles in device pixels.
#pragma once

#include <cstdint>

namespace vcl {

struct TPoint {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and Top inclusive, Right and Bottom exclusive, as the platform's rectangles are.
struct TRect {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Right = 0;
  std::int64_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace vcl
