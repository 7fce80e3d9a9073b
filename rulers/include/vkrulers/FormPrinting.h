// Printing the rulers of a form on one page: each ruler prints itself with its
// own Print at its place on the form, its window origin turned into inches by
// Screen.PixelsPerInch.
#pragma once

#include <vector>

#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"
#include "vkrulers/Export.h"

namespace vkrulers {

// A ruler of a form and where it prints, in inches from the page's origin.
struct TPrintedRuler {
  vcl::TGraphicControl* Ruler = nullptr;
  double XOffset = 0;
  double YOffset = 0;
};

// The visible rulers of `form` (also those on visible windows inside it), in
// the form's order, with their offsets. Raises vcl::Exception when the screen's
// resolution is not positive, since the rulers cannot be placed then.
VKRULERS_API std::vector<TPrintedRuler> PrintableRulers(const vcl::TForm& form);

// Prints `rulers` in one job on the application's printer, one page: the job
// is opened first and closed after the last ruler; any error abandons it and
// goes on to the caller.
VKRULERS_API void PrintRulers(const std::vector<TPrintedRuler>& rulers);

}  // namespace vkrulers
