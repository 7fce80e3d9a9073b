/*
 * Keeps scale factors in one JSON file, nested by destination, then resolution, then axis. Looking
 * up a correction and storing one both work out the path and read the whole file first, so a file
 * of the wrong outer shape stops either one before anything is written. Nothing is kept in memory
 * between calls, so a lookup sees what is on disk then. A missing file or entry means no
 * correction, while a malformed entry raises an error.
 */
#include "PrinterCorrections.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "vcl/AtomicFile.h"
#include "vcl/PropertyText.h"

namespace vkruler {
namespace {

// The most a correction may be off 1 either way; more is a mismeasurement.
constexpr double kLeast = 0.5, kMost = 2.0;

// Across comes first: {600, 300} gives "600x300", a different entry from "300x600".
std::string DpiKey(std::pair<int, int> dpi) {
  return std::to_string(dpi.first) + "x" + std::to_string(dpi.second);
}

[[noreturn]] void Unreadable(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("the printer corrections in " + vcl::QuotedPath(file.string()) +
                           " cannot be read: " + why +
                           " (mend or remove the file, or print with --no-correction)");
}

// The file's corrections, or none at all when there is no file yet.
nlohmann::json ReadAll(const std::filesystem::path& file) {
  std::error_code error;
  // StoreCorrection starts from this empty object when it makes the first file.
  if (!std::filesystem::exists(file, error)) return nlohmann::json::object();
  std::ifstream in(file, std::ios::binary);
  if (!in) Unreadable(file, "it cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON comes back as a discarded value, so even an empty file ends in
  // the message below.
  nlohmann::json all = nlohmann::json::parse(text.str(), nullptr, false);
  if (all.is_discarded()) Unreadable(file, "it is not JSON");
  // An object without "destinations" passes: a lookup finds nothing in it and a store adds the
  // key.
  if (!all.is_object() || (all.contains("destinations") && !all["destinations"].is_object())) {
    Unreadable(file, "it holds no \"destinations\" object");
  }
  return all;
}

double Factor(const std::filesystem::path& file, const nlohmann::json& entry, const char* axis) {
  if (!entry.is_object() || !entry.contains(axis) || !entry[axis].is_number()) {
    Unreadable(file, std::string("a correction has no number \"") + axis + "\"");
  }
  const double value = entry[axis].get<double>();
  // Both limits are allowed: 0.5 and 2 pass, 2.01 raises.
  if (!std::isfinite(value) || value < kLeast || value > kMost) {
    Unreadable(file, std::string("a correction's \"") + axis + "\" is not between 0.5 and 2");
  }
  return value;
}

}  // namespace

std::filesystem::path PrinterCorrectionsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME.
  if (config && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    throw std::runtime_error(
        "neither XDG_CONFIG_HOME nor HOME is set, so there is no place for printer corrections");
  }
  return base / "vkrulers" / "printer-corrections.json";
}

std::optional<TCorrection> StoredCorrection(const std::string& destination,
                                            std::pair<int, int> dpi) {
  const std::filesystem::path file = PrinterCorrectionsFile();
  const nlohmann::json all = ReadAll(file);
  if (!all.contains("destinations")) return std::nullopt;
  const nlohmann::json& destinations = all["destinations"];
  if (!destinations.contains(destination)) return std::nullopt;
  const nlohmann::json& resolutions = destinations[destination];
  // contains() is false for anything but an object, so without this check a damaged entry would
  // pass for a printer without a correction.
  if (!resolutions.is_object()) Unreadable(file, "a destination's entry is not an object");
  if (!resolutions.contains(DpiKey(dpi))) return std::nullopt;
  const nlohmann::json& entry = resolutions[DpiKey(dpi)];
  return TCorrection{Factor(file, entry, "x"), Factor(file, entry, "y")};
}

void StoreCorrection(const std::string& destination, std::pair<int, int> dpi,
                     TCorrection correction) {
  const std::filesystem::path file = PrinterCorrectionsFile();
  nlohmann::json all = ReadAll(file);
  // Indexing makes the levels that are missing and replaces this one resolution's pair, leaving
  // the others as they were read.
  all["destinations"][destination][DpiKey(dpi)] = {{"x", correction.X}, {"y", correction.Y}};
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    throw std::runtime_error("cannot make the folder " +
                             vcl::QuotedPath(file.parent_path().string()) + ": " + error.message());
  }
  vcl::WriteFileAtomically(file, all.dump(2) + "\n");
}

}  // namespace vkruler
