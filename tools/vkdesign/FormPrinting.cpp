/*
 * Prints the rulers of a form and reports how many there were and which run past the page. Whether
 * the output is a PDF or PostScript file, a picture, a CUPS destination or a GTK print operation,
 * the drawing goes through PrintOnPrinter; the ways differ in the printer they give it.
 * RunPrintDialog picks file, destination or operation by the printer the user selected, and turns
 * the exceptions they throw into a message for Done. The CUPS way needs VKDESIGN_HAS_CUPS; without
 * it a real printer gets a GTK print operation.
 */
#include "FormPrinting.h"

#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#if VKDESIGN_HAS_CUPS
#include "CupsPrinting.h"
#include "HelperModule.h"
#endif
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/PropertyText.h"
#include "vcl/Screen.h"
#include "vcl/backends/PagePicture.h"
#include "vkrulers-gtk/OperationPage.h"
#include "vkrulers/FormPrinting.h"

namespace vkdesign {
namespace {

#if VKDESIGN_HAS_CUPS
// The media a destination is asked for for the dialog's paper: its PPD name
// (A4, Letter), which the destination's own list knows, else GTK's PWG name.
std::string DestinationMedia(GtkPaperSize* paper) {
  if (!paper) return {};
  if (const char* ppd = gtk_paper_size_get_ppd_name(paper); ppd && *ppd) return ppd;
  return gtk_paper_size_get_name(paper);
}
#endif

// Prints the rulers of `form` in one job of `printer` at `size`.
TFormPrint PrintOnPrinter(vcl::TForm& form, vcl::TPrinter& printer, TPrintSize size) {
  vkrulers::TFormPrintOptions options;
  options.Printer = &printer;
  // At the size on the screen the library maps the paper onto the screen's
  // resolution; otherwise the page is as wide as the screen.
  if (size != TPrintSize::AsOnScreen) options.ScreenWidth = form.PaintContext().Screen().Width();
  const vkrulers::TFormPrint printed = vkrulers::PrintForm(form, options);
  TFormPrint print;
  print.Rulers = static_cast<int>(printed.Rulers.size());
  for (const vkrulers::TPrintedRuler& r : printed.OffPage)
    print.BeyondPage.push_back(vcl::Describe(r.Ruler.Control()));
  return print;
}

// Prints the rulers of `form` in one job of `backend` at `size`; `sent` is
// told of the backend once the job is closed, while the printer still holds it.
TFormPrint PrintForm(vcl::TForm& form, std::unique_ptr<vcl::TPrintBackend> backend, TPrintSize size,
                     const std::function<void(vcl::TPrintBackend&)>& sent = {}) {
  // The printer owns the backend and both go when this function returns, so whatever a caller
  // wants from the backend has to be fetched in sent. When the printing throws, sent is not
  // called.
  vcl::TPrinter printer(std::move(backend));
  const TFormPrint print = PrintOnPrinter(form, printer, size);
  if (sent) sent(printer.Backend());
  return print;
}

// The file name's extension in lower case (".PS" is ".ps").
std::string LowerCaseExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(g_ascii_tolower(c));
  return extension;
}

}  // namespace

TFormPrint PrintFormToDocument(vcl::TForm& form, const vcl::cairo::TPdfPrinterSettings& settings,
                               TPrintSize size) {
  return PrintForm(form, std::make_unique<vcl::cairo::TPdfPrinter>(settings), size);
}

// Prints to an in-memory page and copies it into a texture while the backend still exists. The
// caller owns the texture returned; print may be null.
GdkTexture* PrintedPageTexture(vcl::TForm& form, vcl::cairo::TPaper paper, TPrintSize size,
                               double pixelsPerInch, TFormPrint* print) {
  vcl::cairo::TPdfPrinterSettings settings;
  settings.Paper = paper;
  GdkTexture* texture = nullptr;
  const TFormPrint printed = PrintForm(
      form, std::make_unique<vcl::cairo::TPagePicturePrinter>(settings, pixelsPerInch), size,
      [&texture](vcl::TPrintBackend& backend) {
        cairo_surface_t* page = static_cast<vcl::cairo::TPagePicturePrinter&>(backend).Picture();
        // Cairo's RGB24 leaves the fourth byte of each pixel undefined: the
        // texture takes the three colours alone.
        const int width = cairo_image_surface_get_width(page);
        const int height = cairo_image_surface_get_height(page);
        // A source row takes stride bytes, four for each pixel and maybe padding, while the copy
        // is packed at three: a page 100 pixels wide has rows of at least 400 bytes here and
        // exactly 300 there.
        const int stride = cairo_image_surface_get_stride(page);
        const unsigned char* data = cairo_image_surface_get_data(page);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
        std::vector<unsigned char> rgb(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
          // A pixel is read as one 32-bit number in the machine's byte order, with red in bits 16
          // to 23, green in 8 to 15 and blue lowest, so the shifts work on either byte order.
          // 0x00FF8000 gives the bytes 255, 128, 0.
          const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
          unsigned char* out = rgb.data() + std::size_t(y) * rowBytes;
          for (int x = 0; x < width; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
          }
        }
        // g_bytes_new copies the pixels, so the vector may go at the end of the callback, and the
        // texture keeps its own reference to the bytes.
        GBytes* bytes = g_bytes_new(rgb.data(), rgb.size());
        texture = gdk_memory_texture_new(width, height, GDK_MEMORY_R8G8B8, bytes, rowBytes);
        g_bytes_unref(bytes);
      });
  if (print) *print = printed;
  return texture;
}

