// A form with a millimetre ruler along its top and a custom scale down its
// left edge, drawn to a PNG picture and printed at true scale on a PDF page.
//
//   rulers_demo [PICTURE.png] [PAGE.pdf]
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "vcl/Printer.h"
#include "vcl/WinControl.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/PdfPrinter.h"
#include "vkrulers/VkRulers.h"

int main(int argc, char** argv) {
  const std::string picture = argc > 1 ? argv[1] : "rulers.png";
  const std::string page = argc > 2 ? argv[2] : "rulers.pdf";
  try {
    vcl::TForm form;
    form.SetWidth(480);
    form.SetHeight(320);
    form.SetColor(vcl::clWhite);

    // The form owns both rulers and destroys them with itself.
    auto* top = new vkrulers::THRuler(&form);
    top->SetLeft(40);
    top->SetWidth(440);
    top->SetHeight(36);
    top->SetLengthUnits(vkrulers::luActualMM);
    top->SetDivisionPlacement(vkrulers::dpBottom);

    auto* left = new vkrulers::TVRuler(&form);
    left->SetTop(40);
    left->SetWidth(40);
    left->SetHeight(280);
    left->SetYMin(0);
    left->SetYMax(250);
    left->SetBottomToTop(false);

    vcl::cairo::RenderForm(form, picture);

    // Both rulers on one page: the first Print opens the job, the second closes it.
    vcl::cairo::TPdfPrinterSettings settings;
    settings.OutputFile = page;
    auto screenPrinter = vcl::SetPrinter(
        std::make_unique<vcl::TPrinter>(std::make_unique<vcl::cairo::TPdfPrinter>(settings)));
    top->Print(1.0, 1.0, true, false);
    left->Print(1.0, 1.5, false, true);
    vcl::SetPrinter(std::move(screenPrinter));
  } catch (const std::exception& error) {
    std::cerr << "rulers_demo: " << error.what() << '\n';
    return 1;
  }
  std::cout << "wrote " << picture << " and " << page << '\n';
  return 0;
}
