// A printer that writes each print job as a PDF file of its pages (or, for
// printers that take only PostScript, a PostScript one), at a paper size and
// resolution of its settings. One device pixel is 72 / dpi points along each
// axis, so a printed inch is an inch on paper.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "vcl/Export.h"
#include "vcl/Printer.h"

namespace vcl::cairo {

namespace detail {
struct TPrinterState;
struct TRendererState;
}  // namespace detail

enum class TPaper : std::uint8_t { A4, Letter };

struct TPaperInfo {
  TPaper Paper;
  std::string_view Name;
  double WidthMM;
  double HeightMM;
};

// The name and size of `paper`.
VCL_API const TPaperInfo& PaperInfo(TPaper paper);
// The paper called `name` ("A4" or "Letter", any case).
VCL_API std::optional<TPaper> PaperFromName(std::string_view name);

// The resolutions a PDF printer accepts, in dots per inch along either axis.
inline constexpr int kMinPrinterDpi = 1;
inline constexpr int kMaxPrinterDpi = 9600;

// The kind of document a print job makes: PDF, or PostScript (with its DSC
// comments) for printers and files that want it. Both are the same page,
// drawn alike.
enum class TDocumentFormat : std::uint8_t { Pdf, PostScript };

struct TPdfPrinterSettings {
  TPaper Paper = TPaper::A4;
  int DpiX = 600;
  int DpiY = 600;
  // The file each job writes; a job cannot start without one.
  std::filesystem::path OutputFile;
  TDocumentFormat Format = TDocumentFormat::Pdf;
};

// The device capabilities of a printer with `settings`: HORZSIZE and VERTSIZE
// the paper rounded to whole millimetres, HORZRES and VERTRES the whole device
// pixels that fit on the paper (rounded down), LOGPIXELSX and LOGPIXELSY the
// resolution. Raises EPrinter for a resolution outside kMinPrinterDpi to
// kMaxPrinterDpi.
VCL_API TPrinterCaps PdfPrinterCaps(const TPdfPrinterSettings& settings);

// The page of a PDF print job: the paper in points (1/72 inch), the printer's
// capabilities, and where the canvas's (0, 0) lies on the paper, in points
// right of and below its top-left corner. The canvas draws in device pixels of
// the caps' resolution, only inside HORZRES x VERTRES pixels from its origin.
struct TPdfPage {
  double WidthPoints = 0;
  double HeightPoints = 0;
  double OriginXPoints = 0;
  double OriginYPoints = 0;
  TPrinterCaps Caps;
  TDocumentFormat Format = TDocumentFormat::Pdf;
  // How much larger than true the page's drawing is made across and down,
  // about its origin: a printer's correction for a paper feed or driver that
  // prints off scale (1: none). The caps stay as they are.
  double CorrectionX = 1;
  double CorrectionY = 1;
};

// The PDF printer's renderer, for every printer driver that hands on PDF (or
// PostScript): it draws the page of a job as a document of the
// page's format and gives the document's bytes to a writer as they are made.
class VCL_API TPdfRenderer {
 public:
  // Takes the next bytes of the document; an exception it raises stops the
  // document, and Finish raises that exception again.
  using TWriter = std::function<void(std::string_view bytes)>;

  // Raises EPrinter for a page without paper or resolution.
  explicit TPdfRenderer(const TPdfPage& page);
  // Drops an open document.
  ~TPdfRenderer();
  TPdfRenderer(const TPdfRenderer&) = delete;
  TPdfRenderer& operator=(const TPdfRenderer&) = delete;

  const TPdfPage& Page() const;
  // The page of the next document; raises EPrinter while one is open, or for
  // a page the constructor refuses, keeping the old one.
  void SetPage(const TPdfPage& page);
  bool Open() const;

  // Draws on the page of the open document; with none open it draws nothing
  // but still measures text. The same device for the renderer's life.
  std::shared_ptr<TDevice> Device() const;
  // Starts a document; raises EPrinter with Cairo's reason when it cannot.
  void Start(TWriter writer);
  // Ends the document, which is closed afterwards whatever happens. Raises
  // the writer's exception again, or EPrinter with the reason Cairo could not
  // make the document.
  void Finish();
  // Drops the document; nothing more goes to its writer.
  void Abandon();
  // Ends the open document's page and starts another of the same page;
  // raises EPrinter while none is open.
  void NewPage();

 private:
  std::shared_ptr<detail::TRendererState> FState;
  std::shared_ptr<TDevice> FDevice;
};

class VCL_API TPdfPrinter : public TPrintBackend {
 public:
  // Raises EPrinter for settings that PdfPrinterCaps refuses.
  explicit TPdfPrinter(TPdfPrinterSettings settings = {});
  // Abandons an open job.
  ~TPdfPrinter() override;
  TPdfPrinter(const TPdfPrinter&) = delete;
  TPdfPrinter& operator=(const TPdfPrinter&) = delete;

  const TPdfPrinterSettings& Settings() const;
  // New settings for the next job; raises EPrinter while a job is open or for
  // settings that PdfPrinterCaps refuses, keeping the old ones.
  void SetSettings(const TPdfPrinterSettings& settings);
  bool JobOpen() const;

  TPrinterCaps Caps() const override;
  // Draws on the page of the open job; with none open it draws nothing but
  // still measures text.
  std::shared_ptr<TDevice> CanvasDevice() override;
  // Starts a document for OutputFile, written beside it under a temporary
  // name; raises EPrinter naming the file when it cannot.
  void StartJob() override;
  // Finishes the document and puts it in place of OutputFile; on failure
  // raises EPrinter naming the file and leaves any earlier file untouched. A
  // page given more than kMaxVectorElements (vcl/backends/CairoSurface.h),
  // which stopped drawing at that point, is such a failure.
  void FinishJob() override;
  // Drops the document and its temporary file.
  void AbandonJob() override;
  void NewPage() override;

 private:
  std::unique_ptr<detail::TPrinterState> FState;
};

}  // namespace vcl::cairo
