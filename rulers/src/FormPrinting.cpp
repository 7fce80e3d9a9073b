#include "vkrulers/FormPrinting.h"

#include <algorithm>
#include <string>

#include "RulerCommon.h"
#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"

namespace vkrulers {
namespace {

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

void PrintRulers(const std::vector<TPrintedRuler>& rulers) {
  vcl::TPrinter& printer =
      rulers.empty() ? vcl::Printer() : rulers.front().Ruler.Control().PaintContext().Printer();
  printer.BeginDoc();
  try {
    for (const TPrintedRuler& r : rulers) r.Ruler.Print(r.XOffset, r.YOffset, false, false);
    printer.EndDoc();
  } catch (...) {
    detail::AbandonJob(printer);
    throw;
  }
}

TPrintScale PrintScale(const vcl::TPrinterCaps& caps, int screenWidth) {
  TPrintScale scale;
  scale.DeviceScale = detail::PrintingDeviceScale(caps.Get(vcl::HORZRES), screenWidth);
  scale.PixelsPerInch = caps.Get(vcl::LOGPIXELSX);
  scale.PixelsPerInchY = caps.Get(vcl::LOGPIXELSY);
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
  const double width =
      static_cast<double>(caps.Get(vcl::HORZRES)) * screenPixelsPerInch / printerPixelsPerInch;
  return std::max<std::int64_t>(1, vcl::Round(width));
}

TPrintPlacement PrintPlacement(TRulerRef ruler, double XOffset, double YOffset,
                               const vcl::TPrinterCaps& caps, int screenWidth) {
  const bool horizontal = ruler.Axis() == TRulerAxis::Horizontal;
  // In the order Print and its pass meet them: the offsets, then the scale.
  const std::int64_t ppi =
      detail::OffsetPixelsPerInch(caps.Get(horizontal ? vcl::HORZSIZE : vcl::VERTSIZE),
                                  caps.Get(horizontal ? vcl::HORZRES : vcl::VERTRES));
  const auto [x, y] = detail::PrintOffsets(ppi, XOffset, YOffset);
  TPrintPlacement placement;
  placement.Scale = PrintScale(caps, screenWidth);
  placement.OffsetX = x;
  placement.OffsetY = y;
  const vcl::TControl& control = ruler.Control();
  placement.Right = x + control.Width() * placement.Scale.DeviceScale;
  placement.Bottom = y + control.Height() * (horizontal ? placement.Scale.DeviceScale
                                                        : placement.Scale.DeviceScaleY);
  return placement;
}

bool OnPage(const TPrintPlacement& placement, const vcl::TPrinterCaps& caps) {
  return placement.OffsetX >= 0 && placement.OffsetY >= 0 &&
         placement.Right <= caps.Get(vcl::HORZRES) + 0.5 &&
         placement.Bottom <= caps.Get(vcl::VERTRES) + 0.5;
}

}  // namespace vkrulers
