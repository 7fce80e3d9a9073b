/*
 * Prints a page onto a cairo context that the caller supplies, rather than into a document. The
 * printer and its canvas device share one state, so a device handed out earlier starts and stops
 * drawing as jobs open and close. SetContext must give a context before StartJob, which saves it
 * and maps it to the printer's device pixels; FinishJob or AbandonJob restores it.
 */
#include "vcl/backends/ContextPrinter.h"

#include <string>

#include "CairoDevice.h"
#include "PrintPage.h"
#include "vcl/Exceptions.h"
#include "vcl/backends/CairoSurface.h"

namespace vcl::cairo {
namespace detail {

struct TContextPrinterState {
  TPdfPage Page;
  std::shared_ptr<TTextEngine> Text = std::make_shared<TTextEngine>();
  // Kept as a bare pointer with no reference taken, so the caller's context must outlive an open
  // job, whose end restores it.
  cairo_t* Cr = nullptr;
  bool Open = false;
  TElementBudget Elements{kMaxVectorElements};
};

namespace {

// Draws on the owner's context while a job is open, on nothing otherwise.
class TContextDevice : public TCairoDevice {
 public:
  explicit TContextDevice(std::shared_ptr<TContextPrinterState> state)
      : TCairoDevice("printer", state->Text), FState(std::move(state)) {}

 protected:
  TDrawTarget Target() const override {
    if (!FState->Open || FState->Elements.Exceeded()) return {};
    const TPrinterCaps& caps = FState->Page.Caps;
    return {FState->Cr, TPoint{}, TRect{0, 0, caps.HorzRes, caps.VertRes}, nullptr,
            &FState->Elements};
  }
  TResolution Resolution() const override {
    return {FState->Page.Caps.LogPixelsX, FState->Page.Caps.LogPixelsY};
  }

 private:
  std::shared_ptr<TContextPrinterState> FState;
};

}  // namespace
}  // namespace detail

TContextPrinter::TContextPrinter(const TPdfPage& page)
    : FState(std::make_shared<detail::TContextPrinterState>()) {
  detail::CheckPage(page);
  FState->Page = page;
  FDevice = std::make_shared<detail::TContextDevice>(FState);
}

TContextPrinter::~TContextPrinter() {
  AbandonJob();
}

void TContextPrinter::SetContext(cairo_t* cr) {
  if (FState->Open) throw EPrinter("cannot change the printed page while a job is open");
  FState->Cr = cr;
}

TPrinterCaps TContextPrinter::Caps() const {
  return FState->Page.Caps;
}

std::shared_ptr<TDevice> TContextPrinter::CanvasDevice() {
  return FDevice;
}

// Each check comes before cairo_save, so a refused start leaves the context untouched and nothing
// to restore.
void TContextPrinter::StartJob() {
  if (FState->Open) throw EPrinter("a print job is already open");
  if (!FState->Cr) throw EPrinter("there is no page to print on");
  if (cairo_status_t status = cairo_status(FState->Cr); status != CAIRO_STATUS_SUCCESS)
    throw EPrinter(std::string("the page cannot be drawn on: ") + cairo_status_to_string(status));
  cairo_save(FState->Cr);
  detail::MapDevicePixels(FState->Cr, FState->Page);
  FState->Elements = detail::TElementBudget(kMaxVectorElements);
  FState->Open = true;
}

void TContextPrinter::FinishJob() {
  if (!FState->Open) throw EPrinter("no print job is open");
  // Closed before anything can throw: a job that fails here is still over, and the destructor does
  // not restore the context a second time.
  FState->Open = false;
  cairo_restore(FState->Cr);
  if (FState->Elements.Exceeded()) {
    throw detail::TooManyElements();
  }
  if (cairo_status_t status = cairo_status(FState->Cr); status != CAIRO_STATUS_SUCCESS)
    throw EPrinter(cairo_status_to_string(status));
}

// Does nothing without an open job, which lets the destructor call it unconditionally.
void TContextPrinter::AbandonJob() {
  if (!FState->Open) return;
  FState->Open = false;
  cairo_restore(FState->Cr);
}

}  // namespace vcl::cairo
