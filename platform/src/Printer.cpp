#include "vcl/Printer.h"

#include <utility>

#include "vcl/Exceptions.h"
#include "vcl/backends/Recording.h"

namespace vcl {
namespace {

[[noreturn]] void NoPrinter() {
  throw EPrinter("No printer selected");
}

}  // namespace

int TPrinterCaps::Get(int index) const {
  switch (index) {
    case HORZSIZE:
      return HorzSize;
    case VERTSIZE:
      return VertSize;
    case HORZRES:
      return HorzRes;
    case VERTRES:
      return VertRes;
    case LOGPIXELSX:
      return LogPixelsX;
    case LOGPIXELSY:
      return LogPixelsY;
    default:
      return 0;
  }
}

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) NoPrinter();
  return dc->Caps().Get(index);
}

TPrinter::TPrinter(std::unique_ptr<TPrintBackend> backend)
    : FBackend(std::move(backend)), FCanvas(FBackend ? FBackend->CanvasDevice() : nullptr) {}

int TPrinter::PageWidth() const {
  return GetDeviceCaps(Handle(), HORZRES);
}

int TPrinter::PageHeight() const {
  return GetDeviceCaps(Handle(), VERTRES);
}

void TPrinter::BeginDoc() {
  if (FPrinting) throw EPrinter("Printing in progress");
  if (!FBackend) NoPrinter();
  // No job is open unless StartJob returns.
  FBackend->StartJob();
  FPrinting = true;
}

void TPrinter::EndDoc() {
  if (!FPrinting) throw EPrinter("Printer is not currently printing");
  // The job is over even when finishing it fails: the error is reported and
  // the printer can start the next job.
  FPrinting = false;
  FBackend->FinishJob();
}

void TPrinter::Abort() {
  if (!FPrinting) return;
  FPrinting = false;
  FBackend->AbandonJob();
}

TPrintBackend& TPrinter::Backend() {
  if (!FBackend) NoPrinter();
  return *FBackend;
}

namespace {

std::unique_ptr<TPrinter> DefaultPrinter() {
  return std::make_unique<TPrinter>(std::make_unique<recording::TRecordingPrinter>(nullptr));
}

std::unique_ptr<TPrinter>& CurrentPrinter() {
  static std::unique_ptr<TPrinter> printer = DefaultPrinter();
  return printer;
}

}  // namespace

TPrinter& Printer() {
  return *CurrentPrinter();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
  // There is always a printer: none given puts back one that draws nothing.
  if (!printer) printer = DefaultPrinter();
  return std::exchange(CurrentPrinter(), std::move(printer));
}

}  // namespace vcl
