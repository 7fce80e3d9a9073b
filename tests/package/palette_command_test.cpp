// `vkruler palette`: the palette and the package as the command prints them,
// and the exported bitmaps as a real image library reads them.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "support.h"
#include "support/ProcessRun.h"

using namespace package_test;
using ::testing::HasSubstr;

namespace {

struct TRun {
  int Status = -1;
  std::string Output;  // standard output and standard error
};

// `environment` is put before the command, as the shell takes it.
TRun RunVkruler(const std::string& arguments, const std::string& environment = "") {
  TRun run;
  const std::string command =
      environment + " " + std::string(VKRULER_EXE) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// GCC 12 at -O3 reports -Wrestrict inside std::string for a literal joined to
// a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string Quote(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

class PaletteCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir =
        std::filesystem::temp_directory_path() / ("vkrulers-palette-" + std::to_string(::getpid()));
    std::filesystem::remove_all(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::filesystem::path FDir;
};

TEST_F(PaletteCommand, PrintsThePaletteAndThePackage) {
  const TRun run = RunVkruler("palette");  // the package the build made
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_THAT(run.Output,
              HasSubstr("Palette\n"
                        "  Page \"VkGraph\"\n"
                        "    THRuler: bitmap 24x24, 16 colours, from package vkrulerspkg\n"
                        "    TVRuler: bitmap 24x24, 16 colours, from package vkrulerspkg\n"
                        "Package vkrulerspkg\n"));
  EXPECT_THAT(run.Output, HasSubstr("  Kind: package module, design-time only\n"
                                    "  Requires: VCL40\n"
                                    "  Contains: VkRulers, Vkrlrreg, vkrulerspkg\n"));
  EXPECT_THAT(run.Output, HasSubstr("  Version: file 1.0.0.0, product 1.0.0.0, language 0409 US "
                                    "English, code page 1252\n"));
}

TEST_F(PaletteCommand, ExportsBitmapsAnImageLibraryReads) {
  const TRun run =
      RunVkruler("palette " + Quote(kPackageFile) + " --export-bitmaps " + Quote(FDir / "out"));
  ASSERT_EQ(run.Status, 0) << run.Output;
  struct TCase {
    const char* File;
    std::pair<int, int> Face, Numeral;
  };
  for (const TCase& c :
       {TCase{"THRULER.bmp", {5, 11}, {11, 11}}, TCase{"TVRULER.bmp", {11, 5}, {11, 11}}}) {
    SCOPED_TRACE(c.File);
    const auto path = FDir / "out" / c.File;
    EXPECT_THAT(run.Output, HasSubstr("Wrote " + path.string() + "\n"));

    // 4 bits per pixel and a 16-entry colour table, as the file header says.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[46]), 16);

    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 24);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 24);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const auto at = [&](std::pair<int, int> p) {
      const guchar* px = pixels + p.second * stride + p.first * channels;
      return vcl::RGB(px[0], px[1], px[2]);
    };
    std::set<vcl::TColor> colours;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) colours.insert(at({x, y}));
    }
    EXPECT_LE(colours.size(), 16u);
    for (auto corner : {std::pair{0, 0}, {23, 0}, {0, 23}, {23, 23}}) {
      EXPECT_EQ(at(corner), vcl::clSilver);
    }
    EXPECT_EQ(at(c.Face), vcl::clYellow);
    EXPECT_EQ(at(c.Numeral), vcl::clRed);
    g_object_unref(pixbuf);
  }
}

TEST_F(PaletteCommand, FailuresGiveTheirStatus) {
  const TRun missing = RunVkruler("palette " + Quote(FDir / "nowhere.so"));
  EXPECT_EQ(missing.Status, 2);
  EXPECT_THAT(missing.Output, HasSubstr("Cannot load package \"" + (FDir / "nowhere.so").string() +
                                        "\": no such file"));

  std::filesystem::create_directories(FDir);
  std::ofstream(FDir / "taken") << "a file where the directory should go\n";
  const TRun blocked = RunVkruler("palette --export-bitmaps " + Quote(FDir / "taken"));
  EXPECT_EQ(blocked.Status, 1);
  EXPECT_THAT(blocked.Output, HasSubstr("cannot export the bitmaps"));
  EXPECT_THAT(blocked.Output, HasSubstr("Package vkrulerspkg"));  // the rest is still shown
}

// A package that needs a library no process can open is refused with the
// reason the probe gave, and none of its code runs here. One whose run path
// is damaged opens in the probe as it does here, where the rulers' library
// it needs is loaded already: it is tried there and loads.
TEST_F(PaletteCommand, APackageTheProbeCannotOpenIsRefusedWithItsReason) {
  const std::string image = Unsealed(ReadBytes(kPackageFile));
  std::filesystem::create_directories(FDir);
  const auto damaged = [&](const std::string& name, const std::string& part) {
    std::string copy = image;
    const std::size_t at = copy.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos) copy[at + 1] = static_cast<char>(copy[at + 1] ^ 0x20);
    const auto file = FDir / name;
    std::ofstream(file, std::ios::binary) << copy;
    return file;
  };
  const auto needs = damaged("needs.so", std::string("libvkrulers.so.1") + '\0');
  const TRun refused = RunVkruler("palette " + Quote(needs));
  EXPECT_EQ(refused.Status, 2);
  EXPECT_THAT(refused.Output, HasSubstr("Cannot load package \"" + needs.string() +
                                        "\": loading it in a probe process first, that process "
                                        "could not load it: lIbvkrulers.so.1: cannot open shared "
                                        "object file"));
  EXPECT_THAT(refused.Output, ::testing::Not(HasSubstr("VkGraph")));

  const auto runPath = damaged("run-path.so", VKRULERS_BINARY_DIR "/lib:");
  const TRun loaded = RunVkruler("palette " + Quote(runPath));
  EXPECT_EQ(loaded.Status, 0) << loaded.Output;
  EXPECT_THAT(loaded.Output, HasSubstr("Page \"VkGraph\""));
}

