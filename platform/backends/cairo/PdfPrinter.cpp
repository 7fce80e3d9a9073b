#include "vcl/backends/PdfPrinter.h"

#include <cairo-pdf.h>

#include <array>
#include <exception>
#include <string>

#include "CairoDevice.h"
#include "CairoFileSink.h"
#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {
namespace {

constexpr std::array<TPaperInfo, 2> kPapers{{
    {TPaper::A4, "A4", 210.0, 297.0},
    {TPaper::Letter, "Letter", 215.9, 279.4},
}};

// Paper sizes in micrometres, so that pixel counts are worked out exactly in
// integers (215.9 mm is 8.5 inches; as doubles it could come out just below).
struct TPaperMicrons {
  std::int64_t Width;
  std::int64_t Height;
};
constexpr std::array<TPaperMicrons, 2> kPaperMicrons{{{210000, 297000}, {215900, 279400}}};
constexpr std::int64_t kMicronsPerInch = 25400;

TPaperMicrons Microns(TPaper paper) {
  return kPaperMicrons.at(static_cast<std::size_t>(paper));
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void CheckResolution(const TPdfPrinterSettings& settings) {
  auto ok = [](int dpi) { return dpi >= kMinPrinterDpi && dpi <= kMaxPrinterDpi; };
  if (!ok(settings.DpiX) || !ok(settings.DpiY)) {
    throw EPrinter("printer resolution " + std::to_string(settings.DpiX) + " x " +
                   std::to_string(settings.DpiY) + " dpi is out of range (" +
                   std::to_string(kMinPrinterDpi) + " to " + std::to_string(kMaxPrinterDpi) +
                   " dpi along each axis)");
  }
  if (static_cast<std::size_t>(settings.Paper) >= kPapers.size()) {
    throw EPrinter("unknown paper size " + std::to_string(static_cast<int>(settings.Paper)));
  }
}

}  // namespace

namespace detail {

// One open print job: the document streams into a temporary file beside the
// output file, which takes its place only when the document is complete.
struct TPrintJob {
  std::unique_ptr<TAtomicFile> File;
  TFileSink Sink;
  cairo_surface_t* Pdf = nullptr;
  cairo_t* Cr = nullptr;
  // What the page may still take.
  TElementBudget Elements{kMaxVectorElements};

  ~TPrintJob() {
    if (Cr) cairo_destroy(Cr);
    if (Pdf) cairo_surface_destroy(Pdf);
  }
};

struct TPrinterState {
  TPdfPrinterSettings Settings;
  TPrinterCaps Caps;
  std::shared_ptr<TTextEngine> Text = std::make_shared<TTextEngine>();
  std::unique_ptr<TPrintJob> Job;
};

namespace {

// The printer's canvas device: it draws on the page of the job open at each
// operation, and on nothing between jobs.
class TPrinterDevice : public TCairoDevice {
 public:
  explicit TPrinterDevice(std::shared_ptr<TPrinterState> state)
      : TCairoDevice("printer", state->Text), FState(std::move(state)) {}

 protected:
  TDrawTarget Target() const override {
    if (!FState->Job || FState->Job->Elements.Exceeded()) return {};
    return {FState->Job->Cr, TPoint{}, TRect{0, 0, FState->Caps.HorzRes, FState->Caps.VertRes},
            nullptr, &FState->Job->Elements};
  }
  TResolution Resolution() const override { return {FState->Settings.DpiX, FState->Settings.DpiY}; }

