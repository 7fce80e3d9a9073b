#include "vkrulers/VkRulers.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>

#include "vcl/Dialogs.h"

namespace vkrulers {
namespace {

constexpr std::array<vcl::TEnumMember, 3> kHRPlacementMembers{{
    {dpTop, "dpTop"},
    {dpBottom, "dpBottom"},
    {dpHMiddle, "dpHMiddle"},
}};
constexpr std::array<vcl::TEnumMember, 3> kVRPlacementMembers{{
    {dpLeft, "dpLeft"},
    {dpRight, "dpRight"},
    {dpVMiddle, "dpVMiddle"},
}};
constexpr std::array<vcl::TEnumMember, 2> kLabelFormatMembers{{
    {lfFixed, "lfFixed"},
    {lfScientific, "lfScientific"},
}};
constexpr std::array<vcl::TEnumMember, 3> kLengthUnitsMembers{{
    {luActualInches, "luActualInches"},
    {luActualMM, "luActualMM"},
    {luCustom, "luCustom"},
}};

// An extended value rounded once to a double, overflowing to an infinity as
// the hardware does (a plain conversion of a value beyond the doubles is undefined).
double ToDouble(long double x) {
  // DBL_MAX plus half its last place: from here on the nearest double is infinite.
  constexpr long double kOverflow = static_cast<long double>(DBL_MAX) + 0x1p970L;
  if (x >= kOverflow) return std::numeric_limits<double>::infinity();
  if (x <= -kOverflow) return -std::numeric_limits<double>::infinity();
  return static_cast<double>(x);
}

// base^exponent for a positive base, through ln and exp in extended precision.
long double PowerOfPositive(long double base, long double exponent) {
  return std::exp(exponent * std::log(base));
}

}  // namespace

constinit const vcl::TEnumInfo THRDivisionPlacementInfo{"THRDivisionPlacement",
                                                        kHRPlacementMembers};
constinit const vcl::TEnumInfo TVRDivisionPlacementInfo{"TVRDivisionPlacement",
                                                        kVRPlacementMembers};
constinit const vcl::TEnumInfo TLabelFormatInfo{"TLabelFormat", kLabelFormatMembers};
constinit const vcl::TEnumInfo TLengthUnitsInfo{"TLengthUnits", kLengthUnitsMembers};

double RaiseToPower(double base, double exponent) {
  // No case of the table holds for a NaN; the power of a NaN is a NaN.
  if (std::isnan(base) || std::isnan(exponent)) return std::numeric_limits<double>::quiet_NaN();
  if (base > 0) {
    if (exponent == 0) return 1.0;
    return ToDouble(PowerOfPositive(base, exponent));
  }
  if (base == 0) {
    if (exponent > 0) return 0.0;
    if (exponent == 0)
      vcl::ShowMessage("Error: Zero raised to the zero power is undefined");
    else
      vcl::ShowMessage("Error: Zero raised to a negative power is undefined");
    return 1.0;
  }
  if (!std::isfinite(exponent) || exponent != std::trunc(exponent)) {
    vcl::ShowMessage("Error: Negative double number was raised to a non-integer power");
    return 1.0;
  }
  const long double magnitude = PowerOfPositive(-static_cast<long double>(base), exponent);
  // The parity of Trunc(exponent), read without converting a whole number that
  // may lie beyond 64 bits (every double from 2^53 on is even).
  const bool odd = std::fmod(exponent, 2.0) != 0;
  return ToDouble(odd ? -magnitude : magnitude);
}

}  // namespace vkrulers
