// Printing the rulers of a form on one page: each ruler prints itself with its
// own Print at its place on the form, its window origin turned into inches by
// the PixelsPerInch of the form's screen; and where on the page a ruler's
// Print puts it.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/Printer.h"
#include "vcl/WinControl.h"
#include "vkrulers/Export.h"
#include "vkrulers/RulerRef.h"

namespace vkrulers {

// A ruler of a form and where it prints, in inches from the page's origin.
struct TPrintedRuler {
  TRulerRef Ruler;
  double XOffset = 0;
  double YOffset = 0;
};

// The visible rulers of `form` (also those on visible windows inside it), in
// the form's order, with their offsets. Raises vcl::Exception when the screen's
// resolution is not positive, since the rulers cannot be placed then.
VKRULERS_API std::vector<TPrintedRuler> PrintableRulers(const vcl::TForm& form);

// Prints `rulers` in one job on the printer of their paint context, one page: the job
// is opened first and closed after the last ruler; any error abandons it and
// goes on to the caller (a failure of the abandoning itself is not reported
// in its place).
VKRULERS_API void PrintRulers(const std::vector<TPrintedRuler>& rulers);

// What every printing pass on a printer works with, in its device pixels.
struct TPrintScale {
  // Device pixels per control pixel: Printer.PageWidth ÷ Screen.Width, so that
  // a ruler as wide as the screen is as wide as the page.
  double DeviceScale = 1;
  // The inch of the inch and millimetre scales: the printer's LOGPIXELSX.
  std::int32_t PixelsPerInch = 0;
  // Down the page, as a TVRuler uses them (THRuler uses the two above on
  // both axes): DeviceScale × LOGPIXELSY ÷ LOGPIXELSX, and LOGPIXELSY.
  double DeviceScaleY = 1;
  std::int32_t PixelsPerInchY = 0;
};

// The scale of a printing pass on a printer with `caps` while the screen is
// `screenWidth` pixels wide. Raises vcl::Exception, as the pass would, for a
// screen that is not positively wide.
VKRULERS_API TPrintScale PrintScale(const vcl::TPrinterCaps& caps, int screenWidth);

// The screen width at which printing passes draw a form at the size it has on
// a screen of `screenPixelsPerInch`: the page as many screen pixels wide as it
// is inches wide at that resolution, Round(HORZRES × screenPixelsPerInch ÷
// LOGPIXELSX), at least 1. Raises vcl::EPrinter for a printer resolution and
// vcl::Exception for a screen resolution that is not positive.
VKRULERS_API std::int64_t TrueSizeScreenWidth(const vcl::TPrinterCaps& caps,
                                              int screenPixelsPerInch);

// Where Print(XOffset, YOffset, ...) puts a ruler on the page, in device pixels.
struct TPrintPlacement {
  TPrintScale Scale;
  // PrintOffsetX and PrintOffsetY of the pass: the offsets in inches at
  // Round(RES ÷ (SIZE ÷ 25.4)) pixels per inch, RES and SIZE being the
  // printer's resolution and size along the ruler's axis (HORZRES and
  // HORZSIZE for THRuler, VERTRES and VERTSIZE for TVRuler).
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  // The far corner of the ruler's rectangle on the page: the offsets plus its
  // Width and Height times the device scale (a TVRuler's Height times its
  // DeviceScaleY).
  double Right = 0;
  double Bottom = 0;
};

// Whether the ruler of `placement` lands whole on the page of a printer with
// `caps`: nothing left of or above the page's corner, nothing beyond its width
// or height by half a pixel or more (up to that, it still lands on the last
// column or row).
VKRULERS_API bool OnPage(const TPrintPlacement& placement, const vcl::TPrinterCaps& caps);

// Where `ruler` prints at XOffset, YOffset inches on a printer with `caps`,
// the screen `screenWidth` pixels wide, as its Print works it out. Raises what
// Print raises for the same printer: vcl::EPrinter for a size that is not
// positive, vcl::EIntOverflow for an offset beyond the printer's coordinates,
// vcl::Exception for a screen that is not positively wide.
VKRULERS_API TPrintPlacement PrintPlacement(TRulerRef ruler, double XOffset, double YOffset,
                                            const vcl::TPrinterCaps& caps, int screenWidth);

}  // namespace vkrulers
