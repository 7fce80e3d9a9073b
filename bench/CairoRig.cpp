/*
 * Sets up a ruler case to paint on Cairo, and can record a pass while it is drawn. The constructor
 * relies on member order: the scratch directory exists before the printer that writes into it, and
 * the printer before the ruler rig. The surface is attached and the job begun last; the destructor
 * undoes both before any member is destroyed.
 */
#include "CairoRig.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "TeeDevice.h"
#include "vcl/backends/PdfPrinter.h"

namespace vkbench {

std::filesystem::path MakeScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vkrulers-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so after success pattern holds the real path.
  if (!mkdtemp(pattern.data()))
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  return pattern;
}

namespace {

std::unique_ptr<TPrinterScope> PdfPrinterFor(const TRulerCase& c,
                                             const std::filesystem::path& scratch) {
  if (!c.Printing) return nullptr;
  vcl::cairo::TPdfPrinterSettings settings;
  settings.DpiX = kPrinterDpi;
  settings.DpiY = kPrinterDpi;
  settings.OutputFile = scratch / "print.pdf";
  return std::make_unique<TPrinterScope>(std::make_unique<vcl::cairo::TPdfPrinter>(settings));
}

}  // namespace

TCairoRig::TCairoRig(const TRulerCase& rulerCase)
    : FScratch(MakeScratchDirectory()),
      FPrinter(PdfPrinterFor(rulerCase, FScratch)),
      FRig(rulerCase) {
  const vcl::TPoint origin = FRig.Ruler().WindowOrigin();
  FSurface = std::make_shared<vcl::cairo::TCairoSurface>(
      vcl::cairo::TImageKind::Png, FRig.ViewWidth(), FRig.ViewHeight(), origin);
  FRig.Form().SetSurface(FSurface);
  if (FPrinter) vcl::Printer().BeginDoc();
}

TCairoRig::~TCairoRig() {
  if (FPrinter) vcl::Printer().Abort();
  FRig.Form().SetSurface(nullptr);
  // A destructor must not throw, so a failed removal is passed over.
  std::error_code ignored;
  std::filesystem::remove_all(FScratch, ignored);
}

std::vector<vcl::recording::TRecord> TCairoRig::CapturePass() {
  vcl::recording::TRecordLog log;
  vcl::TGraphicControl& ruler = FRig.Ruler();
  ruler.Canvas().SetDevice(std::make_shared<TTeeDevice>(FSurface->DeviceFor(ruler), &log));
  if (FPrinter) {
    vcl::Printer().Canvas().SetDevice(
        std::make_shared<TTeeDevice>(vcl::Printer().Backend().CanvasDevice(), &log));
  }
  // Puts the plain devices back even when Pass throws. The tee devices are given a pointer to the
  // local log, so they must not stay attached after this function returns.
  struct TRestore {
    TCairoRig& Rig;
    ~TRestore() {
      Rig.FRig.Ruler().Canvas().SetDevice(Rig.FSurface->DeviceFor(Rig.FRig.Ruler()));
      if (Rig.FPrinter) vcl::Printer().Canvas().SetDevice(vcl::Printer().Backend().CanvasDevice());
    }
  } restore{*this};
  Pass();
  return std::move(log.Records);
}

void TCairoRig::NewPage() {
  if (!FPrinter) return;
  vcl::Printer().Abort();
  vcl::Printer().BeginDoc();
}

}  // namespace vkbench