// Reads from the settings where to print and in which format. Throws when there is no usable
// output URI, null settings included, or when the format is neither PDF nor PostScript.
TPrintFile PrintFileOf(GtkPrintSettings* settings) {
  const char* uri =
      settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  if (!uri || !*uri) throw vcl::Exception("the print settings name no output file");
  GError* error = nullptr;
  // Fails for a URI that does not name a local file; escapes are decoded, so %20 becomes a space.
  char* name = g_filename_from_uri(uri, nullptr, &error);
  if (!name) {
    const std::string why = error ? error->message : "not a file name";
    if (error) g_error_free(error);
    throw vcl::Exception("cannot print to " + std::string(uri) + ": " + why);
  }
  TPrintFile file;
  file.Path = name;
  g_free(name);
  const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
  std::string kind = format ? format : "";
  if (kind.empty()) {
    // A format named in the settings wins over the extension: "page.ps" with the format "pdf"
    // becomes a PDF. With no format named, "page.PS" becomes PostScript, and "page.out" or a bare
    // "page" PDF.
    kind = LowerCaseExtension(file.Path) == ".ps" ? "ps" : "pdf";
  }
  if (kind == "ps") {
    file.Format = vcl::cairo::TDocumentFormat::PostScript;
  } else if (kind != "pdf") {
    throw vcl::Exception("cannot print to " + file.Path.string() + ": vkdesign prints to PDF or " +
                         "PostScript files, not to " + vcl::QuotedText(kind));
  }
  return file;
}

// Maps the paper chosen to one of the two sizes printed here. Without a setup it is A4 and note
// stays untouched; another size, such as Legal, gives A4 as well and note says so. note is not
// cleared for A4 or Letter, so the caller passes an empty string.
vcl::cairo::TPaper PaperOf(GtkPageSetup* setup, std::string* note) {
  GtkPaperSize* paper = setup ? gtk_page_setup_get_paper_size(setup) : nullptr;
  const std::string name = paper ? gtk_paper_size_get_name(paper) : GTK_PAPER_NAME_A4;
  if (name == GTK_PAPER_NAME_LETTER) return vcl::cairo::TPaper::Letter;
  if (name != GTK_PAPER_NAME_A4 && note) *note = " (on A4: vkdesign prints on A4 or Letter)";
  return vcl::cairo::TPaper::A4;
}

TFormPrint PrintFormToFile(vcl::TForm& form, GtkPrintSettings* settings, GtkPageSetup* setup,
                           TPrintSize size, TPrintFile* file) {
  // The target is worked out first, so settings that name no usable file throw before anything is
  // drawn. file is filled before the printing and therefore also tells the target when that fails.
  const TPrintFile target = PrintFileOf(settings);
  vcl::cairo::TPdfPrinterSettings document;
  document.Paper = PaperOf(setup);
  document.OutputFile = target.Path;
  document.Format = target.Format;
  if (file) *file = target;
  return PrintFormToDocument(form, document, size);
}

#if VKDESIGN_HAS_CUPS
TCupsPrinting& CupsPrinting() {
  // The function passed in builds the exception and returns it rather than throwing it. An empty
  // path gets a text of its own; otherwise why completes a sentence that starts with the module's
  // path.
  return vkrulers::tools::HelperModule<TCupsPrinting>(
      VKDESIGN_CUPS_MODULE, kCupsPrintingEntry, kCupsPrintingVersion, "vkdesign",
      [](const std::filesystem::path& path, const std::string& why) {
        if (path.empty()) {
          return vcl::Exception(
              "vkdesign cannot tell where its libraries lie, so it cannot find its CUPS module");
        }
        return vcl::Exception("vkdesign's CUPS module " + path.string() + " " + why);
      });
}

