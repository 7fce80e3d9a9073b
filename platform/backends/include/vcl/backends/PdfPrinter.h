// A printer that writes each print job as a one-page PDF file, at a paper
// size and resolution of its settings. One device pixel is 72 / dpi PDF points
// along each axis, so a printed inch is an inch on paper.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "vcl/Export.h"
#include "vcl/Printer.h"

namespace vcl::cairo {

namespace detail {
struct TPrinterState;
}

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

struct TPdfPrinterSettings {
  TPaper Paper = TPaper::A4;
  int DpiX = 600;
  int DpiY = 600;
  // The file each job writes; a job cannot start without one.
  std::filesystem::path OutputFile;
};

// The device capabilities of a printer with `settings`: HORZSIZE and VERTSIZE
// the paper rounded to whole millimetres, HORZRES and VERTRES the whole device
// pixels that fit on the paper (rounded down), LOGPIXELSX and LOGPIXELSY the
// resolution. Raises EPrinter for a resolution outside kMinPrinterDpi to
// kMaxPrinterDpi.
VCL_API TPrinterCaps PdfPrinterCaps(const TPdfPrinterSettings& settings);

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

 private:
  std::shared_ptr<detail::TPrinterState> FState;
  std::shared_ptr<TDevice> FDevice;
};

}  // namespace vcl::cairo
