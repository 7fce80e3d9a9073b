// What the command tests share: running vkruler and poppler's tools, a
// scratch directory per test, and reading the pictures they write (PNG
// through Cairo, PGM from pdftoppm).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/PngPixels.h"
#include "support/ProcessRun.h"

namespace clitest {

struct TRun {
  int Status = -1;  // exit status, or -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// Runs `program` (found on PATH unless it names a file) with `args`.
TRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// Runs the built vkruler with `args`, `input` on its standard input.
TRun RunVkruler(const std::vector<std::string>& args, const std::string& input = "");

using testsupport::ReadFile;
using testsupport::WriteFile;

// A directory of its own for each test, removed afterwards.
class TScratch : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The file names in the directory, sorted.
  std::vector<std::string> Entries() const;
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

// An 8-bit grey or RGB picture, one value per pixel: grey level, or the
// packed 0xRRGGBB of a colour picture.
using testsupport::TPixels;

using testsupport::ReadPng;
// `picture` with every 0xRRGGBB value turned into its grey level (the mean of the channels).
TPixels Grey(const TPixels& picture);
// A binary PGM file (P5, 8 bits) as pdftoppm -gray writes it, or nothing.
std::optional<TPixels> ReadPgm(const std::filesystem::path& path);

// Rasterises page 1 of `pdf` in grey at `dpi`, the device pixels from (0, 0)
// to (width, height); the picture, or nothing when pdftoppm fails.
std::optional<TPixels> RasterisePdf(const std::filesystem::path& pdf, int dpi, int width,
                                    int height);

// The columns of row `y` (the rows of column `x`) whose grey level is below 128.
std::vector<int> DarkColumns(const TPixels& picture, int y);
std::vector<int> DarkRows(const TPixels& picture, int x);

}  // namespace clitest
