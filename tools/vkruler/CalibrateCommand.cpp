// `vkruler calibrate`: a sheet of bars to measure, printed at true scale
// without any correction, and the correction that the measured bars give,
// stored for the destination and resolution so that later prints to it come
// out true on paper.
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandSupport.h"
#include "Commands.h"
#include "PrintTargets.h"
#include "PrinterCorrections.h"
#include "vcl/Arithmetic.h"
#include "vcl/Printer.h"

namespace vkruler {
namespace {

struct TCalibrateOptions {
  TPrintOptions Print;
  std::string MeasuredX;
  std::string MeasuredY;
};

// The bars of the sheet, in millimetres.
constexpr double kMetricBarMM = 100;
constexpr double kInchBarMM = 4 * kMillimetresPerInch;
// A correction further from 1 than this is taken for a misreading.
constexpr double kMostCorrection = 0.2;

#if VKRULER_HAS_CAIRO

// The correction a measured bar gives: the bar in the unit it was measured
// in (100 mm for mm and cm, 4 in for in) over what it measured.
double CorrectionFrom(std::string_view option, const std::string& text) {
  const TLength measured = ParseLength(option, text);
  const double nominal = measured.Unit == "in" ? kInchBarMM : kMetricBarMM;
  const double correction = nominal / measured.Millimetres;
  if (std::abs(correction - 1) > kMostCorrection) {
    std::ostringstream why;
    why << option << " " << text << ": the " << (measured.Unit == "in" ? "4 in" : "100 mm")
        << " bar cannot have come out that long; measure it again (a printer more than 20 % "
           "off is not corrected)";
    throw EBadArgument(why.str());
  }
  return correction;
}

// The sheet, on the printer's canvas in device pixels from the printable
// area's corner: a 100 mm and a 4 in bar across, the same down, and what to
// do with them.
void DrawSheet(vcl::TPrinter& printer, const vcl::TPrinterCaps& caps, const std::string& name) {
  const auto x = [&](double mm) { return vcl::Round(mm * caps.LogPixelsX / kMillimetresPerInch); };
  const auto y = [&](double mm) { return vcl::Round(mm * caps.LogPixelsY / kMillimetresPerInch); };
  // The sheet's extent: the bars down reach 10 + 110 mm, the text across 200 mm at most.
  if (caps.VertRes < y(125) || caps.HorzRes < x(130)) {
    throw EBadArgument(
        "the printable area is too small for the calibration sheet: it needs "
        "130 x 125 mm");
  }
  vcl::TCanvas& canvas = printer.Canvas();
  canvas.Pen().SetColor(vcl::clBlack);
  canvas.Brush().SetColor(vcl::clBlack);
  canvas.Font().SetSize(9);
  canvas.Font().SetColor(vcl::clBlack);
  const auto label = [&](double xmm, double ymm, const std::string& text) {
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.TextOut(x(xmm), y(ymm), text);
    canvas.Brush().SetStyle(vcl::bsSolid);
  };
  // Solid bars, their ends the whole device pixels nearest the true length.
  const auto across = [&](double ymm, double mm) {
    canvas.Rectangle(x(10), y(ymm), x(10) + x(mm), y(ymm + 3));
  };
  const auto down = [&](double xmm, double mm) {
    canvas.Rectangle(x(xmm), y(40), x(xmm + 3), y(40) + y(mm));
  };
  label(10, 0,
        "vkrulers calibration sheet for " + name + " at " + std::to_string(caps.LogPixelsX) +
            " x " + std::to_string(caps.LogPixelsY) + " dpi");
  label(10, 6, "A: 100 mm across");
  across(11, kMetricBarMM);
  label(10, 20, "B: 4 in across");
  across(25, kInchBarMM);
  down(12, kMetricBarMM);
  label(17, 40, "C: 100 mm down");
  down(45, kInchBarMM);
  label(50, 40, "D: 4 in down");
  const std::vector<std::string> steps{
      "Print this sheet at actual size (no \"fit to page\").",
      "Measure bar A (or B) end to end, and bar C (or D).",
      "Then store what you measured, in mm, cm or in:",
      "vkruler calibrate --printer " + name + " \\",
      "    --measured-x 99.4mm --measured-y 100.2mm",
      "Later prints to " + name + " at this resolution",
      "are corrected; --no-correction prints without.",
  };
  for (std::size_t i = 0; i < steps.size(); ++i) label(60, 45 + 5.0 * i, steps[i]);
}

void Calibrate(const TCalibrateOptions& options) {
  const TPrintOptions& print = options.Print;
  if (print.Printer && !print.Output.empty()) {
    throw EBadArgument("-o and --printer: give one, the file or the destination");
  }
  const bool measured = !options.MeasuredX.empty() || !options.MeasuredY.empty();
  if (measured) {
    if (!print.Printer) {
      throw EBadArgument(
          "--measured-x and --measured-y store a correction for a destination: "
          "name it with --printer [NAME]");
    }
    std::optional<double> cx, cy;
    if (!options.MeasuredX.empty()) cx = CorrectionFrom("--measured-x", options.MeasuredX);
    if (!options.MeasuredY.empty()) cy = CorrectionFrom("--measured-y", options.MeasuredY);
    // Which destination and resolution: as a print there would go.
    const TPrintTarget target = PrintTargetFor(print);
    // The bars were measured on a sheet printed as this command prints it:
    // with the stored correction, which the new one refines, or without.
    const std::optional<TCorrection> before =
        StoredCorrection(target.Destination, target.Resolution);
    TCorrection correction = before.value_or(TCorrection{});
    const TCorrection printedWith = print.NoCorrection ? TCorrection{} : correction;
    if (cx) correction.X = printedWith.X * *cx;
    if (cy) correction.Y = printedWith.Y * *cy;
    if (std::abs(correction.X - 1) > 0.5 || std::abs(correction.Y - 1) > 0.5) {
      throw EBadArgument(
          "the correction would come to more than 50 % off; measure a sheet "
          "printed with --no-correction and give --no-correction here too");
    }
    StoreCorrection(target.Destination, target.Resolution, correction);
    std::ostringstream note;
    note.setf(std::ios::fixed);
    note.precision(4);
    note << "stored for " << target.Destination << " at " << target.Resolution.first << " x "
         << target.Resolution.second << " dpi: prints are drawn " << correction.X
         << " times as wide and " << correction.Y << " times as tall (in "
         << PrinterCorrectionsFile().string() << ")\n";
    std::cout << note.str();
    return;
  }
  if (!print.Printer && print.Output.empty()) {
    throw EBadArgument("say where the sheet goes: -o OUT.pdf, or --printer [NAME]");
  }
  TPrintTarget target = PrintTargetFor(print);
  if (target.SetJobName) target.SetJobName("vkrulers calibration sheet");
  const vcl::TPrinterCaps caps = target.Caps;
  const std::string name = print.Printer ? target.Destination : std::string("NAME");
  std::ostream& note = NoteStream(print.Output);
  vcl::TPrinter printer(std::move(target.Backend));
  printer.BeginDoc();
  try {
    DrawSheet(printer, caps, name);
    printer.EndDoc();
  } catch (...) {
    printer.Abort();
    throw;
  }
  target.Sent(note);
  note << ": the calibration sheet at " << caps.LogPixelsX << " x " << caps.LogPixelsY << " dpi";
  if (target.Correction) {
    std::ostringstream factors;
    factors.setf(std::ios::fixed);
    factors.precision(4);
    factors << target.Correction->first << " across and " << target.Correction->second << " down";
    note << ", corrected by " << CorrectionText(*target.Correction)
         << " (its bars should measure true now)";
  } else {
    note << ", without correction";
  }
  note << "; measure its bars and give them with --measured-x and --measured-y\n";
}

#else
void Calibrate(const TCalibrateOptions&) {
  throw std::runtime_error(kWithoutCairo);
}
#endif

}  // namespace

void AddCalibrateCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "calibrate",
      "Print a sheet of bars to measure a printer's scale with, or store the correction the "
      "measured bars give");
  auto options = std::make_shared<TCalibrateOptions>();
  const TTargetOptions target =
      AddTargetOptions(*command, options->Print, "Write the sheet to this PDF file");
  command->add_flag("--no-correction", options->Print.NoCorrection,
                    "Print the sheet without the destination's stored correction (and take the "
                    "measured bars as of such a sheet)");
  command
      ->add_option("--measured-x", options->MeasuredX,
                   "What bar A (100 mm across) or B (4 in across) measured, such as 99.4mm or "
                   "3.98in: stores the correction across for the destination and resolution")
      ->type_name("LENGTH")
      ->needs(target.Printer);
  command
      ->add_option("--measured-y", options->MeasuredY,
                   "What bar C (100 mm down) or D (4 in down) measured: stores the correction "
                   "down")
      ->type_name("LENGTH")
      ->needs(target.Printer);
  command->footer(
      "Examples:\n"
      "  vkruler calibrate --printer office               print the sheet on office\n"
      "  vkruler calibrate --printer office --measured-x 99.4mm --measured-y 100.2mm\n"
      "                                                  store what its bars measured\n"
      "The sheet is printed with the destination's stored correction, so that it shows\n"
      "whether it holds; the bars measured then refine it (with --no-correction: replace it).\n"
      "The correction is kept per destination and resolution in\n"
      "$XDG_CONFIG_HOME/vkrulers/printer-corrections.json (~/.config without it); vkruler\n"
      "print applies it to that destination unless --no-correction.\n"
      "Exit status: 0 when the sheet is printed or the correction stored; 2 for a bad\n"
      "argument; 1 when printing or storing fails.");
  command->callback([options, target] {
    ReadTargetOptions(target, options->Print);
    RunCommand("calibrate", [&] { Calibrate(*options); });
  });
}

}  // namespace vkruler
