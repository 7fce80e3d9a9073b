// Printing the rulers of a form on one page: PrintForm, which every program
// that prints a form calls, places each ruler with its own Print at its place
// on the form (its window origin turned into inches by the PixelsPerInch of
// the form's screen) and opens and closes the job; and the pieces it is made
// of: where on the page a ruler's Print puts it, and the scale of a printing
// pass.
#pragma once

#include <cstdint>
#include <optional>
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

// What a paint pass draws with on its device, in device pixels: on the
// screen 1 and the screen's resolution on both axes; on a printer what
// PrintScale gives.
struct TPrintScale {
  // Device pixels per control pixel across the page (every x coordinate and
  // length): Printer.PageWidth ÷ Screen.Width, so that a ruler as wide as the
  // screen is as wide as the page.
  double DeviceScale = 1;
  // The inch of the inch and millimetre scales across: the printer's LOGPIXELSX.
  std::int32_t PixelsPerInch = 0;
  // Down the page (every y coordinate and length, of both rulers):
  // DeviceScale × LOGPIXELSY ÷ LOGPIXELSX, and LOGPIXELSY.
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
  // PrintOffsetX and PrintOffsetY of the pass, for both rulers: XOffset at
  // Round(HORZRES ÷ (HORZSIZE ÷ 25.4)) pixels per inch, YOffset at
  // Round(VERTRES ÷ (VERTSIZE ÷ 25.4)).
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  // The far corner of the ruler's rectangle on the page: the offsets plus its
  // Width times DeviceScale and its Height times DeviceScaleY.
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

// How PrintForm puts a form on paper.
struct TFormPrintOptions {
  // The screen width, in pixels, that the printing passes map the page onto
  // (a ruler this wide prints as wide as the page); none prints every ruler
  // at the size it has on the form's screen: TrueSizeScreenWidth at the
  // PixelsPerInch of the form's screen.
  std::optional<int> ScreenWidth;
  // The printer; null for the printer of the form's paint context.
  vcl::TPrinter* Printer = nullptr;
  // Inches from the page's corner to the form's origin, added to every
  // ruler's own place.
  double XOffset = 0;
  double YOffset = 0;
  // Whether a ruler that does not land whole on the page stops the print
  // (before the job is opened) rather than being printed as far as it reaches.
  bool RefuseOffPage = false;
};

// What PrintForm did, or would do.
struct TFormPrint {
  // The visible rulers, in the form's order, with where they print, and
  // which of them do not land whole on the page (OnPage).
  std::vector<TPrintedRuler> Rulers;
  std::vector<TPrintPlacement> Placements;
  std::vector<TPrintedRuler> OffPage;
  // The screen width the passes mapped with, and their scale.
  int ScreenWidth = 0;
  TPrintScale Scale;
};

// Where PrintForm would put the rulers of `form`, without printing: raises
// what PrintForm raises before it opens the job.
VKRULERS_API TFormPrint PlanFormPrint(const vcl::TForm& form,
                                      const TFormPrintOptions& options = {});

// Prints the visible rulers of `form` (also those on visible windows inside
// it) on one page of one job: the job is opened first, each ruler prints with
// its own Print at its place, the job is closed after the last. The passes
// run with the printer and the screen width of `options` (the form's own
// paint context is left as it was). Before the job opens it raises
// vcl::Exception for a form with no visible ruler, a screen resolution that
// is not positive, a screen width that is not positive or beyond 32 bits, and
// (with RefuseOffPage) rulers off the page, naming them; vcl::EPrinter when
// there is no printer (the application's printer that draws nothing counts as
// none) or its resolution or size is not positive; vcl::EIntOverflow naming
// the ruler for one beyond every page the printer can address. Any error
// while printing abandons the job and goes on to the caller.
VKRULERS_API TFormPrint PrintForm(vcl::TForm& form, const TFormPrintOptions& options = {});

}  // namespace vkrulers
