#include "vcl/Arithmetic.h"

#include <cmath>

#include "vcl/Exceptions.h"

namespace vcl {
namespace {

// 2^63 is exactly representable; every integral value in [-2^63, 2^63) fits.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr long double kTwo63L = 9223372036854775808.0L;

[[noreturn]] void InvalidOp() {
  throw EInvalidOp("Invalid floating point operation");
}

// The test must precede the cast, which is undefined for a value out of range. The range is
// half-open: -2^63 converts, 2^63 raises EInvalidOp.
template <class F>
std::int64_t ToInt64(F integral, F limit) {
  // Also false for NaN.
  if (!(integral >= -limit && integral < limit)) InvalidOp();
  return static_cast<std::int64_t>(integral);
}

}  // namespace

// nearbyint rounds in the current rounding mode, which the library never
// changes from round-to-nearest-even.
std::int64_t detail::RoundWide(double x) {
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  return ToInt64(std::nearbyint(x), kTwo63);
}
std::int64_t Trunc(double x) {
  return ToInt64(std::trunc(x), kTwo63);
}
std::int64_t Round(long double x) {
  return ToInt64(std::nearbyintl(x), kTwo63L);
}
std::int64_t Trunc(long double x) {
  return ToInt64(std::truncl(x), kTwo63L);
}

// Rounds and compares as RoundWide does, so true means RoundWide(x) will not raise; NaN gives
// false.
bool FitsInt64(double x) {
  const double r = std::nearbyint(x);
  return r >= -kTwo63 && r < kTwo63;
}

void detail::RaiseIntOverflow() {
  throw EIntOverflow("Integer overflow");
}

}  // namespace vcl