// Seeded changes of one to four bytes of the loaded part of an unsealed copy
// of the package, loaded by `vkruler palette`: each copy is loaded or
// refused, and none kills the command. (A relocated symbol's version past
// those the file has, and registration code that left part of a class
// unset, both did, when the probe ran in a process of its own.) A class that
// kills the command when its palette bitmap is read is refused.
TEST_F(PaletteCommand, DamagedPackagesAreLoadedOrRefusedAndNoneKillsTheCommand) {
#if defined(__SANITIZE_ADDRESS__)
  // Damaged code of an instrumented package is reported by the sanitizer
  // wherever it runs, in the probe too, which fails the sanitized run.
  GTEST_SKIP() << "the damaged packages are swept in builds without sanitizers";
#endif
  const std::string image = Unsealed(ReadBytes(kPackageFile));
  const TSegments loaded = LoadedSegments(image);
  std::filesystem::create_directories(FDir);
  const auto file = FDir / "damaged.so";
  std::map<int, int> statuses;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::ofstream(file, std::ios::binary) << RandomlyDamaged(image, loaded, seed);
    const TRun run = RunVkruler("palette " + Quote(file));
    ++statuses[run.Status];
    EXPECT_TRUE(run.Status == 0 || run.Status == 2) << run.Status << run.Output;
    if (run.Status == 2) {
      EXPECT_THAT(run.Output, HasSubstr("Cannot load package"));
    }
  }
  EXPECT_GT(statuses[0], 0);  // the sweep reaches the package's code
  EXPECT_GT(statuses[2], 0);

  std::string foreign = image;
  const std::size_t version = RelocatedSymbolVersion(image);
  ASSERT_NE(version, 0u);
  std::memcpy(foreign.data() + version, &kForeignVersion, sizeof kForeignVersion);
  std::ofstream(file, std::ios::binary) << foreign;
  const TRun versioned = RunVkruler("palette " + Quote(file));
  EXPECT_EQ(versioned.Status, 2);
  EXPECT_THAT(versioned.Output, HasSubstr("a relocation's symbol has version 5378"));

  const auto broken = Fixture("fixture_broken_bitmap");
  const TRun run = RunVkruler("palette " + Quote(broken));
  EXPECT_EQ(run.Status, 2);
  EXPECT_THAT(run.Output, HasSubstr("that process died of SIGSEGV (Segmentation fault) at the "
                                    "step \"try the classes of fixture_broken_bitmap\""));
}

// What a package writes to standard output while it is loaded, registered
// and unloaded goes to standard error: the command's output is its own. A
// package that closes the standard files leaves the command its own, and
// its failure without a message gets one.
TEST_F(PaletteCommand, APackageKeepsOffTheCommandsStandardFiles) {
  const auto writes = testsupport::RunProcess(
      VKRULER_EXE, {"palette", "--steps", Fixture("fixture_writes_output").string()});
  EXPECT_EQ(writes.Status, 0) << writes.Err;
  EXPECT_THAT(writes.Out, ::testing::StartsWith("> open "));
  EXPECT_THAT(writes.Out, HasSubstr("Package fixture_writes_output"));
  EXPECT_THAT(writes.Out, ::testing::Not(HasSubstr("package output")));
  for (const char* place :
       {"constructor", "initialization, buffered", "register", "finalization", "destructor"}) {
    EXPECT_THAT(writes.Err, HasSubstr(std::string("package output: ") + place));
  }

  const auto closes = testsupport::RunProcess(
      VKRULER_EXE, {"palette", Fixture("fixture_closes_standard_files").string()});
  EXPECT_EQ(closes.Status, 2);
  EXPECT_THAT(closes.Err, HasSubstr("Register of unit \"fixture_closes_standard_files_first\" "
                                    "failed: an exception without a message"));
}

// A package that cannot be reached is named with the system's reason; an
// empty name is refused rather than taken for the default package.
TEST_F(PaletteCommand, APackageThatCannotBeReachedIsNamedWithItsCause) {
  std::filesystem::create_directories(FDir / "locked");
  std::filesystem::copy_file(VKRULERS_PACKAGE_FILE, FDir / "locked" / "pkg.so");
  std::filesystem::permissions(FDir / "locked", std::filesystem::perms::owner_all);
  std::filesystem::create_symlink("loop-b", FDir / "loop-a");
  std::filesystem::create_symlink("loop-a", FDir / "loop-b");
  // Root may search any folder: the locked one is tried as nobody (setpriv runs vkruler).
  const std::string asUser =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  struct TCase {
    std::string Arguments, Prefix, Message;
  } cases[] = {
      {"palette " + Quote(FDir / "loop-a"), "", "Too many levels of symbolic links"},
      {"palette " + Quote(FDir / "locked" / "pkg.so"), asUser, "Permission denied"},
      {"palette ''", "", "no file name given"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRun run = RunVkruler(c.Arguments, c.Prefix);
    EXPECT_EQ(run.Status, 2) << run.Output;
    EXPECT_THAT(run.Output, HasSubstr(c.Message));
    EXPECT_THAT(run.Output, ::testing::Not(HasSubstr("Palette")));
  }
}

}  // namespace
