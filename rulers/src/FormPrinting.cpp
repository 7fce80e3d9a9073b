#include "vkrulers/FormPrinting.h"

#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers {
namespace {

void Collect(const vcl::TWinControl& window, int ppi, std::vector<TPrintedRuler>& rulers) {
  for (vcl::TControl* control : window.Controls()) {
    if (!control->Visible()) continue;
    if (auto* inner = dynamic_cast<vcl::TWinControl*>(control)) {
      Collect(*inner, ppi, rulers);
      continue;
    }
    auto* ruler = dynamic_cast<vcl::TGraphicControl*>(control);
    if (!dynamic_cast<THRuler*>(ruler) && !dynamic_cast<TVRuler*>(ruler)) continue;
    const vcl::TPoint origin = control->WindowOrigin();
    rulers.push_back(
        {ruler, static_cast<double>(origin.X) / ppi, static_cast<double>(origin.Y) / ppi});
  }
}

}  // namespace

std::vector<TPrintedRuler> PrintableRulers(const vcl::TForm& form) {
  const int ppi = vcl::Screen().PixelsPerInch();
  if (ppi <= 0) {
    throw vcl::Exception("the screen's resolution is " + std::to_string(ppi) +
                         " pixels per inch, so rulers cannot be placed on paper");
  }
  std::vector<TPrintedRuler> rulers;
  Collect(form, ppi, rulers);
  return rulers;
}

void PrintRulers(const std::vector<TPrintedRuler>& rulers) {
  vcl::TPrinter& printer = vcl::Printer();
  printer.BeginDoc();
  try {
    for (const TPrintedRuler& r : rulers) {
      if (auto* h = dynamic_cast<THRuler*>(r.Ruler)) h->Print(r.XOffset, r.YOffset, false, false);
      if (auto* v = dynamic_cast<TVRuler*>(r.Ruler)) v->Print(r.XOffset, r.YOffset, false, false);
    }
    printer.EndDoc();
  } catch (...) {
    printer.Abort();
    throw;
  }
}

}  // namespace vkrulers