 private:
  std::shared_ptr<TPrinterState> FState;
};

[[noreturn]] void PrintError(const std::string& path, const std::string& what) {
  throw EPrinter("cannot print to " + path + ": " + what);
}

}  // namespace
}  // namespace detail

const TPaperInfo& PaperInfo(TPaper paper) {
  return kPapers.at(static_cast<std::size_t>(paper));
}

std::optional<TPaper> PaperFromName(std::string_view name) {
  for (const TPaperInfo& info : kPapers) {
    if (SameLetters(info.Name, name)) return info.Paper;
  }
  return std::nullopt;
}

TPrinterCaps PdfPrinterCaps(const TPdfPrinterSettings& settings) {
  CheckResolution(settings);
  const TPaperMicrons paper = Microns(settings.Paper);
  TPrinterCaps caps;
  caps.HorzSize = static_cast<int>((paper.Width + 500) / 1000);
  caps.VertSize = static_cast<int>((paper.Height + 500) / 1000);
  caps.HorzRes = static_cast<int>(paper.Width * settings.DpiX / kMicronsPerInch);
  caps.VertRes = static_cast<int>(paper.Height * settings.DpiY / kMicronsPerInch);
  caps.LogPixelsX = settings.DpiX;
  caps.LogPixelsY = settings.DpiY;
  return caps;
}

TPdfPrinter::TPdfPrinter(TPdfPrinterSettings settings)
    : FState(std::make_shared<detail::TPrinterState>()) {
  FState->Caps = PdfPrinterCaps(settings);
  FState->Settings = std::move(settings);
  FDevice = std::make_shared<detail::TPrinterDevice>(FState);
}

TPdfPrinter::~TPdfPrinter() {
  FState->Job.reset();
}

const TPdfPrinterSettings& TPdfPrinter::Settings() const {
  return FState->Settings;
}

void TPdfPrinter::SetSettings(const TPdfPrinterSettings& settings) {
  if (FState->Job) throw EPrinter("cannot change the printer's settings while a job is open");
  const TPrinterCaps caps = PdfPrinterCaps(settings);
  FState->Settings = settings;
  FState->Caps = caps;
}

bool TPdfPrinter::JobOpen() const {
  return FState->Job != nullptr;
}

TPrinterCaps TPdfPrinter::Caps() const {
  return FState->Caps;
}

std::shared_ptr<TDevice> TPdfPrinter::CanvasDevice() {
  return FDevice;
}

void TPdfPrinter::StartJob() {
  if (FState->Job) throw EPrinter("a print job is already open");
  const TPdfPrinterSettings& settings = FState->Settings;
  if (settings.OutputFile.empty()) throw EPrinter("cannot print: no output file is set");
  const std::string path = settings.OutputFile.string();

  auto job = std::make_unique<detail::TPrintJob>();
  try {
    job->File = std::make_unique<TAtomicFile>(settings.OutputFile);
  } catch (const Exception& e) {
    throw EPrinter(std::string("cannot print: ") + e.what());
  }
  const TPaperMicrons paper = Microns(settings.Paper);
  const double points = 72.0 / kMicronsPerInch;
  job->Sink.File = job->File.get();
  job->Pdf = cairo_pdf_surface_create_for_stream(detail::WriteToSink, &job->Sink,
                                                 paper.Width * points, paper.Height * points);
  if (cairo_status_t status = cairo_surface_status(job->Pdf); status != CAIRO_STATUS_SUCCESS)
    detail::PrintError(path, cairo_status_to_string(status));
  cairo_pdf_surface_set_metadata(job->Pdf, CAIRO_PDF_METADATA_CREATOR, "vkrulers");
  job->Cr = cairo_create(job->Pdf);
  detail::PrepareContext(job->Cr);
  // From here on the drawing is in device pixels.
  cairo_scale(job->Cr, 72.0 / settings.DpiX, 72.0 / settings.DpiY);
  FState->Job = std::move(job);
}

void TPdfPrinter::FinishJob() {
  if (!FState->Job) throw EPrinter("no print job is open");
  // The job ends here whatever happens; a failure leaves no file behind.
  const std::unique_ptr<detail::TPrintJob> job = std::move(FState->Job);
  const std::string path = job->File->Target().string();
  if (job->Elements.Exceeded()) {
    detail::PrintError(path, "the page would hold more than " + std::to_string(kMaxVectorElements) +
                                 " elements (filled rectangles and characters of text), the "
                                 "most one PDF page may hold");
  }
  const cairo_status_t drawing = cairo_status(job->Cr);
  cairo_destroy(job->Cr);
  job->Cr = nullptr;
  cairo_surface_finish(job->Pdf);
  if (job->Sink.Error) {
    try {
      std::rethrow_exception(job->Sink.Error);
    } catch (const Exception& e) {
      throw EPrinter(std::string("cannot print: ") + e.what());
    }
  }
  if (drawing != CAIRO_STATUS_SUCCESS) detail::PrintError(path, cairo_status_to_string(drawing));
  if (cairo_status_t status = cairo_surface_status(job->Pdf); status != CAIRO_STATUS_SUCCESS)
    detail::PrintError(path, cairo_status_to_string(status));
  try {
    job->File->Commit();
  } catch (const Exception& e) {
    throw EPrinter(std::string("cannot print: ") + e.what());
  }
}

void TPdfPrinter::AbandonJob() {
  FState->Job.reset();
}

}  // namespace vcl::cairo
