// `vkruler printers`: the CUPS destinations, with what each takes, as a table
// or as JSON.
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CommandSupport.h"
#include "Commands.h"
#if VKRULER_HAS_CUPS
#include "vcl/backends/CupsPrinter.h"
#endif

namespace vkruler {
namespace {

#if VKRULER_HAS_CUPS
using vcl::cups::TDestinationInfo;
using vcl::cups::TMedia;
using vcl::cups::TResolution;

// Hundredths of a millimetre as millimetres, such as 6.35.
std::string Mm(int hundredths) {
  std::ostringstream text;
  // A whole number of millimetres is written without decimals and any other with two, so 600 gives
  // 6 and 650 gives 6.50.
  text << std::fixed << std::setprecision(hundredths % 100 == 0 ? 0 : 2) << hundredths / 100.0;
  return text.str();
}

// One number stands for both axes when they agree, as in 600; otherwise both are written, as in
// 1200x600.
std::string Dpi(TResolution r) {
  return r.X == r.Y ? std::to_string(r.X) : std::to_string(r.X) + "x" + std::to_string(r.Y);
}

// Dividing by 100.0 rather than 100 keeps the fraction: 635 becomes 6.35, where integer division
// would give 6. The results are JSON numbers, not the rounded text that Mm makes for the table.
nlohmann::json MediaJson(const TMedia& m) {
  return {{"name", m.Name},
          {"width_mm", m.Width / 100.0},
          {"length_mm", m.Length / 100.0},
          {"margins_mm",
           {{"left", m.Left / 100.0},
            {"right", m.Right / 100.0},
            {"top", m.Top / 100.0},
            {"bottom", m.Bottom / 100.0}}}};
}

// Both axes are written even when they are equal, so a reader of the JSON finds the same shape for
// every resolution, unlike the table's Dpi.
nlohmann::json ResolutionJson(TResolution r) {
  return {{"x", r.X}, {"y", r.Y}};
}

nlohmann::json DestinationJson(const TDestinationInfo& d) {
  // Starting from array() makes a destination without media print as [], since a
  // default-constructed json value would print as null. The resolutions below start the same way.
  nlohmann::json media = nlohmann::json::array();
  for (const TMedia& m : d.Media) media.push_back(MediaJson(m));
  nlohmann::json resolutions = nlohmann::json::array();
  for (TResolution r : d.Resolutions) resolutions.push_back(ResolutionJson(r));
  // A braced list of pairs that begin with a string becomes a JSON object. nlohmann::json keeps
  // its keys sorted, so the order of the pairs here does not show in the output.
  return {{"name", d.Name},
          {"default", d.IsDefault},
          {"state", d.State},
          {"state_message", d.StateMessage},
          {"accepting", d.Accepting},
          {"media_default", MediaJson(d.DefaultMedia)},
          {"media", media},
          {"resolution_default", ResolutionJson(d.DefaultResolution)},
          {"resolutions", resolutions},
          {"copies_max", d.MaxCopies},
          {"takes_pdf", d.TakesPdf()},
          {"formats", d.Formats}};
}

// Works in two passes: the cells are first gathered as text, because a column's width is known
// only once its longest cell is, and then padded and written.
void WriteTable(const std::vector<TDestinationInfo>& destinations, std::ostream& out) {
  const std::vector<std::string> heading{"NAME",  "STATE",       "ACCEPTING",
                                         "MEDIA", "RESOLUTIONS", "MARGINS L/R/T/B MM"};
  std::vector<std::vector<std::string>> rows{heading};
  for (const TDestinationInfo& d : destinations) {
    // The default resolution comes first, and is starred only when there is a list to tell it
    // apart from. A default of 600 with the list 300, 600, 1200 gives 600*,300,1200; with an empty
    // list it gives plain 600.
    std::string resolutions = Dpi(d.DefaultResolution) + (d.Resolutions.empty() ? "" : "*");
    for (TResolution r : d.Resolutions) {
      // The default already stands at the front, so it is skipped here to avoid listing it twice.
      if (r != d.DefaultResolution) resolutions.append(",").append(Dpi(r));
    }
    const TMedia& m = d.DefaultMedia;
    // The cells must follow the order of the heading and match it in number, because the width
    // pass indexes widths, which is sized from the heading, by cell position.
    rows.push_back({d.Name + (d.IsDefault ? " *" : ""), d.State, d.Accepting ? "yes" : "no",
                    m.Name.empty() ? "-" : m.Name, resolutions + " dpi",
                    Mm(m.Left) + "/" + Mm(m.Right) + "/" + Mm(m.Top) + "/" + Mm(m.Bottom)});
  }
  std::vector<std::size_t> widths(heading.size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // The last cell gets no padding, so lines do not end in blanks. The subtraction is unsigned
      // but cannot wrap, as widths[i] is at least the size of any cell in its column; a
      // 4-character cell in a column of 10 is followed by 8 blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    out << line << '\n';
  }
}

void ListPrinters(bool json) {
  const std::vector<TDestinationInfo> destinations = vcl::cups::Destinations();
  // JSON is handled before the test for an empty list, so a script reading it gets [] and not the
  // sentence meant for people.
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const TDestinationInfo& d : destinations) list.push_back(DestinationJson(d));
    std::cout << list.dump(2) << '\n';
    return;
  }
  if (destinations.empty()) {
    std::cout << "the scheduler offers no destinations\n";
    return;
  }
  WriteTable(destinations, std::cout);
  std::cout << "(* the default destination; the resolution marked * is the destination's own)\n";
}
#else
// Has the same signature as the CUPS version, so the command is registered in either build and
// fails only when it is run.
void ListPrinters(bool) {
  throw std::runtime_error(
      "vkruler is built without CUPS (VKRULERS_BUILD_CUPS=OFF): it cannot "
      "list destinations");
}
#endif

}  // namespace

void AddPrintersCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "printers", "List the CUPS destinations with their state, media, resolutions and margins");
  // The flag is parsed after this function has returned, so its target lives on the heap, and the
  // copy of the pointer held by the callback keeps it alive.
  auto json = std::make_shared<bool>(false);
  command->add_flag("--json", *json,
                    "Write the list as JSON, with every media of each destination");
  command->footer(
      "The margins are those of each destination's default media; --json lists every media\n"
      "with its own. The scheduler is the one CUPS_SERVER or the CUPS client settings name.\n"
      "Exit status: 0 when listed; 1 when no scheduler answers.");
  command->callback([json] { RunCommand("printers", [&] { ListPrinters(*json); }); });
}

}  // namespace vkruler
