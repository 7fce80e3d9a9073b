// Printing a form: every visible ruler of the form with its own Print, at its
// place on the form turned into inches by the screen's resolution, on one
// page of one job of the PDF printer; and the GTK print dialog, which sends
// that PDF to the printer the user chose.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/WinControl.h"
#include "vcl/backends/PdfPrinter.h"
#if VKDESIGN_HAS_CUPS
#include "vcl/backends/CupsPrinter.h"
#endif

namespace vkdesign {

// What printing a form did.
struct TFormPrint {
  int Rulers = 0;
  // The rulers that reach beyond the page, as messages name them: the part
  // beyond the edge is not printed.
  std::vector<std::string> BeyondPage;
};

// How large a form's rulers print. Each ruler's Print scales it so that a
// ruler as wide as the screen is as wide as the page; the choice is how wide
// the screen counts for it.
enum class TPrintSize {
  // The screen as wide as the paper at its resolution: the rulers print at the
  // size they have on the screen.
  AsOnScreen,
  // The screen as wide as it is: its width is mapped onto the page's.
  ScreenAcrossPage,
};

// Prints the rulers of `form` into settings.OutputFile, whole or not at all.
// Raises vcl::Exception (or the printer's EPrinter) when the form has no
// visible ruler or printing fails; the application's printer and screen are
// put back.
TFormPrint PrintFormToPdf(vcl::TForm& form, const vcl::cairo::TPdfPrinterSettings& settings,
                          TPrintSize size = TPrintSize::AsOnScreen);

#if VKDESIGN_HAS_CUPS
// Prints the rulers of `form` at `size` in one job on a CUPS destination, the
// job named after the form; `sent` gets "job N on DESTINATION". Raises what
// the CUPS printer raises (vcl::cups::EUnsupportedSetting for a setting the
// destination does not take) and vcl::Exception as PrintFormToPdf does.
TFormPrint PrintFormToDestination(vcl::TForm& form, const vcl::cups::TCupsPrinterSettings& settings,
                                  TPrintSize size, std::string* sent = nullptr);
#endif

// The note of the status line for the rulers beyond the page, empty when
// every ruler lands whole on it.
std::string BeyondPageNote(const TFormPrint& print);

// What became of a print job: a message, and whether nothing was printed.
using TPrintDone = std::function<void(const std::string& message, bool failed)>;

// Shows GTK's print dialog, with a tab that chooses the print size; on Print,
// prints the form on the chosen CUPS destination through the CUPS printer (the
// dialog's paper and copies), or, for GTK's own printers such as Print to
// File, through the PDF printer (on the dialog's paper, A4 or Letter) as one
// job of GTK's. The
// dialog offers only what takes PDF ("Print to File" writes PDF). `done` gets
// what became of the job.
void RunPrintDialog(GtkWindow* parent, vcl::TForm& form, std::function<void()> before,
                    std::function<void()> after, TPrintDone done);

}  // namespace vkdesign
