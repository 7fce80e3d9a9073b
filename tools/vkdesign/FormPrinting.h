// Printing a form: every visible ruler of the form with its own Print, at its
// place on the form turned into inches by the screen's resolution, on one
// page of one job of the PDF printer (in PDF or PostScript) or of a GTK print
// operation; and the GTK print dialog, which writes the document to the file
// "Print to File" names, sends it to the CUPS destination chosen, or prints
// through GTK on its other printers.
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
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

// Prints the rulers of `form` into settings.OutputFile in settings.Format,
// whole or not at all. Raises vcl::Exception (or the printer's EPrinter) when
// the form has no visible ruler or printing fails; the application's printer
// and screen are put back.
TFormPrint PrintFormToDocument(vcl::TForm& form, const vcl::cairo::TPdfPrinterSettings& settings,
                               TPrintSize size = TPrintSize::AsOnScreen);

// The page PrintFormToDocument prints of `form` at `size` on `paper` (at the
// PDF printer's resolution), drawn through the printer's own device onto a
// picture of `pixelsPerInch`: a print preview. Raises as PrintFormToDocument
// does; the caller owns the texture.
GdkTexture* PrintedPageTexture(vcl::TForm& form, vcl::cairo::TPaper paper, TPrintSize size,
                               double pixelsPerInch, TFormPrint* print = nullptr);

// The file GTK's "Print to File" asks for in `settings`: the local file of
// their output URI, in the format of their output file format ("pdf" or
// "ps"; without one, PostScript for a name ending in .ps, else PDF). Raises
// vcl::Exception for settings without an output URI, a URI that is not a
// local file, or another format.
struct TPrintFile {
  std::filesystem::path Path;
  vcl::cairo::TDocumentFormat Format = vcl::cairo::TDocumentFormat::Pdf;
};
TPrintFile PrintFileOf(GtkPrintSettings* settings);

// The paper of `setup` (none: A4) as the PDF printer has it: A4 or Letter,
// else A4 with a note for the status line in `note`.
vcl::cairo::TPaper PaperOf(GtkPageSetup* setup, std::string* note = nullptr);

// Prints the rulers of `form` at `size` as "Print to File" with `settings`
// and `setup` does: on their paper, into their file in their format, at 600
// dpi, whole or not at all; `file` (if any) is told the file and format.
// Raises as PrintFileOf and PrintFormToDocument do.
TFormPrint PrintFormToFile(vcl::TForm& form, GtkPrintSettings* settings, GtkPageSetup* setup,
                           TPrintSize size, TPrintFile* file = nullptr);

// The settings "Print to File" gives for `path`: the printer, the file's URI
// and the format its name asks for ("ps" for .ps, "svg" for .svg, else
// "pdf"), as the dialog's file chooser and format buttons set them. The
// caller owns them.
GtkPrintSettings* PrintToFileSettings(const std::filesystem::path& path);
// A page setup of A4 paper; the caller owns it.
GtkPageSetup* A4PageSetup();

#if VKDESIGN_HAS_CUPS
// Prints the rulers of `form` at `size` in one job on a CUPS destination, the
// job named after the form; `sent` gets "job N on DESTINATION", and with
// `correct` the correction `vkruler calibrate` stored for the destination at
// its resolution is applied and named there. Raises what
// the CUPS printer raises (vcl::cups::EUnsupportedSetting for a setting the
// destination does not take) and vcl::Exception as PrintFormToDocument does.
TFormPrint PrintFormToDestination(vcl::TForm& form, const vcl::cups::TCupsPrinterSettings& settings,
                                  TPrintSize size, std::string* sent = nullptr,
                                  bool correct = true);
#endif

// Prints the rulers of `form` at `size` on one page of `operation`, run with
// `action` (GTK's printers, its preview, or an export to the operation's
// export file), at true scale inside the page's margins. Raises what
// printing raises, vcl::EPrinter when the operation fails and vcl::Exception
// when it is cancelled.
TFormPrint PrintFormWithOperation(vcl::TForm& form, GtkPrintOperation* operation,
                                  GtkPrintOperationAction action, GtkWindow* parent,
                                  TPrintSize size);

// The note of the status line for the rulers beyond the page, empty when
// every ruler lands whole on it.
std::string BeyondPageNote(const TFormPrint& print);

// What became of a print job: a message, and whether nothing was printed.
using TPrintDone = std::function<void(const std::string& message, bool failed)>;

// Shows GTK's print dialog, with a tab that chooses the print size; on Print,
// prints the form on the chosen CUPS destination through the CUPS printer (the
// dialog's paper and copies); for "Print to File", into the file chosen in
// the format chosen (PDF or PostScript) as PrintFormToFile does; for GTK's
// other printers, through a GTK print operation as PrintFormWithOperation
// does. `done` gets what became of the job.
// The dialog starts from `initial` (if any: the printer, file and format
// chosen before); it is returned, alive until it is answered.
GtkPrintUnixDialog* RunPrintDialog(GtkWindow* parent, vcl::TForm& form,
                                   std::function<void()> before, std::function<void()> after,
                                   TPrintDone done, GtkPrintSettings* initial = nullptr);

}  // namespace vkdesign
