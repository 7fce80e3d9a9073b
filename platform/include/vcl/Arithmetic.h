// The run-time arithmetic the controls rely on: Round (ties to even) and Trunc
// into 64-bit integers, and integer sums that report overflow.
//
// A conversion whose result does not fit a 64-bit signed integer (including an
// infinite or NaN argument) raises EInvalidOp; it never yields an unspecified value.
#pragma once

#include "vcl/Export.h"

#include <cmath>
#include <cstdint>

namespace vcl {

namespace detail {
VCL_API std::int64_t RoundWide(double x);
[[noreturn]] VCL_API void RaiseIntOverflow();
}  // namespace detail

// x rounded to the nearest integer, a half going to the even neighbour.
// Inline, since painting rounds every coordinate it forms: below 2^52 adding
// and taking away 2^52 rounds exactly that way, in the round-to-nearest-even
// mode that the library never changes.
inline std::int64_t Round(double x) {
  constexpr double kTwo52 = 4503599627370496.0;
  const double magnitude = std::fabs(x);
  if (!(magnitude < kTwo52)) return detail::RoundWide(x);
  const auto whole = static_cast<std::int64_t>((magnitude + kTwo52) - kTwo52);
  return x < 0 ? -whole : whole;
}
// x truncated toward zero.
VCL_API std::int64_t Trunc(double x);
// Round and Trunc for extended precision.
VCL_API std::int64_t Round(long double x);
VCL_API std::int64_t Trunc(long double x);
// True when Round(x) / Trunc(x) would succeed.
VCL_API bool FitsInt64(double x);

// a + b, a - b and a * b, raising EIntOverflow when the result leaves the
// 64-bit range. Inline, as every coordinate of a pass goes through them: the
// sum is one instruction and a branch that is never taken.
inline std::int64_t AddChecked(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) detail::RaiseIntOverflow();
  return r;
}
inline std::int64_t SubChecked(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) detail::RaiseIntOverflow();
  return r;
}
inline std::int64_t MulChecked(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) detail::RaiseIntOverflow();
  return r;
}

}  // namespace vcl
