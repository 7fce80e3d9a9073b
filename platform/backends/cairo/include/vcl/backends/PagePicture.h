// A printer that draws its job's page onto a picture for the screen: the page
// the PDF printer prints with the same settings (paper and resolution, so the
// rulers choose the same device scale and place), drawn through the same
// printer device onto white paper at a screen's resolution. A print preview.
#pragma once

#include <cairo.h>

#include <memory>

#include "vcl/Export.h"
#include "vcl/Printer.h"
#include "vcl/backends/PdfPrinter.h"

namespace vcl::cairo {

namespace detail {
struct TPagePictureState;
}

// The resolutions a page picture is drawn at, in pixels per inch.
inline constexpr double kMinPagePicturePpi = 1;
inline constexpr double kMaxPagePicturePpi = 600;

class VCL_API TPagePicturePrinter : public TPrintBackend {
 public:
  // Raises EPrinter for settings that PdfPrinterCaps refuses (the output file
  // and format are not used) or a resolution outside kMinPagePicturePpi to
  // kMaxPagePicturePpi.
  TPagePicturePrinter(const TPdfPrinterSettings& settings, double pixelsPerInch);
  ~TPagePicturePrinter() override;
  TPagePicturePrinter(const TPagePicturePrinter&) = delete;
  TPagePicturePrinter& operator=(const TPagePicturePrinter&) = delete;

  TPrinterCaps Caps() const override;
  // Draws on the page of the open job; with none open it draws nothing but
  // still measures text.
  std::shared_ptr<TDevice> CanvasDevice() override;
  // Starts a white page; raises EPrinter while a job is open or when Cairo
  // cannot make the picture.
  void StartJob() override;
  // Ends the job; its page becomes the picture. Raises EPrinter when Cairo
  // failed to draw it (the picture of the job before stays).
  void FinishJob() override;
  void AbandonJob() override;

  // The page of the last finished job, as an RGB24 image surface the printer
  // owns (its width and height the paper's at the resolution, rounded up);
  // null before any.
  cairo_surface_t* Picture() const;

 private:
  std::shared_ptr<detail::TPagePictureState> FState;
  std::shared_ptr<TDevice> FDevice;
};

}  // namespace vcl::cairo
