#include "vcl/Printer.h"

#include <optional>
#include <string_view>
#include <utility>

#include "vcl/Device.h"
#include "vcl/Exceptions.h"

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

void TPrintBackend::NewPage() {
  throw EPrinter("this printer prints one page per job");
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EPrinter("Printer is not currently printing");
  FBackend->NewPage();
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

// The canvas device of the printer in place until one is installed: it draws
// nothing and measures text with the synthetic metrics at the page's resolution.
class TBlankPrinterDevice final : public TDevice {
 public:
  std::string_view Name() const override { return "printer"; }
  int PixelsPerInch() const override { return TPrinterCaps{}.LogPixelsY; }
  void Line(TPoint, TPoint, TColor) override {}
  void Rectangle(const TRect&, std::optional<TColor>, std::optional<TColor>) override {}
  void Text(TPoint, std::string_view, const TFontSpec&, std::optional<TColor>) override {}
  TTextExtent MeasureText(const TFontSpec& font, std::string_view text) override {
    return SyntheticTextExtent(font.Size, PixelsPerInch(), text);
  }
  void Frame3D(const TRect&, TColor, TColor, std::int64_t) override {}
};

// A printer that prints nothing, with the capabilities of an A4 page at 600
// dots per inch. Backends bring the printers that print.
class TBlankPrinter final : public TPrintBackend {
 public:
  TPrinterCaps Caps() const override { return {}; }
  std::shared_ptr<TDevice> CanvasDevice() override { return FDevice; }
  void StartJob() override {}
  void FinishJob() override {}
  void AbandonJob() override {}

 private:
  std::shared_ptr<TDevice> FDevice = std::make_shared<TBlankPrinterDevice>();
};

}  // namespace

bool TPrinter::Blank() const {
  return dynamic_cast<const TBlankPrinter*>(FBackend.get()) != nullptr;
}

namespace {

std::unique_ptr<TPrinter> DefaultPrinter() {
  return std::make_unique<TPrinter>(std::make_unique<TBlankPrinter>());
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
