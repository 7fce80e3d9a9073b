// Number texts of the run-time library. The decimal separator is a full stop.
#pragma once

#include "vcl/Export.h"

#include <cstdint>
#include <string>

namespace vcl {

enum TFloatFormat : std::uint8_t { ffGeneral, ffExponent, ffFixed };

// The general text of a real: the value rounded to 15 significant digits, no
// trailing zeros, no separator for a whole value; exponent form ("1E20",
// "2E-7", "1.23456789012346E15") once the rounded magnitude reaches 1E15 or
// lies below 0.00001; "0" for zero of either sign; "INF", "-INF", "NAN".
VCL_API std::string FloatToStr(double value);

// FloatToStrF with ffExponent: mantissa rounded to Precision significant digits
// (d.dd…), "E", the exponent's sign and at least Digits (at most 4) digits.
// ffGeneral and ffFixed are as FloatToStr and Str2Ext(value, 0, Digits).
VCL_API std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// Fixed-point text with exactly `decimals` digits after the point, no leading
// blanks beyond what `width` pads. The exact binary value is rounded; an exact
// half goes to the even neighbour.
VCL_API std::string Str2Ext(double value, int width, int decimals);

VCL_API std::string IntToStr(std::int64_t value);

}  // namespace vcl
