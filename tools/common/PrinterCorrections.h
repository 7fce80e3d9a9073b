// The corrections `vkruler calibrate` stores for printers that print off
// scale: for each destination and resolution, how much larger than true a
// page is drawn across and down so that it comes out true on paper. They live
// in the user's configuration, $XDG_CONFIG_HOME/vkrulers/printer-corrections.json
// (~/.config when XDG_CONFIG_HOME is not set), written whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vkruler {

struct TCorrection {
  double X = 1;
  double Y = 1;
};

// The file the corrections are kept in.
std::filesystem::path PrinterCorrectionsFile();

// The correction stored for `destination` at `dpi` (across, down), or none.
// Raises std::runtime_error naming the file when it cannot be read or holds
// something else than corrections.
std::optional<TCorrection> StoredCorrection(const std::string& destination,
                                            std::pair<int, int> dpi);

// Stores `correction` for `destination` at `dpi`, keeping every other one.
// Raises std::runtime_error naming the file when it cannot be read or written.
void StoreCorrection(const std::string& destination, std::pair<int, int> dpi,
                     TCorrection correction);

}  // namespace vkruler
