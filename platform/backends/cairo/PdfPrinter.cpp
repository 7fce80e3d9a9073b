/*
 * Turns drawing into PDF or PostScript through cairo and sends the bytes to a writer function or a
 * file. TPdfRenderer holds the page and at most one open document, which its device looks up at
 * each operation. Cairo passes its output to WriteToDocumentSink, which calls the writer and keeps
 * an exception until Finish can rethrow it. TPdfPrinter wraps a renderer whose writer fills a
 * TAtomicFile, committed only once the renderer has finished without error. Start comes before
 * NewPage and Finish, and the page can change only between documents.
 */
#include "vcl/backends/PdfPrinter.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>

#include <array>
#include <cmath>
#include <exception>
#include <string>

#include "CairoDevice.h"
#include "PdfViewerPreferences.h"
#include "PrintPage.h"
#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {
namespace {

// Indexed by the TPaper value, as is kPaperMicrons, so the rows of both tables must follow the
// order of the enumerators and describe the same papers.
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

// Compares without regard to case for ASCII letters only, whatever the locale: 'A' (65) plus 32 is
// 'a' (97). Other bytes must match exactly.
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
  // A negative value would become a huge one in the unsigned cast, so this one comparison refuses
  // both ends.
  if (static_cast<std::size_t>(settings.Paper) >= kPapers.size()) {
    throw EPrinter("unknown paper size " + std::to_string(static_cast<int>(settings.Paper)));
  }
}

}  // namespace

namespace detail {

// Where Cairo writes a document: the renderer's writer, and the error that
// stopped it, kept until the encoder returns (Cairo is C and cannot pass it on).
struct TDocumentSink {
  TPdfRenderer::TWriter Writer;
  std::exception_ptr Error;
  // Sees the same bytes as the writer; Finish needs it to build the update that follows cairo's
  // output.
  TPdfTail Tail;
};

// Catches everything, because an exception must not unwind through cairo's C code. The first error
// stays, and later calls are refused before they reach the writer, so nothing follows a failed
// chunk. Finish and Abandon set Error themselves to silence the writer in the same way.
cairo_status_t WriteToDocumentSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<TDocumentSink*>(closure);
  if (sink->Error) return CAIRO_STATUS_WRITE_ERROR;
  try {
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    sink->Writer(bytes);
    // Added only after the writer took the bytes, so the tail never holds any that were not
    // delivered.
    sink->Tail.Add(bytes);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    sink->Error = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// One open document.
struct TPdfDocument {
  // Cairo keeps the address of this member as its closure, so the document must stay where it was
  // allocated while the surface lives.
  TDocumentSink Sink;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  // What the page may still take.
  TElementBudget Elements{kMaxVectorElements};

  // Destroying an unfinished surface makes cairo finish it, which can still call the sink. That
  // works here because the members outlive the destructor's body.
  ~TPdfDocument() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
  }
};

struct TRendererState {
  TPdfPage Page;
  std::shared_ptr<TTextEngine> Text = std::make_shared<TTextEngine>();
  // Null between documents; this pointer alone tells whether a job is open.
  std::unique_ptr<TPdfDocument> Document;
};

// The file a PDF printer's job writes.
struct TPrinterState {
  explicit TPrinterState(const TPdfPage& page) : Renderer(page) {}
  TPdfPrinterSettings Settings;
  TPdfRenderer Renderer;
  // The renderer's writer holds a bare pointer to this file during a job, so the document must go
  // first, as in AbandonJob.
  std::unique_ptr<TAtomicFile> File;
};

namespace {

// The printer's canvas device: it draws on the page of the document open at
// each operation, and on nothing between documents.
class TPrinterDevice : public TCairoDevice {
 public:
  explicit TPrinterDevice(std::shared_ptr<TRendererState> state)
      : TCairoDevice("printer", state->Text), FState(std::move(state)) {}

