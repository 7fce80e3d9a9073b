#include "vcl/backends/PagePicture.h"

#include <cmath>
#include <string>

#include "CairoDevice.h"
#include "vcl/Exceptions.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {
namespace detail {

struct TPagePictureState {
  TPrinterCaps Caps;
  double WidthInches = 0, HeightInches = 0;
  double PixelsPerInch = 0;
  std::shared_ptr<TTextEngine> Text = std::make_shared<TTextEngine>();
  // The page of the open job, and the last finished one.
  cairo_surface_t* Page = nullptr;
  cairo_t* Cr = nullptr;
  cairo_surface_t* Picture = nullptr;
  TElementBudget Elements{kMaxVectorElements};

  void DropPage() {
    if (Cr) cairo_destroy(Cr);
    if (Page) cairo_surface_destroy(Page);
    Cr = nullptr;
    Page = nullptr;
  }
  ~TPagePictureState() {
    DropPage();
    if (Picture) cairo_surface_destroy(Picture);
  }
};

namespace {

// The printer's device, drawing on the open job's page as the PDF printer's
// draws on its document: in device pixels of the printer's resolution.
class TPagePictureDevice : public TCairoDevice {
 public:
  explicit TPagePictureDevice(std::shared_ptr<TPagePictureState> state)
      : TCairoDevice("printer", state->Text), FState(std::move(state)) {}

 protected:
  TDrawTarget Target() const override {
    if (!FState->Cr || FState->Elements.Exceeded()) return {};
    return {FState->Cr, TPoint{}, TRect{0, 0, FState->Caps.HorzRes, FState->Caps.VertRes}, nullptr,
            &FState->Elements};
  }
  TResolution Resolution() const override {
    return {FState->Caps.LogPixelsX, FState->Caps.LogPixelsY};
  }

 private:
  std::shared_ptr<TPagePictureState> FState;
};

}  // namespace
}  // namespace detail

TPagePicturePrinter::TPagePicturePrinter(const TPdfPrinterSettings& settings, double pixelsPerInch)
    : FState(std::make_shared<detail::TPagePictureState>()) {
  if (!std::isfinite(pixelsPerInch) || pixelsPerInch < kMinPagePicturePpi ||
      pixelsPerInch > kMaxPagePicturePpi) {
    throw EPrinter("a page picture takes " + std::to_string(int(kMinPagePicturePpi)) + " to " +
                   std::to_string(int(kMaxPagePicturePpi)) + " pixels per inch");
  }
  FState->Caps = PdfPrinterCaps(settings);
  const TPaperInfo& paper = PaperInfo(settings.Paper);
  FState->WidthInches = paper.WidthMM / 25.4;
  FState->HeightInches = paper.HeightMM / 25.4;
  FState->PixelsPerInch = pixelsPerInch;
  FDevice = std::make_shared<detail::TPagePictureDevice>(FState);
}

TPagePicturePrinter::~TPagePicturePrinter() = default;

TPrinterCaps TPagePicturePrinter::Caps() const {
  return FState->Caps;
}

std::shared_ptr<TDevice> TPagePicturePrinter::CanvasDevice() {
  return FDevice;
}

void TPagePicturePrinter::StartJob() {
  if (FState->Cr) throw EPrinter("a print job is already open");
  const double ppi = FState->PixelsPerInch;
  const int width = static_cast<int>(std::ceil(FState->WidthInches * ppi));
  const int height = static_cast<int>(std::ceil(FState->HeightInches * ppi));
  if (std::int64_t{width} * height > kMaxSurfaceArea)
    throw EPrinter("the page's picture would be larger than " + std::to_string(kMaxSurfaceArea) +
                   " pixels");
  FState->Page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_status_t status = cairo_surface_status(FState->Page); status != CAIRO_STATUS_SUCCESS) {
    FState->DropPage();
    throw EPrinter(std::string("cannot make the page's picture: ") +
                   cairo_status_to_string(status));
  }
  FState->Cr = cairo_create(FState->Page);
  cairo_set_source_rgb(FState->Cr, 1, 1, 1);
  cairo_paint(FState->Cr);
  detail::PrepareContext(FState->Cr);
  // A device pixel of the printer is a fraction of a pixel of the picture:
  // drawn whole-pixel only, a line of one would fall between the picture's
  // pixels and vanish. Blended, it shows as the part of the pixel it covers.
  cairo_set_antialias(FState->Cr, CAIRO_ANTIALIAS_GRAY);
  // From here on the drawing is in the printer's device pixels.
  cairo_scale(FState->Cr, ppi / FState->Caps.LogPixelsX, ppi / FState->Caps.LogPixelsY);
  FState->Elements = detail::TElementBudget{kMaxVectorElements};
}

void TPagePicturePrinter::FinishJob() {
  if (!FState->Cr) throw EPrinter("no print job is open");
  const cairo_status_t status = cairo_status(FState->Cr);
  const bool exceeded = FState->Elements.Exceeded();
  if (status != CAIRO_STATUS_SUCCESS || exceeded) {
    FState->DropPage();
    throw EPrinter(exceeded
                       ? "the page would hold more than " + std::to_string(kMaxVectorElements) +
                             " elements"
                       : std::string("cannot draw the page: ") + cairo_status_to_string(status));
  }
  cairo_surface_flush(FState->Page);
  if (FState->Picture) cairo_surface_destroy(FState->Picture);
  FState->Picture = cairo_surface_reference(FState->Page);
  FState->DropPage();
}

void TPagePicturePrinter::AbandonJob() {
  FState->DropPage();
}

cairo_surface_t* TPagePicturePrinter::Picture() const {
  return FState->Picture;
}

}  // namespace vcl::cairo
