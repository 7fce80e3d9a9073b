// A form whose ruler classes come from the loaded package draws exactly as
// `vkruler render` draws it with the classes the program registers itself.
#if VKRULERS_PACKAGE_HAVE_CAIRO

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support.h"
#include "support/PngPixels.h"
#include "vcl/FormStream.h"
#include "vcl/backends/CairoRender.h"

using namespace package_test;

namespace {

// Draws one example form twice, first by running the vkruler program and then in this process with
// the classes of the loaded package, and compares the size and pixel values of the two PNG files.
// Both go to a scratch directory named after the process.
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
    // The form is declared after the package and so destroyed before it: its objects need the
    // package's code until they are gone.
    TLoaded package(kPackageFile);
    auto loaded = vcl::LoadForm(form);
    vcl::cairo::RenderForm(*loaded, byPackage);
  }

  const auto expected = testsupport::ReadPng(byProgram);
  const auto actual = testsupport::ReadPng(byPackage);
  // Removed before the assertions, as a failed ASSERT returns at once.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(expected && actual);
  ASSERT_GT(expected->Width, 0);
  EXPECT_EQ(actual->Width, expected->Width);
  EXPECT_EQ(actual->Height, expected->Height);
  EXPECT_TRUE(actual->Values == expected->Values);
}

}  // namespace

#endif
