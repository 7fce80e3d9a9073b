#include "FormPrinting.h"

#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vkrulers/FormPrinting.h"

namespace vkdesign {
namespace {

struct TDialogJob {
  TPrintDone Done;
  std::string TempFile;
};

// The application's screen as it was, put back when this goes.
class TScreenKept {
 public:
  TScreenKept() : FScreen(vcl::Screen()) {}
  ~TScreenKept() { vcl::Screen() = FScreen; }
  TScreenKept(const TScreenKept&) = delete;
  TScreenKept& operator=(const TScreenKept&) = delete;

 private:
  vcl::TScreen FScreen;
};

#if VKDESIGN_HAS_CUPS
// The media a destination is asked for for the dialog's paper: its PPD name
// (A4, Letter), which the destination's own list knows, else GTK's PWG name.
std::string DestinationMedia(GtkPaperSize* paper) {
  if (!paper) return {};
  if (const char* ppd = gtk_paper_size_get_ppd_name(paper); ppd && *ppd) return ppd;
  return gtk_paper_size_get_name(paper);
}
#endif

// Prints the rulers of `form` in one job of `backend` at `size`; `sent` is
// told of the backend while it is still the application's printer.
TFormPrint PrintForm(vcl::TForm& form, std::unique_ptr<vcl::TPrintBackend> backend, TPrintSize size,
                     const std::function<void(vcl::TPrintBackend&)>& sent = {}) {
  const std::vector<vkrulers::TPrintedRuler> rulers = vkrulers::PrintableRulers(form);
  if (rulers.empty()) throw vcl::Exception("the form has no visible ruler to print");
  TFormPrint print;
  print.Rulers = static_cast<int>(rulers.size());
  const vcl::TPrinterCaps caps = backend->Caps();
  // The printing passes read Screen.Width: for the size on the screen it is
  // the paper's width in screen pixels while they run.
  TScreenKept kept;
  if (size == TPrintSize::AsOnScreen) {
    const std::int64_t width = vkrulers::TrueSizeScreenWidth(caps, vcl::Screen().PixelsPerInch());
    if (width > std::numeric_limits<std::int32_t>::max()) {
      throw vcl::Exception("the paper is " + std::to_string(width) +
                           " pixels wide at the screen's resolution, too wide to print on");
    }
    vcl::Screen().SetWidth(static_cast<int>(width));
  }
  // Where the rulers land, as their Print will put them; a ruler beyond every
  // page the printer can address stops the print here, before anything is written.
  for (const vkrulers::TPrintedRuler& r : rulers) {
    const vkrulers::TPrintPlacement placement =
        vkrulers::PrintPlacement(r.Ruler, r.XOffset, r.YOffset, caps, vcl::Screen().Width());
    if (!vkrulers::OnPage(placement, caps))
      print.BeyondPage.push_back(vcl::Describe(r.Ruler.Control()));
  }
  vcl::TPrintBackend& printer = *backend;
  vcl::TPrinterScope scope(std::make_unique<vcl::TPrinter>(std::move(backend)));
  vkrulers::PrintRulers(rulers);
  if (sent) sent(printer);
  return print;
}

}  // namespace

TFormPrint PrintFormToPdf(vcl::TForm& form, const vcl::cairo::TPdfPrinterSettings& settings,
                          TPrintSize size) {
  return PrintForm(form, std::make_unique<vcl::cairo::TPdfPrinter>(settings), size);
}

#if VKDESIGN_HAS_CUPS
TFormPrint PrintFormToDestination(vcl::TForm& form, const vcl::cups::TCupsPrinterSettings& settings,
                                  TPrintSize size, std::string* sent) {
  auto printer = std::make_unique<vcl::cups::TCupsPrinter>(settings);
  // The job is called after the form.
  if (!form.Name().empty()) printer->SetJobName(form.Name());
  return PrintForm(form, std::move(printer), size, [sent](vcl::TPrintBackend& backend) {
    const auto& cups = static_cast<const vcl::cups::TCupsPrinter&>(backend);
    if (sent) *sent = "job " + std::to_string(cups.JobId()) + " on " + cups.Destination().Name;
  });
}
#endif

std::string BeyondPageNote(const TFormPrint& print) {
  if (print.BeyondPage.empty()) return "";
  std::string names;
  for (const std::string& name : print.BeyondPage) names += (names.empty() ? "" : ", ") + name;
  return "; " + names + (print.BeyondPage.size() == 1 ? " reaches" : " reach") +
         " beyond the page, and the part beyond the edge is not printed";
}

void RunPrintDialog(GtkWindow* parent, vcl::TForm& form, std::function<void()> before,
                    std::function<void()> after, TPrintDone done) {
  GtkWidget* dialog = gtk_print_unix_dialog_new("Print the form", parent);
  gtk_print_unix_dialog_set_manual_capabilities(GTK_PRINT_UNIX_DIALOG(dialog),
                                                GTK_PRINT_CAPABILITY_GENERATE_PDF);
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
  gtk_print_unix_dialog_add_custom_tab(GTK_PRINT_UNIX_DIALOG(dialog), sizes,
                                       gtk_label_new("Print size"));

  struct TContext {
    vcl::TForm* Form;
    std::function<void()> Before, After;
    TPrintDone Done;
    GtkWidget* ScreenAcross;  // the dialog's, alive until the response
  };
  auto* context =
      new TContext{&form, std::move(before), std::move(after), std::move(done), screenAcross};
  g_signal_connect(
      dialog, "response", G_CALLBACK((+[](GtkDialog* d, int response, gpointer data) {
        std::unique_ptr<TContext> ctx(static_cast<TContext*>(data));
        if (response != GTK_RESPONSE_OK) {
          gtk_window_destroy(GTK_WINDOW(d));
          return;
        }
        GtkPrintUnixDialog* chooser = GTK_PRINT_UNIX_DIALOG(d);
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
            if (ctx->Before) ctx->Before();
            std::string sent;
            const TFormPrint printed = PrintFormToDestination(*ctx->Form, cups, size, &sent);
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
        if (!printer || !gtk_printer_accepts_pdf(printer)) {
          message = "the chosen printer does not take PDF documents, so nothing was printed";
        } else {
          vcl::cairo::TPdfPrinterSettings pdf;
          GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup);
          const std::string paperName = paper ? gtk_paper_size_get_name(paper) : "";
          std::string note;
          if (paperName == GTK_PAPER_NAME_LETTER) {
            pdf.Paper = vcl::cairo::TPaper::Letter;
          } else if (paperName != GTK_PAPER_NAME_A4) {
            note = " (on A4: vkdesign prints on A4 or Letter)";
          }
          char tmpl[] = "/tmp/vkdesign-print-XXXXXX.pdf";
          const int fd = mkstemps(tmpl, 4);
          if (fd < 0) {
            message = "cannot make a temporary file for the print job";
          } else {
            close(fd);
            pdf.OutputFile = tmpl;
            try {
              if (ctx->Before) ctx->Before();
              const TFormPrint printed = PrintFormToPdf(*ctx->Form, pdf, size);
              const int count = printed.Rulers;
              note += BeyondPageNote(printed);
              if (ctx->After) ctx->After();
              GtkPrintJob* job = gtk_print_job_new("vkdesign form", printer, settings, setup);
              GError* error = nullptr;
              if (!gtk_print_job_set_source_file(job, tmpl, &error)) {
                message = std::string("cannot print: ") + error->message;
                g_error_free(error);
                g_object_unref(job);
                unlink(tmpl);
              } else {
                failed = false;
                auto* pending = new TDialogJob{ctx->Done, tmpl};
                message = "printing " + std::to_string(count) +
                          (count == 1 ? " ruler" : " rulers") + " on " +
                          gtk_printer_get_name(printer) + note;
                gtk_print_job_send(
                    job,
                    +[](GtkPrintJob*, gpointer user, const GError* err) {
                      std::unique_ptr<TDialogJob> p(static_cast<TDialogJob*>(user));
                      unlink(p->TempFile.c_str());
                      if (p->Done)
                        p->Done(err ? std::string("printing failed: ") + err->message
                                    : std::string("printed"),
                                err != nullptr);
                    },
                    pending, nullptr);
                g_object_unref(job);
              }
            } catch (const std::exception& e) {
              if (ctx->After) ctx->After();
              unlink(tmpl);
              message = std::string("cannot print: ") + e.what();
            }
          }
        }
        if (settings) g_object_unref(settings);
        gtk_window_destroy(GTK_WINDOW(d));
        if (ctx->Done) ctx->Done(message, failed);
      })),
      context);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace vkdesign