// Asks the CUPS module for a backend and prints through it. The module gets corrected to write to
// while it makes the backend, and the callback appends that text to what the module says of the
// job. corrected can be captured by reference because PrintForm calls back before it returns. sent
// may be null.
TFormPrint PrintFormToDestination(vcl::TForm& form, const vcl::cups::TCupsPrinterSettings& settings,
                                  TPrintSize size, std::string* sent, bool correct) {
  TCupsPrinting& cups = CupsPrinting();
  std::string corrected;
  // The job is called after the form.
  std::unique_ptr<vcl::TPrintBackend> printer =
      cups.Printer(settings, form.Name(), correct, &corrected);
  return PrintForm(form, std::move(printer), size,
                   [sent, &corrected, &cups](vcl::TPrintBackend& backend) {
                     if (sent) *sent = cups.Sent(backend) + corrected;
                   });
}
#endif

// Prints through a GTK operation and throws on failure or cancel. The draw handler writes into run
// on the stack, so the handlers are disconnected before this function returns, and the operation
// may outlive the call.
TFormPrint PrintFormWithOperation(vcl::TForm& form, GtkPrintOperation* operation,
                                  GtkPrintOperationAction action, GtkWindow* parent,
                                  TPrintSize size) {
  struct TRun {
    vcl::TForm* Form;
    TPrintSize Size;
    TFormPrint Printed;
    std::exception_ptr Error;
  } run{&form, size, {}, nullptr};
  vkrulers::gtk::PrepareTrueScaleOperation(operation);
  const gulong begin = g_signal_connect(
      operation, "begin-print", G_CALLBACK(+[](GtkPrintOperation* o, GtkPrintContext*, gpointer) {
        gtk_print_operation_set_n_pages(o, 1);
      }),
      nullptr);
  const gulong draw = g_signal_connect(
      operation, "draw-page",
      G_CALLBACK(+[](GtkPrintOperation* o, GtkPrintContext* context, gint, gpointer data) {
        auto* r = static_cast<TRun*>(data);
        if (r->Error) return;
        try {
          vkrulers::gtk::PrintOnOperationPage(o, context, [r](vcl::TPrinter& printer) {
            r->Printed = PrintOnPrinter(*r->Form, printer, r->Size);
          });
        } catch (...) {
          // A C++ exception must not pass through GTK's C code, so it is kept here, the operation
          // is cancelled, and it is thrown again once gtk_print_operation_run has returned.
          r->Error = std::current_exception();
          gtk_print_operation_cancel(o);
        }
      }),
      &run);
  GError* error = nullptr;
  const GtkPrintOperationResult result = gtk_print_operation_run(operation, action, parent, &error);
  g_signal_handler_disconnect(operation, begin);
  g_signal_handler_disconnect(operation, draw);
  // The drawing error comes first: it also cancelled the operation, and the checks below could
  // report that as a plain cancel and lose the cause. GTK's own error comes next, then a result
  // other than APPLY.
  if (run.Error) {
    if (error) g_error_free(error);
    std::rethrow_exception(run.Error);
  }
  if (error) {
    const std::string why = error->message;
    g_error_free(error);
    throw vcl::EPrinter(why);
  }
  if (result != GTK_PRINT_OPERATION_RESULT_APPLY) throw vcl::Exception("the print was cancelled");
  return run.Printed;
}

std::string BeyondPageNote(const TFormPrint& print) {
  if (print.BeyondPage.empty()) return "";
  std::string names;
  // One name gives "; Ruler1 reaches beyond the page", two give "; Ruler1, Ruler2 reach beyond the
  // page".
  for (const std::string& name : print.BeyondPage) names += (names.empty() ? "" : ", ") + name;
  return "; " + names + (print.BeyondPage.size() == 1 ? " reaches" : " reach") +
         " beyond the page, and the part beyond the edge is not printed";
}

GtkPrintSettings* PrintToFileSettings(const std::filesystem::path& path) {
  const std::string extension = LowerCaseExtension(path);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // A URI needs an absolute path. Should none be found for a relative path, no URI is set, and
  // PrintFileOf then throws.
  if (char* uri = g_filename_to_uri((error ? path : absolute).c_str(), nullptr, nullptr)) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
  }
  // The format follows the extension, with PDF for anything else. "svg" is passed on as it is, so
  // PrintFileOf refuses it instead of a PDF being written under that name.
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT,
                         extension == ".ps"    ? "ps"
                         : extension == ".svg" ? "svg"
                                               : "pdf");
  return settings;
}

