// The rulers the suite paints: each case is one ruler with its properties and
// the kind of pass it makes (a screen paint or a print), built on a form of
// its own by TRulerRig.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "vcl/Printer.h"
#include "vcl/WinControl.h"
#include "vkrulers/VkRulers.h"

namespace vkbench {

struct TRulerCase {
  std::string_view Name;
  bool Vertical = false;
  // Sets the case's properties on a new ruler (left alone for a default ruler).
  std::function<void(vkrulers::THRuler&)> ConfigureH;
  std::function<void(vkrulers::TVRuler&)> ConfigureV;
  // A pass is Print at 600 dpi instead of a screen Paint.
  bool Printing = false;
  // The width of the screen window a Cairo pass draws in, for a ruler wider
  // than any surface (0: the ruler's own size).
  std::int32_t ViewWidth = 0;
  // The most a Cairo pass of a ruler seen whole may take over its floor.
  double FloorLimit = 1.0;
};

// Every case, in the order the report lists them.
std::span<const TRulerCase> RulerCases();
// More placements and units, each measured only as a pair of its Cairo pass
// and its floor.
std::span<const TRulerCase> PlacementCases();
// The case called `name`; raises std::out_of_range for an unknown one.
const TRulerCase& RulerCase(std::string_view name);

// Offsets of a printing pass, in inches from the page's origin.
inline constexpr double kPrintOffsetInches = 0.5;

// One case's ruler on a form of its own at (0, 0). The form has no surface
// until a benchmark gives it one.
class TRulerRig {
 public:
  explicit TRulerRig(const TRulerCase& rulerCase);
  TRulerRig(const TRulerRig&) = delete;
  TRulerRig& operator=(const TRulerRig&) = delete;

  vcl::TForm& Form() { return FForm; }
  vcl::TGraphicControl& Ruler() { return *FRuler; }
  // The width and height of the surface a Cairo pass of this case draws on.
  std::int32_t ViewWidth() const;
  std::int32_t ViewHeight() const;

  // One paint pass of the case: Paint, or Print on the application's printer
  // without opening or closing a job.
  void Pass();

 private:
  const TRulerCase& FCase;
  vcl::TForm FForm;
  vcl::TGraphicControl* FRuler = nullptr;  // owned by FForm
  vkrulers::THRuler* FHRuler = nullptr;
  vkrulers::TVRuler* FVRuler = nullptr;
};

// Installs a printer for the life of the scope and puts the previous one back.
class TPrinterScope {
 public:
  explicit TPrinterScope(std::unique_ptr<vcl::TPrintBackend> backend);
  ~TPrinterScope();
  TPrinterScope(const TPrinterScope&) = delete;
  TPrinterScope& operator=(const TPrinterScope&) = delete;

 private:
  std::unique_ptr<vcl::TPrinter> FPrevious;
};

}  // namespace vkbench
