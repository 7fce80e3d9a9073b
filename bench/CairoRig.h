// A case's ruler on the Cairo backend: a PNG surface the size of its view
// and, for a printing case, a PDF printer at 600 dpi with a job open.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "RulerCases.h"
#include "vcl/backends/CairoSurface.h"
#include "vcl/backends/Recording.h"

namespace vkbench {

// The resolution of every printing case.
inline constexpr int kPrinterDpi = 600;

class TCairoRig {
 public:
  explicit TCairoRig(const TRulerCase& rulerCase);
  // Abandons the open job and removes the scratch directory.
  ~TCairoRig();
  TCairoRig(const TCairoRig&) = delete;
  TCairoRig& operator=(const TCairoRig&) = delete;

  TRulerRig& Rig() { return FRig; }
  vcl::cairo::TCairoSurface& Surface() { return *FSurface; }
  bool Printing() const { return FPrinter != nullptr; }

  // One paint pass on Cairo, up to its last pixel on the surface: what the
  // backend keeps waiting is drawn, as before a frame is shown.
  void Pass() {
    FRig.Pass();
    FSurface->Handle();
  }
  // One pass recorded as it reaches the Cairo devices (and drawn by them).
  std::vector<vcl::recording::TRecord> CapturePass();
  // Drops the page drawn so far and opens a new job, so that a long run does
  // not keep every pass of its PDF page in memory.
  void NewPage();

 private:
  std::filesystem::path FScratch;
  std::unique_ptr<TPrinterScope> FPrinter;
  TRulerRig FRig;
  std::shared_ptr<vcl::cairo::TCairoSurface> FSurface;
};

// A new directory under the system's temporary directory.
std::filesystem::path MakeScratchDirectory();

}  // namespace vkbench
