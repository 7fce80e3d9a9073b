// A form whose ruler classes come from the loaded package draws exactly as
// `vkruler render` draws it with the classes the program registers itself.
#if VKRULERS_PACKAGE_HAVE_CAIRO

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support.h"
#include "vcl/FormStream.h"
#include "vcl/backends/CairoRender.h"

using namespace package_test;

namespace {

// The pixels of a PNG file as cairo reads it, with its size.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

TPicture ReadPng(const std::filesystem::path& path) {
  TPicture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    picture.Width = cairo_image_surface_get_width(surface);
    picture.Height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.Height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      picture.Pixels.insert(picture.Pixels.end(), row, row + picture.Width);
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

TEST(PackageRender, AFormOfPackageClassesDrawsAsTheProgramDrawsIt) {
  const std::filesystem::path form =
      std::filesystem::path(VKRULERS_SOURCE_DIR) / "examples" / "rulers.vkform";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vkrulers-package-render-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto byProgram = dir / "program.png";
  const auto byPackage = dir / "package.png";

  const std::string command =
      std::string(VKRULER_EXE) + " render '" + form.string() + "' -o '" + byProgram.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  {
    TLoaded package(kPackageFile);
    auto loaded = vcl::LoadForm(form);
    vcl::cairo::RenderForm(*loaded, byPackage);
  }

  const TPicture expected = ReadPng(byProgram);
  const TPicture actual = ReadPng(byPackage);
  std::filesystem::remove_all(dir);
  ASSERT_GT(expected.Width, 0);
  EXPECT_EQ(actual.Width, expected.Width);
  EXPECT_EQ(actual.Height, expected.Height);
  EXPECT_TRUE(actual.Pixels == expected.Pixels);
}

}  // namespace

#endif
