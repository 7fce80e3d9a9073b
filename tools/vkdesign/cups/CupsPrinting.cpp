// The module vkdesign-cups.so: vkdesign's CUPS printer (see CupsPrinting.h).
#include "CupsPrinting.h"

#include <cstdio>
#include <optional>

#include "PrinterCorrections.h"

namespace vkdesign {
namespace {

class TModulePrinting final : public TCupsPrinting {
 public:
  std::unique_ptr<vcl::TPrintBackend> Printer(const vcl::cups::TCupsPrinterSettings& settings,
                                              const std::string& job, bool correct,
                                              std::string* corrected) override {
    auto printer = std::make_unique<vcl::cups::TCupsPrinter>(settings);
    if (correct) {
      const auto at = printer->Resolution();
      // Corrections are stored per destination and resolution, so the printer must exist before
      // its correction can be looked up. With none stored, the caller's string is left as it was.
      if (const std::optional<vkruler::TCorrection> c =
              vkruler::StoredCorrection(printer->Destination().Name, {at.X, at.Y})) {
        printer->SetCorrection(c->X, c->Y);
        char figures[64];
        std::snprintf(figures, sizeof figures, "%.4f across and %.4f down", c->X, c->Y);
        if (corrected) *corrected = std::string(", corrected by ") + figures;
      }
    }
    if (!job.empty()) printer->SetJobName(job);
    return printer;
  }

  std::string Sent(const vcl::TPrintBackend& backend) override {
    // The cast is unchecked: the backend must be a TCupsPrinter, such as Printer() makes.
    const auto& cups = static_cast<const vcl::cups::TCupsPrinter&>(backend);
    return "job " + std::to_string(cups.JobId()) + " on " + cups.Destination().Name;
  }
};

}  // namespace
}  // namespace vkdesign

extern "C" __attribute__((visibility("default"))) vkdesign::TCupsPrinting* vkdesign_cups_printing(
    int version) {
  // A caller built for another version gets null instead of an object whose virtual methods it
  // might call wrongly.
  if (version != vkdesign::kCupsPrintingVersion) return nullptr;
  // Made on the first call and shared by later ones; it belongs to the module, so callers must not
  // delete it.
  static vkdesign::TModulePrinting printing;
  return &printing;
}
