// The units a document is measured in on a canvas ruler: pixels of the
// document at its resolution, or a length on paper (points, picas, inches,
// millimetres, centimetres), whatever monitor the canvas is shown on. A
// resolution is document pixels per inch, as an image carries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vcl/Properties.h"
#include "vkrulers/Export.h"

namespace vkrulers {

enum TDocumentUnit : std::uint8_t {
  duPixels,
  duPoints,
  duPicas,
  duInches,
  duMillimetres,
  duCentimetres
};

VKRULERS_API extern const vcl::TEnumInfo TDocumentUnitInfo;

// The unit's short name as a label writes it: "px", "pt", "pc", "in", "mm", "cm".
VKRULERS_API std::string_view DocumentUnitSymbol(TDocumentUnit unit);

// Document pixels per unit at `resolution` pixels per inch (1 for pixels
// whatever the resolution); none for a resolution that is not finite and
// positive, or a value that is no unit.
VKRULERS_API std::optional<double> DocumentPixelsPerUnit(TDocumentUnit unit, double resolution);

// `value` in `from` written in `to`, at `resolution`; none as above or when
// the result is not finite.
VKRULERS_API std::optional<double> ConvertDocumentUnits(double value, TDocumentUnit from,
                                                        TDocumentUnit to, double resolution);

}  // namespace vkrulers