GtkPageSetup* A4PageSetup() {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  // The setup copies the size, so this one is freed at once; the caller owns the setup returned.
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_paper_size_free(a4);
  return setup;
}

// Shows the dialog and returns at once; the printing happens in the response handler, so form must
// live until then. before and after bracket the printing, and after also runs when it fails. done
// gets the message and whether it failed, but is not called when the user cancels. The pointer
// returned is good until the handler destroys the dialog.
GtkPrintUnixDialog* RunPrintDialog(GtkWindow* parent, vcl::TForm& form,
                                   std::function<void()> before, std::function<void()> after,
                                   TPrintDone done, GtkPrintSettings* initial) {
  GtkWidget* dialog = gtk_print_unix_dialog_new("Print the form", parent);
  if (initial) gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), initial);
  // Print to File offers the formats the PDF printer writes.
  gtk_print_unix_dialog_set_manual_capabilities(
      GTK_PRINT_UNIX_DIALOG(dialog),
      static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_GENERATE_PDF |
                                        GTK_PRINT_CAPABILITY_GENERATE_PS));
  gtk_print_unix_dialog_set_embed_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);

  // The print size, on a tab of its own: the form's size on the screen unless
  // the user maps the screen's width onto the page.
  GtkWidget* sizes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_start(sizes, 12);
  gtk_widget_set_margin_top(sizes, 12);
  GtkWidget* asOnScreen = gtk_check_button_new_with_label("The size the form has on the screen");
  GtkWidget* screenAcross = gtk_check_button_new_with_label(
      "The screen's width across the page (each ruler's own Print scale)");
  gtk_check_button_set_group(GTK_CHECK_BUTTON(screenAcross), GTK_CHECK_BUTTON(asOnScreen));
  gtk_check_button_set_active(GTK_CHECK_BUTTON(asOnScreen), TRUE);
  gtk_box_append(GTK_BOX(sizes), asOnScreen);
  gtk_box_append(GTK_BOX(sizes), screenAcross);
  // The correction `vkruler calibrate` stored for a CUPS destination.
  GtkWidget* correct = gtk_check_button_new_with_label(
      "Correct the scale as calibrated for the printer (vkruler calibrate)");
  // Read in the CUPS branch alone; for a file or a GTK print operation it has no effect.
  gtk_check_button_set_active(GTK_CHECK_BUTTON(correct), TRUE);
  gtk_widget_set_margin_top(correct, 12);
  gtk_box_append(GTK_BOX(sizes), correct);
  gtk_print_unix_dialog_add_custom_tab(GTK_PRINT_UNIX_DIALOG(dialog), sizes,
                                       gtk_label_new("Print size"));

  struct TContext {
    vcl::TForm* Form;
    std::function<void()> Before, After;
    TPrintDone Done;
    GtkWidget* ScreenAcross;  // the dialog's, alive until the response
    GtkWidget* Correct;       // likewise
  };
  // Lives on the heap because the response comes after this function has returned. The handler
  // takes it into a unique_ptr and destroys the dialog on each of its paths, so a later response
  // does not meet a freed context.
  auto* context = new TContext{&form,           std::move(before), std::move(after),
                               std::move(done), screenAcross,      correct};
  g_signal_connect(
      dialog, "response", G_CALLBACK((+[](GtkDialog* d, int response, gpointer data) {
        std::unique_ptr<TContext> ctx(static_cast<TContext*>(data));
        if (response != GTK_RESPONSE_OK) {
          gtk_window_destroy(GTK_WINDOW(d));
          return;
        }
        GtkPrintUnixDialog* chooser = GTK_PRINT_UNIX_DIALOG(d);
        // The printer and the page setup are borrowed from the dialog, while the settings are a
        // reference to release. Whatever is wanted from the dialog, its buttons or its printer has
        // to be read before the dialog is destroyed.
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(chooser);
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(chooser);
        GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(chooser);
        std::string message;
        bool failed = true;  // until the job is sent
        const TPrintSize size = gtk_check_button_get_active(GTK_CHECK_BUTTON(ctx->ScreenAcross))
                                    ? TPrintSize::ScreenAcrossPage
                                    : TPrintSize::AsOnScreen;
#if VKDESIGN_HAS_CUPS
        // A CUPS destination gets the job from the CUPS printer: the page the
        // printable area of its media, nothing scaled to fit.
        if (printer && !gtk_printer_is_virtual(printer)) {
          vcl::cups::TCupsPrinterSettings cups;
          cups.Destination = gtk_printer_get_name(printer);
          cups.Media = DestinationMedia(gtk_page_setup_get_paper_size(setup));
          cups.Copies = std::max(1, settings ? gtk_print_settings_get_n_copies(settings) : 1);
          try {
            // Called inside the try, so an exception from Before ends in the message as well, and
            // After still runs.
            if (ctx->Before) ctx->Before();
            std::string sent;
            const bool correct = gtk_check_button_get_active(GTK_CHECK_BUTTON(ctx->Correct));
            const TFormPrint printed =
                PrintFormToDestination(*ctx->Form, cups, size, &sent, correct);
            if (ctx->After) ctx->After();
            failed = false;
            message = "printed " + std::to_string(printed.Rulers) +
                      (printed.Rulers == 1 ? " ruler" : " rulers") + ": " + sent +
                      BeyondPageNote(printed);
          } catch (const std::exception& e) {
            if (ctx->After) ctx->After();
            message = std::string("cannot print: ") + e.what();
          }
          if (settings) g_object_unref(settings);
          gtk_window_destroy(GTK_WINDOW(d));
          if (ctx->Done) ctx->Done(message, failed);
          return;
        }
#endif
        auto rulers = [](int count) {
          return std::to_string(count) + (count == 1 ? " ruler" : " rulers");
        };
        // A virtual printer without an output URI is not taken as a file and falls through to the
        // checks below.
        const bool toFile =
            printer && gtk_printer_is_virtual(printer) && settings &&
            gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) != nullptr;
        if (toFile) {
          // Print to File: the document goes straight into the file chosen,
          // in the format chosen, written whole or not at all.
          try {
            if (ctx->Before) ctx->Before();
            TPrintFile file;
            std::string note;
            // Asked for the note alone: PrintFormToFile picks the paper by the same function but
            // passes no note. With Legal chosen the message then says that the page is A4.
            PaperOf(setup, &note);
            const TFormPrint printed = PrintFormToFile(*ctx->Form, settings, setup, size, &file);
            if (ctx->After) ctx->After();
            failed = false;
            message = "printed " + rulers(printed.Rulers) + " to " + file.Path.string() +
                      (file.Format == vcl::cairo::TDocumentFormat::PostScript ? " (PostScript)"
                                                                              : " (PDF)") +
                      note + BeyondPageNote(printed);
          } catch (const std::exception& e) {
            if (ctx->After) ctx->After();
            message = e.what();
          }
        } else if (!printer ||
                   (!gtk_printer_accepts_pdf(printer) && !gtk_printer_accepts_ps(printer))) {
          // Also the answer when no printer is selected. failed stays true, and neither Before nor
          // After has run.
          message =
              "the chosen printer takes neither PDF nor PostScript documents, so nothing was "
              "printed";
        } else {
          // GTK's own job for its printer, its settings and paper, the page
          // drawn at true scale inside the margins.
          GtkPrintOperation* operation = gtk_print_operation_new();
          GtkPrintSettings* chosen =
              settings ? gtk_print_settings_copy(settings) : gtk_print_settings_new();
          // The operation below runs without a dialog of its own, so the printer must be named
          // here for the job to go to the one selected.
          gtk_print_settings_set_printer(chosen, gtk_printer_get_name(printer));
          gtk_print_operation_set_print_settings(operation, chosen);
          g_object_unref(chosen);
          if (setup) gtk_print_operation_set_default_page_setup(operation, setup);
          gtk_print_operation_set_job_name(operation, "vkdesign form");
          try {
            if (ctx->Before) ctx->Before();
            const TFormPrint printed = PrintFormWithOperation(
                *ctx->Form, operation, GTK_PRINT_OPERATION_ACTION_PRINT, nullptr, size);
            if (ctx->After) ctx->After();
            failed = false;
            message = "printed " + rulers(printed.Rulers) + " on " + gtk_printer_get_name(printer) +
                      BeyondPageNote(printed);
          } catch (const std::exception& e) {
            if (ctx->After) ctx->After();
            message = std::string("cannot print: ") + e.what();
          }
          g_object_unref(operation);
        }
        if (settings) g_object_unref(settings);
        // Done comes last, with the dialog already gone. printer and setup must not be used past
        // this line; message holds its own text.
        gtk_window_destroy(GTK_WINDOW(d));
        if (ctx->Done) ctx->Done(message, failed);
      })),
      context);
  gtk_window_present(GTK_WINDOW(dialog));
  return GTK_PRINT_UNIX_DIALOG(dialog);
}

}  // namespace vkdesign