 protected:
  // Fetches the context anew each time, so a device kept from an earlier job never draws on a
  // destroyed one. The clip is the whole page in device pixels.
  TDrawTarget Target() const override {
    if (!FState->Document || FState->Document->Elements.Exceeded()) return {};
    const TPrinterCaps& caps = FState->Page.Caps;
    return {FState->Document->Cr, TPoint{}, TRect{0, 0, caps.HorzRes, caps.VertRes}, nullptr,
            &FState->Document->Elements};
  }
  TResolution Resolution() const override {
    return {FState->Page.Caps.LogPixelsX, FState->Page.Caps.LogPixelsY};
  }

 private:
  std::shared_ptr<TRendererState> FState;
};

[[noreturn]] void PrintError(const std::string& path, const std::string& what) {
  throw EPrinter("cannot print to " + path + ": " + what);
}

}  // namespace

// Throws EPrinter unless the page can be mapped and drawn. The origin need only be finite and may
// be negative, while the sizes must also be above zero, which NaN and infinity fail too.
void CheckPage(const TPdfPage& page) {
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  if (!positive(page.WidthPoints) || !positive(page.HeightPoints) ||
      !std::isfinite(page.OriginXPoints) || !std::isfinite(page.OriginYPoints)) {
    throw EPrinter("a printed page needs a paper size and an origin on it");
  }
  // MapDevicePixels divides by both values.
  if (page.Caps.LogPixelsX <= 0 || page.Caps.LogPixelsY <= 0) {
    throw EPrinter("a printed page needs a resolution above 0 dpi");
  }
  const auto near1 = [](double v) { return std::isfinite(v) && v >= 0.5 && v <= 2; };
  if (!near1(page.CorrectionX) || !near1(page.CorrectionY)) {
    throw EPrinter("a printed page's correction must lie between 0.5 and 2 on each axis");
  }
  if (page.Format != TDocumentFormat::Pdf && page.Format != TDocumentFormat::PostScript) {
    throw EPrinter("unknown document format " + std::to_string(static_cast<int>(page.Format)));
  }
}

EPrinter TooManyElements() {
  return EPrinter("the page would hold more than " + std::to_string(kMaxVectorElements) +
                  " elements (filled rectangles and characters of text), the most one printed "
                  "page may hold");
}

// The translation comes before the scale, so the origin is measured in points and not in device
// pixels. At 600 dpi with a correction of 1 the scale is 72 / 600 = 0.12, which puts pixel 600 at
// 72 points, one inch from the origin.
void MapDevicePixels(cairo_t* cr, const TPdfPage& page) {
  PrepareContext(cr);
  cairo_translate(cr, page.OriginXPoints, page.OriginYPoints);
  cairo_scale(cr, 72.0 / page.Caps.LogPixelsX * page.CorrectionX,
              72.0 / page.Caps.LogPixelsY * page.CorrectionY);
}

}  // namespace detail

TPdfRenderer::TPdfRenderer(const TPdfPage& page)
    : FState(std::make_shared<detail::TRendererState>()) {
  detail::CheckPage(page);
  FState->Page = page;
  FDevice = std::make_shared<detail::TPrinterDevice>(FState);
}

TPdfRenderer::~TPdfRenderer() {
  Abandon();
}

const TPdfPage& TPdfRenderer::Page() const {
  return FState->Page;
}

void TPdfRenderer::SetPage(const TPdfPage& page) {
  if (FState->Document) throw EPrinter("cannot change the page while a document is open");
  detail::CheckPage(page);
  FState->Page = page;
}

bool TPdfRenderer::Open() const {
  return FState->Document != nullptr;
}

std::shared_ptr<TDevice> TPdfRenderer::Device() const {
  return FDevice;
}

