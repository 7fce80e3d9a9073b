// vkruler's CUPS module: the printers of `print --printer` and the list of
// `printers`, on the CUPS backend.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CommandSupport.h"
#include "CupsModule.h"
#include "vcl/backends/CupsPrinter.h"
#include "vkrulers/RulerMapping.h"

namespace vkruler {
namespace {

using vcl::cups::TDestinationInfo;
using vcl::cups::TMedia;
using vcl::cups::TResolution;

// Hundredths of a millimetre as millimetres, such as 6.35.
std::string Mm(int hundredths) {
  // Whole millimetres lose their decimals and others get two places: 21000 gives "210", 635 gives
  // "6.35" and 650 gives "6.50".
  std::ostringstream text;
  text << std::fixed << std::setprecision(hundredths % 100 == 0 ? 0 : 2) << hundredths / 100.0;
  return text.str();
}

// Equal axes are shown once: 600 by 600 gives "600", and 1200 by 600 gives "1200x600".
std::string Dpi(TResolution r) {
  return r.X == r.Y ? std::to_string(r.X) : std::to_string(r.X) + "x" + std::to_string(r.Y);
}

nlohmann::json MediaJson(const TMedia& m) {
  // Sizes are held in hundredths of a millimetre; dividing by 100.0 and not by 100 keeps the
  // fraction, so 21590 becomes 215.9.
  return {{"name", m.Name},
          {"width_mm", m.Width / 100.0},
          {"length_mm", m.Length / 100.0},
          {"margins_mm",
           {{"left", m.Left / 100.0},
            {"right", m.Right / 100.0},
            {"top", m.Top / 100.0},
            {"bottom", m.Bottom / 100.0}}}};
}

nlohmann::json ResolutionJson(TResolution r) {
  return {{"x", r.X}, {"y", r.Y}};
}

// The error of the millimetre scale at one resolution, in per cent, to three places.
nlohmann::json MillimetreError(int dpi) {
  const std::optional<double> error = vkrulers::LengthScaleError(vkrulers::luActualMM, dpi);
  // Where no error can be given for this resolution, the JSON holds null and not a misleading 0.
  if (!error) return nullptr;
  // The error is a fraction. Times 100000 it is in thousandths of a per cent, which are rounded
  // and divided back: 0.0123456 becomes 1234.56, then 1235, then 1.235.
  return std::round(*error * 100000) / 1000;
}

// A resolution the destination offers, with how true a millimetre scale is
// across and down at it.
nlohmann::json OfferedResolutionJson(TResolution r) {
  nlohmann::json json = ResolutionJson(r);
  json["mm_error_percent"] = {{"x", MillimetreError(r.X)}, {"y", MillimetreError(r.Y)}};
  return json;
}

nlohmann::json DestinationJson(const TDestinationInfo& d) {
  // Made as arrays from the start, so that a destination without entries shows [] where a
  // default-constructed value would show null.
  nlohmann::json media = nlohmann::json::array();
  for (const TMedia& m : d.Media) media.push_back(MediaJson(m));
  nlohmann::json resolutions = nlohmann::json::array();
  for (TResolution r : d.Resolutions) resolutions.push_back(OfferedResolutionJson(r));
  return {{"name", d.Name},
          {"default", d.IsDefault},
          {"state", d.State},
          {"state_message", d.StateMessage},
          {"accepting", d.Accepting},
          {"media_default", MediaJson(d.DefaultMedia)},
          {"media", media},
          {"media_any", d.AnyMedia},
          {"media_default_source", d.AnyMedia ? nlohmann::json(d.DefaultMediaSource) : nullptr},
          {"resolution_default", ResolutionJson(d.DefaultResolution)},
          {"resolutions", resolutions},
          {"copies_max", d.MaxCopies},
          {"takes_pdf", d.TakesPdf()},
          {"formats", d.Formats}};
}

// Every row, the heading included, is built before anything is written, because a column's width
// is that of its longest cell.
void WriteTable(const std::vector<TDestinationInfo>& destinations, std::ostream& out) {
  const std::vector<std::string> heading{"NAME",  "STATE",       "ACCEPTING",
                                         "MEDIA", "RESOLUTIONS", "MARGINS L/R/T/B MM"};
  std::vector<std::vector<std::string>> rows{heading};
  for (const TDestinationInfo& d : destinations) {
    // The default comes first and is left out of the rest. With a default of 600 and an offer of
    // 300, 600 and 1200 the cell reads "600*,300,1200 dpi"; with nothing offered it is "600 dpi",
    // without the star.
    std::string resolutions = Dpi(d.DefaultResolution) + (d.Resolutions.empty() ? "" : "*");
    for (TResolution r : d.Resolutions) {
      if (r != d.DefaultResolution) resolutions.append(",").append(Dpi(r));
    }
    const TMedia& m = d.DefaultMedia;
    // A default medium without a name shows as "-", whatever AnyMedia says. The source is named
    // only for a destination that takes any medium.
    const std::string media = m.Name.empty() ? "-"
                              : d.AnyMedia   ? "any, " + m.Name + " by " + d.DefaultMediaSource
                                             : m.Name;
    rows.push_back({d.Name + (d.IsDefault ? " *" : ""), d.State, d.Accepting ? "yes" : "no", media,
                    resolutions + " dpi",
                    Mm(m.Left) + "/" + Mm(m.Right) + "/" + Mm(m.Top) + "/" + Mm(m.Bottom)});
  }
  std::vector<std::size_t> widths(heading.size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Pads to the column's width plus two blanks: "yes" under the nine letters of ACCEPTING gets
      // 9 - 3 + 2 = 8. The last cell gets none, so lines do not end in padding.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    out << line << '\n';
  }
}

class TCupsModule final : public TCupsCommands {
 public:
  // Builds the printer from the request and then describes the target by what the printer reports,
  // not by what was asked for, so that defaults filled in by the printer show up in the caps,
  // paper, resolution and destination.
  TPrintTarget Target(const TCupsRequest& request) override {
    vcl::cups::TCupsPrinterSettings settings;
    settings.Destination = request.Destination;
    settings.Media = request.Media;
    // Without a requested resolution the setting keeps its initial value.
    if (request.Dpi) settings.Resolution = TResolution{request.Dpi->first, request.Dpi->second};
    settings.Copies = request.Copies;
    std::unique_ptr<vcl::cups::TCupsPrinter> printer;
    try {
      printer = std::make_unique<vcl::cups::TCupsPrinter>(settings);
    } catch (const vcl::cups::EUnsupportedSetting& e) {
      // Only a setting that the printer does not support becomes a bad argument; other errors pass
      // through unchanged.
      throw EBadArgument(e.what());
    }
    TPrintTarget target;
    target.Caps = printer->Caps();
    target.PaperName = printer->Media().Name;
    target.Resolution = {printer->Resolution().X, printer->Resolution().Y};
    target.Destination = printer->Destination().Name;
    if (request.Correction) {
      // Asked for only now, because the correction is looked up by the destination and resolution
      // the printer settled on. The callback may return none, and then the printer is left
      // uncorrected.
      target.Correction = request.Correction(target.Destination, target.Resolution);
      if (target.Correction)
        printer->SetCorrection(target.Correction->first, target.Correction->second);
    }
    for (TResolution r : printer->Destination().Resolutions)
      target.Resolutions.emplace_back(r.X, r.Y);
    // This callback and Sent hold a plain pointer to the printer. Moving the unique_ptr into
    // Backend does not move the printer itself, so the pointer stays good for as long as Backend
    // keeps it; neither may be called after that.
    target.SetJobName = [cups = printer.get()](const std::string& name) { cups->SetJobName(name); };
    target.Sent = [cups = printer.get()](std::ostream& note) {
      // The job's number and the copies are read when Sent is called, not when the target is
      // built.
      note << "sent job " << cups->JobId() << " to " << cups->Destination().Name;
      if (cups->Settings().Copies > 1) note << " (" << cups->Settings().Copies << " copies)";
    };
    // Has to follow the last use of `printer`, which is null after the move.
    target.Backend = std::move(printer);
    return target;
  }

  void ListPrinters(bool json, std::ostream& out) override {
    const std::vector<TDestinationInfo> destinations = vcl::cups::Destinations();
    if (json) {
      // With no destinations the JSON form writes an empty array, so its output still parses; the
      // sentence below is for the table form only.
      nlohmann::json list = nlohmann::json::array();
      for (const TDestinationInfo& d : destinations) list.push_back(DestinationJson(d));
      out << list.dump(2) << '\n';
      return;
    }
    if (destinations.empty()) {
      out << "the scheduler offers no destinations\n";
      return;
    }
    WriteTable(destinations, out);
    out << "(* the default destination; the resolution marked * is the destination's own)\n";
  }
};

}  // namespace
}  // namespace vkruler

// The entry point of the module. C linkage keeps the name unmangled and default visibility exports
// it, so that it can be found by name at run time. A caller built for another version gets null
// and must not go on, since the two sides may disagree on the interface. The object returned is a
// static of this module: the caller must not delete it or use it once the module is unloaded.
extern "C" __attribute__((visibility("default"))) vkruler::TCupsCommands* vkruler_cups_commands(
    unsigned version) {
  static vkruler::TCupsModule module;
  return version == vkruler::kCupsModuleVersion ? &module : nullptr;
}
