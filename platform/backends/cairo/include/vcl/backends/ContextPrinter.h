// A printer that draws on a Cairo context someone else owns: the page a
// toolkit's print operation hands over, whose user space is in points (1/72
// inch) from the paper's top-left corner. One device pixel is 72 / dpi points
// along each axis, as on the PDF printer's pages, so a printed inch is an
// inch on paper whatever the toolkit then does with the page.
#pragma once

#include <cairo.h>

#include <memory>

#include "vcl/Export.h"
#include "vcl/Printer.h"
#include "vcl/backends/PdfPrinter.h"

namespace vcl::cairo {

namespace detail {
struct TContextPrinterState;
}  // namespace detail

class VCL_API TContextPrinter : public TPrintBackend {
 public:
  // `page` gives the caps, the canvas's origin on the paper and the
  // correction; its paper size and format are the owner's business and are
  // not read. Raises EPrinter for a page the PDF renderer would refuse.
  explicit TContextPrinter(const TPdfPage& page);
  ~TContextPrinter() override;
  TContextPrinter(const TContextPrinter&) = delete;
  TContextPrinter& operator=(const TContextPrinter&) = delete;

  // The context the next job draws on; it must outlive the job. Raises
  // EPrinter while a job is open.
  void SetContext(cairo_t* cr);

  TPrinterCaps Caps() const override;
  std::shared_ptr<TDevice> CanvasDevice() override;
  // Raises EPrinter when no context is set or the context is in error.
  void StartJob() override;
  // Puts the context's state back as the job found it; raises EPrinter when
  // the page took more than kMaxVectorElements or Cairo failed drawing.
  void FinishJob() override;
  void AbandonJob() override;

 private:
  std::shared_ptr<detail::TContextPrinterState> FState;
  std::shared_ptr<TDevice> FDevice;
};

}  // namespace vcl::cairo