// Builds the document in a local and stores it last, so a failure on the way leaves the renderer
// closed and ready for another Start.
void TPdfRenderer::Start(TWriter writer) {
  if (FState->Document) throw EPrinter("a print job is already open");
  const TPdfPage& page = FState->Page;
  auto document = std::make_unique<detail::TPdfDocument>();
  document->Sink.Writer = std::move(writer);
  const bool pdf = page.Format == TDocumentFormat::Pdf;
  document->Surface =
      pdf ? cairo_pdf_surface_create_for_stream(detail::WriteToDocumentSink, &document->Sink,
                                                page.WidthPoints, page.HeightPoints)
          : cairo_ps_surface_create_for_stream(detail::WriteToDocumentSink, &document->Sink,
                                               page.WidthPoints, page.HeightPoints);
  if (cairo_status_t status = cairo_surface_status(document->Surface);
      status != CAIRO_STATUS_SUCCESS)
    throw EPrinter(cairo_status_to_string(status));
  if (pdf) {
    cairo_pdf_surface_set_metadata(document->Surface, CAIRO_PDF_METADATA_CREATOR, "vkrulers");
  } else {
    cairo_ps_surface_dsc_comment(document->Surface, "%%Title: vkrulers print");
  }
  document->Cr = cairo_create(document->Surface);
  detail::MapDevicePixels(document->Cr, page);
  // Moves only the pointer; the document keeps the address that cairo was given.
  FState->Document = std::move(document);
}

void TPdfRenderer::Finish() {
  if (!FState->Document) throw EPrinter("no print job is open");
  // Taken out of the state first: however this method ends, the renderer is closed and its device
  // draws on nothing.
  const std::unique_ptr<detail::TPdfDocument> document = std::move(FState->Document);
  if (document->Elements.Exceeded()) {
    const EPrinter error = detail::TooManyElements();
    // Nothing more reaches the writer while the document goes.
    document->Sink.Error = std::make_exception_ptr(error);
    throw error;
  }
  // Read now because the status goes with the context. Finishing the surface then makes cairo send
  // the rest of the document through the sink.
  const cairo_status_t drawing = cairo_status(document->Cr);
  cairo_destroy(document->Cr);
  document->Cr = nullptr;
  cairo_surface_finish(document->Surface);
  // Checked before cairo's own status, which would report the writer's failure only as a general
  // write error.
  if (document->Sink.Error) std::rethrow_exception(document->Sink.Error);
  if (drawing != CAIRO_STATUS_SUCCESS) throw EPrinter(cairo_status_to_string(drawing));
  if (cairo_status_t status = cairo_surface_status(document->Surface);
      status != CAIRO_STATUS_SUCCESS)
    throw EPrinter(cairo_status_to_string(status));
  // The page is at true scale: a viewer's print dialog is asked not to fit it.
  if (FState->Page.Format == TDocumentFormat::Pdf) {
    // Goes straight to the writer, after cairo's last bytes. No C code lies between, so an
    // exception reaches the caller directly.
    document->Sink.Writer(detail::PrintScalingNoneUpdate(document->Sink.Tail));
  }
}

void TPdfRenderer::NewPage() {
  if (!FState->Document) throw EPrinter("no print job is open");
  // The context keeps its transformation from page to page.
  cairo_show_page(FState->Document->Cr);
}

// Does nothing without an open document, so destructors may call it at any time.
void TPdfRenderer::Abandon() {
  if (!FState->Document) return;
  // Whatever Cairo still writes while the surface goes goes nowhere.
  FState->Document->Sink.Error = std::make_exception_ptr(EPrinter("the document was dropped"));
  FState->Document.reset();
}

const TPaperInfo& PaperInfo(TPaper paper) {
  return kPapers.at(static_cast<std::size_t>(paper));
}

// The whole name must match, with ASCII case ignored: "letter" finds Letter, while "A" finds
// nothing.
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
  // Rounded to the nearest millimetre: Letter's 215900 micrometres give 216, and its 279400 give
  // 279.
  caps.HorzSize = static_cast<int>((paper.Width + 500) / 1000);
  caps.VertSize = static_cast<int>((paper.Height + 500) / 1000);
  // Rounded down, so no pixel reaches past the paper's edge. At 600 dpi Letter is exactly 5100
  // pixels wide, and A4 is 4960 (from 4960.6). The product is worked out in 64 bits.
  caps.HorzRes = static_cast<int>(paper.Width * settings.DpiX / kMicronsPerInch);
  caps.VertRes = static_cast<int>(paper.Height * settings.DpiY / kMicronsPerInch);
  caps.LogPixelsX = settings.DpiX;
  caps.LogPixelsY = settings.DpiY;
  return caps;
}

