// vkdesign's printing to CUPS destinations lives in a module of its own,
// vkdesign-cups.so, loaded the first time a job goes to a CUPS destination:
// a start maps no CUPS library (libcups, with GnuTLS, Kerberos and Avahi,
// takes about 5 ms of every process that maps it). The module lies in the
// folder vkrulers/ beside the platform library, in the build tree as where it
// is installed; both sides are built from one tree and share C++ types, and
// the version guards against a stray old copy.
#pragma once

#include <memory>
#include <string>

#include "vcl/Printer.h"
#include "vcl/backends/CupsPrinter.h"

namespace vkdesign {

class TCupsPrinting {
 public:
  virtual ~TCupsPrinting() = default;
  // The CUPS printer of `settings`, the job named `job` (when not empty);
  // with `correct` the correction `vkruler calibrate` stored for the
  // destination at its resolution is applied, and `corrected` tells it
  // (", corrected by X across and Y down"). Raises what the CUPS printer raises.
  virtual std::unique_ptr<vcl::TPrintBackend> Printer(
      const vcl::cups::TCupsPrinterSettings& settings, const std::string& job, bool correct,
      std::string* corrected) = 0;
  // "job N on DESTINATION" of a printer made above, once its job is sent.
  virtual std::string Sent(const vcl::TPrintBackend& printer) = 0;
};

inline constexpr int kCupsPrintingVersion = 1;
inline constexpr const char* kCupsPrintingEntry = "vkdesign_cups_printing";
using TCupsPrintingEntry = TCupsPrinting* (*)(int version);

// The module's printing, loaded on first use; raises vcl::Exception when it
// cannot be loaded.
TCupsPrinting& CupsPrinting();

}  // namespace vkdesign
