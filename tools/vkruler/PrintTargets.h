// Where `vkruler print` and `vkruler calibrate` send a page: their shared
// options (-o, --printer, --paper, --media, --copies, --dpi) and the printer
// they make of them.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "CommandSupport.h"
#include "CupsModule.h"

namespace vkruler {

struct TPrintOptions {
  TFormOptions Form;
  TScreenOptions Screen;
  std::string Output;
  std::string Paper = "a4";
  std::string Dpi = "600";
  std::string Length;
  bool LengthGiven = false;  // --length, even empty
  // --printer [NAME]: the destination, empty for the default one.
  std::optional<std::string> Printer;
  std::string Media;
  bool MediaGiven = false;  // --media, even empty
  std::string Copies = "1";
  bool DpiGiven = false;
  // Without the correction stored for the destination.
  bool NoCorrection = false;
  // One ruler longer than the page over as many pages as it takes.
  bool Tile = false;
};

// The options AddTargetOptions added, for ReadTargetOptions.
struct TTargetOptions {
  CLI::Option* Output = nullptr;
  CLI::Option* Printer = nullptr;
  CLI::Option* Dpi = nullptr;
  std::shared_ptr<std::string> PrinterName;
};

// Adds -o (with `outputHelp`), --printer, --paper, --media, --copies and
// --dpi, which fill `options` (it must outlive the command line).
TTargetOptions AddTargetOptions(CLI::App& command, TPrintOptions& options,
                                const std::string& outputHelp);
// Completes `options` once the command line is read.
void ReadTargetOptions(const TTargetOptions& added, TPrintOptions& options);

// A correction as the commands' reports give it: "1.0060 across and 0.9980 down".
std::string CorrectionText(std::pair<double, double> correction);

#if VKRULER_HAS_CAIRO
// The PDF file's printer, or the destination's at `dpi` (else at --dpi, or
// its own), with its stored correction unless NoCorrection. Raises
// EBadArgument for a bad option or one the destination does not take.
TPrintTarget PrintTargetFor(const TPrintOptions& options,
                            std::optional<std::pair<int, int>> dpi = {});
#endif

}  // namespace vkruler
