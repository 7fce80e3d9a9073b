/*
 * Runs programs for the command tests and turns what they write into values a test can compare. A
 * PDF goes through pdftoppm into a temporary PGM file, which ReadPgm parses into pixels;
 * DarkColumns and DarkRows then find the marks along one line of the picture. The scratch fixture
 * gives each test a directory that goes away with it.
 */
#include "CliSupport.h"

#include "support/ProcessRun.h"

#include <cairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace clitest {

TRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const testsupport::TProcessResult run = testsupport::RunProcess(program, args);
  return {run.Status, run.Out, run.Err};
}

TRun RunVkruler(const std::vector<std::string>& args, const std::string& input) {
  const testsupport::TProcessResult run = testsupport::RunProcess(VKRULER_EXE, args, input);
  return {run.Status, run.Out, run.Err};
}

void TScratch::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vkruler-cli-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
}

void TScratch::TearDown() {
  std::filesystem::remove_all(dir);
}

std::vector<std::string> TScratch::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // A directory is listed in no particular order; sorting lets tests compare two listings
  // directly.
  std::sort(names.begin(), names.end());
  return names;
}

TPixels Grey(const TPixels& picture) {
  TPixels grey = picture;
  // Shifts bind tighter than the masks, and the division drops the remainder: 0x102030 gives (16 +
  // 32 + 48) / 3 = 32.
  for (std::uint32_t& v : grey.Values) v = ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) / 3;
  return grey;
}

std::optional<TPixels> ReadPgm(const std::filesystem::path& path) {
  const std::string data = ReadFile(path);
  std::istringstream header(data);
  std::string magic;
  TPixels pixels;
  int maxValue = 0;
  header >> magic >> pixels.Width >> pixels.Height >> maxValue;
  if (magic != "P5" || maxValue != 255 || pixels.Width <= 0 || pixels.Height <= 0) return {};
  // Reading stops right after the maximum value, and one whitespace byte separates it from the
  // pixels. In "P5\n4 2\n255\n" that position is 10, so the pixels start at 11.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t count = static_cast<std::size_t>(pixels.Width) * pixels.Height;
  if (data.size() < start + count) return {};
  for (std::size_t i = 0; i < count; ++i)
    pixels.Values.push_back(static_cast<unsigned char>(data[start + i]));
  return pixels;
}

std::optional<TPixels> RasterisePdf(const std::filesystem::path& pdf, int dpi, int width,
                                    int height) {
  // With -singlefile pdftoppm adds only the extension, with no page number: a.pdf becomes
  // a-raster.pgm beside it.
  const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-raster");
  const TRun run =
      RunProgram("pdftoppm", {"-r", std::to_string(dpi), "-gray", "-x", "0", "-y", "0", "-W",
                              std::to_string(width), "-H", std::to_string(height), "-singlefile",
                              pdf.string(), prefix.string()});
  if (run.Status != 0) {
    // Records the failure without returning, since the fatal assertions work only in functions
    // that return void.
    ADD_FAILURE() << "pdftoppm failed: " << run.Err;
    return {};
  }
  std::optional<TPixels> picture = ReadPgm(prefix.string() + ".pgm");
  // Removed even if parsing failed, so that the raster does not turn up in Entries().
  std::filesystem::remove(prefix.string() + ".pgm");
  return picture;
}

std::vector<int> DarkColumns(const TPixels& picture, int y) {
  std::vector<int> columns;
  for (int x = 0; x < picture.Width; ++x) {
    if (picture.At(x, y) < 128) columns.push_back(x);
  }
  return columns;
}

std::vector<int> DarkRows(const TPixels& picture, int x) {
  std::vector<int> rows;
  for (int y = 0; y < picture.Height; ++y) {
    if (picture.At(x, y) < 128) rows.push_back(y);
  }
  return rows;
}

}  // namespace clitest
