// The run-time arithmetic the controls rely on: Round (ties to even) and Trunc
// into 64-bit integers, and integer sums that report overflow.
//
// A conversion whose result does not fit a 64-bit signed integer (including an
// infinite or NaN argument) raises EInvalidOp; it never yields an unspecified value.
#pragma once

#include "vcl/Export.h"

#include <cstdint>

namespace vcl {

// x rounded to the nearest integer, a half going to the even neighbour.
VCL_API std::int64_t Round(double x);
// x truncated toward zero.
VCL_API std::int64_t Trunc(double x);
// Round and Trunc for extended precision.
VCL_API std::int64_t Round(long double x);
VCL_API std::int64_t Trunc(long double x);
// True when Round(x) / Trunc(x) would succeed.
VCL_API bool FitsInt64(double x);

// a + b, a - b and a * b, raising EIntOverflow when the result leaves the 64-bit range.
VCL_API std::int64_t AddChecked(std::int64_t a, std::int64_t b);
VCL_API std::int64_t SubChecked(std::int64_t a, std::int64_t b);
VCL_API std::int64_t MulChecked(std::int64_t a, std::int64_t b);

}  // namespace vcl
