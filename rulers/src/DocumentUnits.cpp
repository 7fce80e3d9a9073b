/*
 * Holds the table of document units and converts lengths between them. Every conversion goes
 * through pixels: the resolution gives the pixels in one unit of each side, and their ratio
 * rescales the value. Bad input, such as an unknown unit or a resolution that isn't finite and
 * positive, gives an empty result, not an exception.
 */
#include "vkrulers/DocumentUnits.h"

#include <array>
#include <cmath>

namespace vkrulers {
namespace {

constexpr std::array<vcl::TEnumMember, 6> kDocumentUnitMembers{{
    {duPixels, "duPixels"},
    {duPoints, "duPoints"},
    {duPicas, "duPicas"},
    {duInches, "duInches"},
    {duMillimetres, "duMillimetres"},
    {duCentimetres, "duCentimetres"},
}};

struct TUnitFacts {
  std::string_view Symbol;
  double PerInch;  // units in an inch; 0 for pixels, which the resolution gives
};

// Indexed by the enumerator's value, so the rows must keep the order of TDocumentUnit.
constexpr std::array<TUnitFacts, 6> kUnits{{
    {"px", 0},
    {"pt", 72},
    {"pc", 6},
    {"in", 1},
    {"mm", 25.4},
    {"cm", 2.54},
}};

bool Known(TDocumentUnit unit) {
  return static_cast<std::size_t>(unit) < kUnits.size();
}

}  // namespace

constinit const vcl::TEnumInfo TDocumentUnitInfo{"TDocumentUnit", kDocumentUnitMembers};

std::string_view DocumentUnitSymbol(TDocumentUnit unit) {
  return Known(unit) ? kUnits[unit].Symbol : std::string_view{};
}

std::optional<double> DocumentPixelsPerUnit(TDocumentUnit unit, double resolution) {
  if (!Known(unit) || !std::isfinite(resolution) || !(resolution > 0)) return std::nullopt;
  // Must come before the division, as the pixel row holds 0.
  if (unit == duPixels) return 1.0;
  return resolution / kUnits[unit].PerInch;
}

std::optional<double> ConvertDocumentUnits(double value, TDocumentUnit from, TDocumentUnit to,
                                           double resolution) {
  const std::optional<double> a = DocumentPixelsPerUnit(from, resolution);
  const std::optional<double> b = DocumentPixelsPerUnit(to, resolution);
  if (!a || !b || !std::isfinite(value)) return std::nullopt;
  // At 96 pixels per inch, 1 inch is 1 * 96 / (96 / 25.4) = 25.4 mm.
  const double result = from == to ? value : value * *a / *b;
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

}  // namespace vkrulers
