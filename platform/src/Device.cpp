#include "vcl/Device.h"

#include <cstdint>
#include <cstdlib>

#include "vcl/Arithmetic.h"
#include "vcl/Utf8.h"

namespace vcl {

TSyntheticMetrics SyntheticMetrics(int size, int pixelsPerInch) {
  // size × dpi fits 64 bits for any two ints, so the em is rounded exactly in
  // integers (half to even) rather than through a double. A negative size
  // (or resolution) measures as its magnitude: an extent is never negative.
  const std::int64_t product = std::llabs(static_cast<std::int64_t>(size) * pixelsPerInch);
  std::int64_t em = product / 72;
  const std::int64_t rest = product % 72;
  if (rest > 36 || (rest == 36 && em % 2 != 0)) ++em;
  return TSyntheticMetrics{(em + 1) / 2, em + em / 4};
}

TTextExtent SyntheticTextExtent(const TSyntheticMetrics& metrics, std::string_view text) {
  return TTextExtent{MulChecked(Utf8CharCount(text), metrics.CharWidth), metrics.Height};
}

TTextExtent SyntheticTextExtent(int size, int pixelsPerInch, std::string_view text) {
  return SyntheticTextExtent(SyntheticMetrics(size, pixelsPerInch), text);
}

}  // namespace vcl