namespace {

// Converts the paper size to points, so Letter becomes 612 x 792. Origin and correction keep the
// defaults of TPdfPage.
TPdfPage PdfPage(const TPdfPrinterSettings& settings) {
  const TPaperMicrons paper = Microns(settings.Paper);
  const double points = 72.0 / kMicronsPerInch;
  TPdfPage page;
  page.Format = settings.Format;
  page.WidthPoints = static_cast<double>(paper.Width) * points;
  page.HeightPoints = static_cast<double>(paper.Height) * points;
  page.Caps = PdfPrinterCaps(settings);
  return page;
}

}  // namespace

TPdfPrinter::TPdfPrinter(TPdfPrinterSettings settings)
    : FState(std::make_unique<detail::TPrinterState>(PdfPage(settings))) {
  // Moved only now, since the initializer above still had to read the parameter.
  FState->Settings = std::move(settings);
}

TPdfPrinter::~TPdfPrinter() {
  AbandonJob();
}

const TPdfPrinterSettings& TPdfPrinter::Settings() const {
  return FState->Settings;
}

void TPdfPrinter::SetSettings(const TPdfPrinterSettings& settings) {
  if (JobOpen()) throw EPrinter("cannot change the printer's settings while a job is open");
  // Comes first because it throws on unusable settings; the stored settings then still match the
  // renderer's page.
  FState->Renderer.SetPage(PdfPage(settings));
  FState->Settings = settings;
}

bool TPdfPrinter::JobOpen() const {
  return FState->Renderer.Open();
}

TPrinterCaps TPdfPrinter::Caps() const {
  return FState->Renderer.Page().Caps;
}

std::shared_ptr<TDevice> TPdfPrinter::CanvasDevice() {
  return FState->Renderer.Device();
}

void TPdfPrinter::StartJob() {
  if (JobOpen()) throw EPrinter("a print job is already open");
  const TPdfPrinterSettings& settings = FState->Settings;
  if (settings.OutputFile.empty()) throw EPrinter("cannot print: no output file is set");
  std::unique_ptr<TAtomicFile> file;
  try {
    file = std::make_unique<TAtomicFile>(settings.OutputFile);
  } catch (const Exception& e) {
    throw EPrinter(std::string("cannot print: ") + e.what());
  }
  // The writer needs an address that stays valid when ownership moves into the state below. If
  // Start throws, the local owner drops the file uncommitted.
  TAtomicFile* target = file.get();
  try {
    FState->Renderer.Start([target](std::string_view bytes) { target->Write(bytes); });
  } catch (const EPrinter& e) {
    detail::PrintError(settings.OutputFile.string(), e.what());
  }
  FState->File = std::move(file);
}

void TPdfPrinter::FinishJob() {
  if (!JobOpen()) throw EPrinter("no print job is open");
  // The job ends here whatever happens; a failure leaves no file behind.
  const std::unique_ptr<TAtomicFile> file = std::move(FState->File);
  const std::string path = file->Target().string();
  try {
    // The writer still fills the file during this call, so the local owner keeps it alive until
    // after it.
    FState->Renderer.Finish();
  } catch (const EPrinter& e) {
    // The renderer's own errors do not name the file, so the path is added here. An error from
    // writing the file, kept by the sink, arrives in the next handler.
    detail::PrintError(path, e.what());
  } catch (const Exception& e) {
    throw EPrinter(std::string("cannot print: ") + e.what());
  }
  try {
    // Only after Finish has returned are all bytes written, including the update it appends to a
    // PDF.
    file->Commit();
  } catch (const Exception& e) {
    throw EPrinter(std::string("cannot print: ") + e.what());
  }
}

// The renderer goes first because its writer points at the file, which is then dropped without a
// commit.
void TPdfPrinter::AbandonJob() {
  FState->Renderer.Abandon();
  FState->File.reset();
}

void TPdfPrinter::NewPage() {
  FState->Renderer.NewPage();
}

}  // namespace vcl::cairo
