/*
 * Prints the visible rulers of a form on one page, each at the place it has on the form. Screen
 * positions become inches, and the printer's capabilities and a chosen screen width turn those
 * into device pixels. Planning and printing share one calculation, which also finds the rulers
 * that don't fit, so a refused plan throws before a job is opened. Printing then swaps in a paint
 * context with the planned screen width, because the paint pass derives its scale from that width.
 */
#include "vkrulers/FormPrinting.h"

#include <algorithm>
#include <limits>
#include <string>

#include "RulerCommon.h"
#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/PaintContext.h"
#include "vcl/Printer.h"

namespace vkrulers {
namespace {

// Walks the control tree depth first. A hidden container is skipped with all it holds, even
// children that are visible themselves, and a windowed control is only descended into, never taken
// as a ruler.
void Collect(const vcl::TWinControl& window, int ppi, std::vector<TPrintedRuler>& rulers) {
  for (vcl::TControl* control : window.Controls()) {
    if (!control->Visible()) continue;
    if (auto* inner = dynamic_cast<vcl::TWinControl*>(control)) {
      Collect(*inner, ppi, rulers);
      continue;
    }
    const std::optional<TRulerRef> ruler = TRulerRef::Of(control);
    if (!ruler) continue;
    const vcl::TPoint origin = control->WindowOrigin();
    // Stored in inches: 192 pixels at 96 per inch become 2.
    rulers.push_back(
        {*ruler, static_cast<double>(origin.X) / ppi, static_cast<double>(origin.Y) / ppi});
  }
}

}  // namespace

std::vector<TPrintedRuler> PrintableRulers(const vcl::TForm& form) {
  const int ppi = form.PaintContext().Screen().PixelsPerInch();
  if (ppi <= 0) {
    throw vcl::Exception("the screen's resolution is " + std::to_string(ppi) +
                         " pixels per inch, so rulers cannot be placed on paper");
  }
  std::vector<TPrintedRuler> rulers;
  Collect(form, ppi, rulers);
  return rulers;
}

TPrintScale PrintScale(const vcl::TPrinterCaps& caps, int screenWidth) {
  TPrintScale scale;
  scale.DeviceScale = detail::PrintingDeviceScale(caps.Get(vcl::HORZRES), screenWidth);
  scale.PixelsPerInch = caps.Get(vcl::LOGPIXELSX);
  scale.PixelsPerInchY = caps.Get(vcl::LOGPIXELSY);
  // Keeps proportions when the two resolutions differ: at 600 by 300 a horizontal scale of 6.25
  // gives a vertical one of 3.125.
  scale.DeviceScaleY =
      detail::VerticalDeviceScale(scale.DeviceScale, scale.PixelsPerInch, scale.PixelsPerInchY);
  return scale;
}

std::int64_t TrueSizeScreenWidth(const vcl::TPrinterCaps& caps, int screenPixelsPerInch) {
  const int printerPixelsPerInch = caps.Get(vcl::LOGPIXELSX);
  if (printerPixelsPerInch <= 0) {
    throw vcl::EPrinter("the printer's resolution is " + std::to_string(printerPixelsPerInch) +
                        " pixels per inch, so no screen width prints at true size");
  }
  if (screenPixelsPerInch <= 0) {
    throw vcl::Exception("the screen's resolution is " + std::to_string(screenPixelsPerInch) +
                         " pixels per inch, so no screen width prints at true size");
  }
  // A page 4800 pixels wide at 600 per inch, with a 96 per inch screen, gives 768. The device
  // scale is then 4800 / 768 = 6.25, which is 600 / 96, so an inch stays an inch.
  const double width =
      static_cast<double>(caps.Get(vcl::HORZRES)) * screenPixelsPerInch / printerPixelsPerInch;
  return std::max<std::int64_t>(1, vcl::Round(width));
}

TPrintPlacement PrintPlacement(TRulerRef ruler, double XOffset, double YOffset,
                               const vcl::TPrinterCaps& caps, int screenWidth) {
  // In the order Print and its pass meet them: the offsets, then the scale.
  const auto [x, y] = detail::PrintOffsetsOn(caps, XOffset, YOffset);
  TPrintPlacement placement;
  placement.Scale = PrintScale(caps, screenWidth);
  placement.OffsetX = x;
  placement.OffsetY = y;
  const vcl::TControl& control = ruler.Control();
  placement.Right = x + control.Width() * placement.Scale.DeviceScale;
  placement.Bottom = y + control.Height() * placement.Scale.DeviceScaleY;
  return placement;
}

bool OnPage(const TPrintPlacement& placement, const vcl::TPrinterCaps& caps) {
  return placement.OffsetX >= 0 && placement.OffsetY >= 0 &&
         placement.Right <= caps.Get(vcl::HORZRES) + 0.5 &&
         placement.Bottom <= caps.Get(vcl::VERTRES) + 0.5;
}

namespace {

vcl::TPrinter& PrinterOf(const vcl::TForm& form, const TFormPrintOptions& options) {
  vcl::TPrinter& printer = options.Printer ? *options.Printer : form.PaintContext().Printer();
  if (printer.Blank()) {
    throw vcl::EPrinter("no printer is installed, so there is nothing to print on");
  }
  return printer;
}

// The screen of the printing passes: the form's, as wide as `options` says.
vcl::TScreen PrintingScreen(const vcl::TForm& form, const TFormPrintOptions& options,
                            const vcl::TPrinterCaps& caps) {
  vcl::TScreen screen = form.PaintContext().Screen();
  std::int64_t width = 0;
  if (options.ScreenWidth) {
    width = *options.ScreenWidth;
  } else {
    width = TrueSizeScreenWidth(caps, screen.PixelsPerInch());
  }
  // Checked while still 64 bits wide, since SetWidth below takes the value narrowed to int.
  if (width <= 0 || width > std::numeric_limits<std::int32_t>::max()) {
    throw vcl::Exception("the page cannot be mapped onto a screen " + std::to_string(width) +
                         " pixels wide");
  }
  screen.SetWidth(static_cast<int>(width));
  return screen;
}

// Placements runs parallel to Rulers, one entry per ruler in the same order.
TFormPrint Plan(const vcl::TForm& form, const TFormPrintOptions& options,
                const vcl::TPrinterCaps& caps) {
  TFormPrint print;
  print.Rulers = PrintableRulers(form);
  if (print.Rulers.empty()) throw vcl::Exception("the form has no visible ruler to print");
  print.ScreenWidth = PrintingScreen(form, options, caps).Width();
  print.Scale = PrintScale(caps, print.ScreenWidth);
  for (TPrintedRuler& r : print.Rulers) {
    // Changes the stored entry, so the offsets PrintForm later hands to Print already include the
    // caller's shift.
    r.XOffset += options.XOffset;
    r.YOffset += options.YOffset;
    try {
      print.Placements.push_back(
          PrintPlacement(r.Ruler, r.XOffset, r.YOffset, caps, print.ScreenWidth));
    } catch (const vcl::EIntOverflow&) {
      throw vcl::EIntOverflow(
          vcl::Describe(r.Ruler.Control()) +
          ": its Left and Top put it beyond every page the printer can address");
    }
    if (!OnPage(print.Placements.back(), caps)) print.OffPage.push_back(r);
  }
  // Without RefuseOffPage the rulers in OffPage are still printed, and the caller learns of them
  // from the result.
  if (options.RefuseOffPage && !print.OffPage.empty()) {
    std::string names;
    for (const TPrintedRuler& r : print.OffPage)
      names += (names.empty() ? "" : ", ") + vcl::Describe(r.Ruler.Control());
    throw vcl::Exception(names + (print.OffPage.size() == 1 ? " does" : " do") +
                         " not land whole on the page; nothing is printed");
  }
  return print;
}

}  // namespace

TFormPrint PlanFormPrint(const vcl::TForm& form, const TFormPrintOptions& options) {
  return Plan(form, options, PrinterOf(form, options).Backend().Caps());
}

TFormPrint PrintForm(vcl::TForm& form, const TFormPrintOptions& options) {
  vcl::TPrinter& printer = PrinterOf(form, options);
  const vcl::TPrinterCaps caps = printer.Backend().Caps();
  TFormPrint print = Plan(form, options, caps);
  vcl::TScreen screen = form.PaintContext().Screen();
  // The same width the plan used, or the paint pass would scale differently from the placements.
  screen.SetWidth(print.ScreenWidth);
  // The form's own context comes back however the print ends.
  const vcl::TPaintContextScope onPaper(form, vcl::TPaintContext(screen, &printer));
  printer.BeginDoc();
  try {
    // Both flags are false because the job is opened and ended here, which puts all rulers into
    // one document.
    for (const TPrintedRuler& r : print.Rulers) r.Ruler.Print(r.XOffset, r.YOffset, false, false);
    printer.EndDoc();
  } catch (...) {
    // Swallows any error of its own, so the rethrow passes on the one that stopped the print.
    detail::AbandonJob(printer);
    throw;
  }
  return print;
}

}  // namespace vkrulers
