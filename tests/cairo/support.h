// What the Cairo tests share: a control that draws what a test tells it, a
// scratch directory, PNG files decoded by Cairo, and running poppler's tools.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "vcl/Color.h"
#include "vcl/GraphicControl.h"
#include "vcl/WinControl.h"

namespace cairotest {

// A graphic control whose Paint runs `OnPaint` on its canvas.
class TSketch : public vcl::TGraphicControl {
 public:
  // Not owned by `parent`: a test keeps it on the stack, after its form.
  explicit TSketch(vcl::TWinControl* parent) : TGraphicControl(nullptr) { SetParent(parent); }
  void Paint() override {
    if (OnPaint) OnPaint(Canvas());
  }
  std::function<void(vcl::TCanvas&)> OnPaint;
};

// A directory of its own for each test, removed afterwards.
class TScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vkrulers-cairo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The names in the directory, to see that no temporary file is left over.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    return names;
  }

  std::filesystem::path dir;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A PNG file as Cairo decodes it.
class TPicture {
 public:
  explicit TPicture(const std::filesystem::path& path)
      : FSurface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~TPicture() { cairo_surface_destroy(FSurface); }
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  bool Ok() const { return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(FSurface); }
  int Height() const { return cairo_image_surface_get_height(FSurface); }

  // The plain RGB colour of pixel (x, y).
  vcl::TColor At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface);
    const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[x];
    return vcl::RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
  }

  // How many pixels of the rectangle [x0, x1) × [y0, y1) are not `color`.
  int CountOther(int x0, int y0, int x1, int y1, vcl::TColor color) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) != color;
    return n;
  }

 private:
  cairo_surface_t* FSurface;
};

// Runs a shell command and gives its standard output; the exit status goes to `status`.
inline std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int rc = pclose(pipe);
  if (status) *status = rc;
  return out;
}

// GCC 12 at -O3 reports -Wrestrict inside std::string for a literal joined to
// a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
inline std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace cairotest
