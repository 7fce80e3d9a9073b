// Loading and unloading the real package and the fixture packages in one
// process: the steps taken, the palette, the registry and the package's
// information, and every kind of bad file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

#include "support.h"
#include "vcl/FormStream.h"
#include "vcl/PaletteBitmap.h"

using namespace package_test;
using ::testing::HasSubstr;

namespace {

std::vector<std::string> LoadSteps(const std::filesystem::path& file) {
  return {"open " + file.string(),      "requires VCL40",
          "initialization VkRulers",    "initialization Vkrlrreg",
          "initialization vkrulerspkg", "register Vkrlrreg"};
}

std::vector<std::string> UnloadSteps(const std::filesystem::path& file) {
  return {"unregister vkrulerspkg", "finalization vkrulerspkg", "finalization Vkrlrreg",
          "finalization VkRulers", "close " + file.string()};
}

TEST(Package, LoadsAndUnloadsAgainAndAgain) {
  const TWorld before = Snapshot();
  TStepLog log;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const vcl::TPackageHandle handle = vcl::PackageLoad(kPackageFile);
    EXPECT_EQ(log.Take(), LoadSteps(kPackageFile));
    EXPECT_EQ(PageClasses("VkGraph"), (std::vector<std::string>{"THRuler", "TVRuler"}));
    ASSERT_NE(vcl::FindClass("THRuler"), nullptr);
    ASSERT_NE(vcl::FindClass("TVRuler"), nullptr);
    EXPECT_TRUE(vcl::IsPackageLoaded("vkrulerspkg"));
    for (const vcl::TPalettePage& page : vcl::PalettePages()) {
      if (page.Name != "VkGraph") continue;
      for (const vcl::TPaletteEntry& entry : page.Classes) {
        EXPECT_EQ(entry.Package, "vkrulerspkg");
        ASSERT_TRUE(entry.Class.Bitmap) << entry.Class.Name;
        EXPECT_EQ(entry.Class.Bitmap->Width(), 24);
      }
    }

    vcl::PackageUnload(handle);
    EXPECT_EQ(log.Take(), UnloadSteps(kPackageFile));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(vcl::FindClass("THRuler"), nullptr);
    EXPECT_THAT([&] { vcl::PackageUnload(handle); },
                ::testing::ThrowsMessage<vcl::EPackageError>(HasSubstr("not a loaded package")));
  }
}

// The library has no entry routine of its own: opening it runs none of its
// units and registers nothing until Initialize is called.
TEST(Package, OpeningTheLibraryRunsNothing) {
  const TWorld before = Snapshot();
  TStepLog log;
  void* library = ::dlopen(kPackageFile.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(library, "Initialize"), nullptr);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(log.Steps.empty());
  ::dlclose(library);
}

TEST(Package, DescribesItself) {
  TLoaded package(kPackageFile);
  const vcl::TPackageDescription& d = vcl::PackageDescription(package.Handle);
  EXPECT_EQ(d.Name, "vkrulerspkg");
  EXPECT_EQ(d.FileName, std::filesystem::absolute(kPackageFile));
  EXPECT_NE(d.Flags & vcl::pfModule, 0u);
  EXPECT_TRUE(d.DesignOnly());
  EXPECT_FALSE(d.RunOnly());
  EXPECT_EQ(d.Requires, std::vector<std::string>{"VCL40"});
  const std::vector<std::string> units{"VkRulers", "Vkrlrreg", "vkrulerspkg"};
  EXPECT_EQ(d.Contains, units);
  ASSERT_GE(d.Units.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(d.Units.end() - 3, d.Units.end()), units);

  ASSERT_TRUE(d.Version.has_value());
  EXPECT_EQ(vcl::TVersionInfo::VersionText(d.Version->FileVersion), "1.0.0.0");
  EXPECT_EQ(vcl::TVersionInfo::VersionText(d.Version->ProductVersion), "1.0.0.0");
  EXPECT_EQ(d.Version->Language, 0x0409);
  EXPECT_EQ(vcl::TVersionInfo::LanguageName(d.Version->Language), "US English");
  EXPECT_EQ(d.Version->CodePage, 1252);
  EXPECT_FALSE(d.Version->Strings.empty());
  for (const auto& [key, value] : d.Version->Strings) EXPECT_EQ(value, "") << key;

  ASSERT_EQ(d.Bitmaps.size(), 2u);
  EXPECT_EQ(d.Bitmaps[0].first, "THRULER");
  EXPECT_EQ(d.Bitmaps[1].first, "TVRULER");
}

// Each picture: silver around, a black frame, a yellow face, a red numeral 1
// whose stem crosses the ruler (so the numeral stands upright on the
// horizontal ruler and lies on its side on the vertical one), and a gray
// shadow to the right of and below the frame.
TEST(Package, BitmapsShowFramedRulers) {
  TLoaded package(kPackageFile);
  const auto& bitmaps = vcl::PackageDescription(package.Handle).Bitmaps;
  using TPoint = std::pair<int, int>;
  struct TCase {
    const char* Name;
    bool Horizontal;
    TPoint Frame, Face, ShadowRight, ShadowBelow;
  };
  const TCase cases[] = {
      {"THRULER", true, {1, 11}, {5, 11}, {22, 11}, {11, 17}},
      {"TVRULER", false, {11, 1}, {11, 5}, {17, 11}, {11, 22}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto found = std::find_if(bitmaps.begin(), bitmaps.end(),
                                    [&](const auto& b) { return b.first == c.Name; });
    ASSERT_NE(found, bitmaps.end());
    const vcl::TPaletteBitmap& b = *found->second;
    ASSERT_EQ(b.Width(), 24);
    ASSERT_EQ(b.Height(), 24);
    EXPECT_EQ(b.Palette(), vcl::StandardPalette16());
    const auto at = [&](TPoint p) { return b.Pixel(p.first, p.second); };
    for (TPoint corner : {TPoint{0, 0}, TPoint{23, 0}, TPoint{0, 23}, TPoint{23, 23}}) {
      EXPECT_EQ(at(corner), vcl::clSilver) << corner.first << "," << corner.second;
    }
    EXPECT_EQ(at(c.Frame), vcl::clBlack);
    EXPECT_EQ(at(c.Face), vcl::clYellow);
    EXPECT_EQ(at(c.ShadowRight), vcl::clGray);
    EXPECT_EQ(at(c.ShadowBelow), vcl::clGray);

    int across = 0;  // red pixels through the middle, across the ruler
    int along = 0;   // and along it
    for (int d = -3; d <= 3; ++d) {
      const TPoint vertical{11, 11 + d};
      const TPoint horizontal{11 + d, 11};
      across += at(c.Horizontal ? vertical : horizontal) == vcl::clRed;
      along += at(c.Horizontal ? horizontal : vertical) == vcl::clRed;
    }
    EXPECT_EQ(across, 5);
    EXPECT_EQ(along, 1);
  }
}

TEST(Package, FormsUseTheLoadedClasses) {
  const std::string text =
      "object Form1: TForm\n"
      "  object HRuler1: THRuler\n"
      "  end\n"
      "  object VRuler1: TVRuler\n"
      "  end\n"
      "end\n";
  EXPECT_THROW(vcl::FormFromText(text), vcl::EReadError);
  {
    TLoaded package(kPackageFile);
    auto form = vcl::FormFromText(text);
    ASSERT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->Components(0)->ClassName(), "THRuler");
    EXPECT_EQ(form->Components(1)->ClassName(), "TVRuler");
  }
  EXPECT_THAT([&] { vcl::FormFromText(text); },
              ::testing::ThrowsMessage<vcl::EReadError>(HasSubstr("unknown class THRuler")));
}

TEST(Package, RefusesASecondCopyAndTheWrongUse) {
  TLoaded package(kPackageFile);
  const TWorld loaded = Snapshot();
  EXPECT_THAT([] { vcl::PackageLoad(kPackageFile); },
              ::testing::ThrowsMessage<vcl::EPackageError>(
                  HasSubstr("a package called \"vkrulerspkg\" is loaded already")));
  EXPECT_EQ(Snapshot(), loaded);
  vcl::PackageUnload(package.Handle);
  // Nothing of the refused copy was left behind: the package loads again.
  vcl::PackageUnload(vcl::PackageLoad(kPackageFile));

  const TWorld before = Snapshot();
  EXPECT_THAT(
      [] { vcl::PackageLoad(kPackageFile, vcl::TPackageUse::Run); },
      ::testing::ThrowsMessage<vcl::EPackageError>(HasSubstr("for the design environment only")));
  EXPECT_EQ(Snapshot(), before);
}

TEST(Package, RequirementsAreCheckedAgainstLoadedPackages) {
  const std::filesystem::path dependent = Fixture("fixture_needs_rulers");
  const TWorld before = Snapshot();
  EXPECT_THAT([&] { vcl::PackageLoad(dependent); },
              ::testing::ThrowsMessage<vcl::EPackageError>(
                  HasSubstr("requires package \"vkrulerspkg\", which is not loaded")));
  EXPECT_EQ(Snapshot(), before);

  TLoaded rulers(kPackageFile);
  TLoaded fixture(dependent);
  EXPECT_THAT([&] { vcl::PackageUnload(rulers.Handle); },
              ::testing::ThrowsMessage<vcl::EPackageError>(
                  HasSubstr("package \"fixture_needs_rulers\" requires it")));
  EXPECT_TRUE(vcl::IsPackageLoaded("vkrulerspkg"));
  vcl::PackageUnload(fixture.Handle);
  vcl::PackageUnload(rulers.Handle);
  EXPECT_EQ(Snapshot(), before);
}

class BadPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("vkrulers-bad-package-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  std::filesystem::path Write(const std::string& name, const std::string& content) {
    const auto path = FDir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static std::string RealPackage() { return ReadBytes(kPackageFile); }

  // Loading `file` fails with a message naming it and `cause`, and changes nothing.
  static void ExpectRefused(const std::filesystem::path& file, const std::string& cause) {
    SCOPED_TRACE(file.string());
    const TWorld before = Snapshot();
    try {
      vcl::PackageLoad(file);
      ADD_FAILURE() << "loaded";
    } catch (const vcl::EPackageError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Cannot load package \"" + file.string() + "\": "));
      EXPECT_THAT(e.what(), HasSubstr(cause));
    }
    EXPECT_EQ(Snapshot(), before);
  }

  std::filesystem::path FDir;
};

TEST_F(BadPackage, FilesThatAreNoLibraryGiveTheirCause) {
  const std::string real = RealPackage();
  ASSERT_GT(real.size(), 4096u);
  ExpectRefused(FDir / "missing.so", "no such file");
  ExpectRefused(FDir, "not a regular file");
  std::filesystem::create_symlink("loop.so", FDir / "loop.so");
  ExpectRefused(FDir / "loop.so", "Too many levels of symbolic links");
  ExpectRefused(Write("text.so", std::string(20, '\n') +
                                     "This is a text file, long enough to hold an ELF header.\n"),
                "invalid ELF header");
  ExpectRefused(Write("empty.so", ""), "file too short");

  // Cut copies of the real package: the dynamic loader would map a cut
  // segment and die touching it, so each must be refused before that. (Each
  // cut takes the seal, so that it is the image that is checked.)
  const std::string unsealed = Unsealed(real);
  const std::size_t image = unsealed.size();
  for (std::size_t size :
       {std::size_t{4}, std::size_t{64}, std::size_t{1000}, image / 2, image - 1}) {
    SCOPED_TRACE(size);
    const auto path = Write("cut-" + std::to_string(size) + ".so", unsealed.substr(0, size));
    const TWorld before = Snapshot();
    EXPECT_THROW(vcl::PackageLoad(path), vcl::EPackageError);
    EXPECT_EQ(Snapshot(), before);
  }
  ExpectRefused(Write("cut-half.so", unsealed.substr(0, image / 2)), "truncated or damaged");

  std::string damaged = unsealed;
  for (int i = 0; i < 8; ++i) damaged[0x20 + i] = '\x7f';  // program headers far beyond the end
  ExpectRefused(Write("damaged.so", damaged), "truncated or damaged");
}

// Where the fields of the real package that the tests damage lie in its file.
struct TImageLayout {
  TSegments Loaded;                    // the loaded segments
  std::size_t FirstHeaderType = 0;     // the first program header's type
  std::size_t DynamicAddress = 0;      // the address of the dynamic section, in its program header
  std::size_t StringTablePointer = 0;  // the dynamic section's pointer to the string table
  std::size_t RelocationPlace = 0;     // where the first relocation writes
  std::size_t RelocatedSymbolVersion = 0;  // see RelocatedSymbolVersion()
};

TImageLayout Layout(const std::string& image) {
  TImageLayout layout;
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  layout.FirstHeaderType = header.e_phoff + offsetof(Elf64_Phdr, p_type);
  layout.Loaded = LoadedSegments(image);
  layout.RelocatedSymbolVersion = RelocatedSymbolVersion(image);
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    const std::size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
    Elf64_Phdr segment;
    std::memcpy(&segment, image.data() + at, sizeof segment);
    if (segment.p_type != PT_DYNAMIC) continue;
    layout.DynamicAddress = at + offsetof(Elf64_Phdr, p_vaddr);
    for (std::size_t entry = segment.p_offset;; entry += sizeof(Elf64_Dyn)) {
      Elf64_Dyn dynamic;
      std::memcpy(&dynamic, image.data() + entry, sizeof dynamic);
      if (dynamic.d_tag == DT_NULL) break;
      if (dynamic.d_tag == DT_STRTAB) layout.StringTablePointer = entry + offsetof(Elf64_Dyn, d_un);
      // The first segment starts the file at address 0, and holds the relocations.
      if (dynamic.d_tag == DT_RELA) {
        layout.RelocationPlace = dynamic.d_un.d_ptr + offsetof(Elf64_Rela, r_offset);
      }
    }
  }
  return layout;
}

// The dynamic loader does not check what it maps: each of these changes made
// it kill the process that loaded the file (or write into memory not the
// file's). A sealed copy is refused for its seal, an unsealed one for the
// field.
TEST_F(BadPackage, ChangedFieldsAreRefusedSealedOrNot) {
  const std::string real = RealPackage();
  ASSERT_EQ(real.substr(real.size() - kSealSize, 8), "VKPKSEAL");
  const std::string unsealed = Unsealed(real);
  vcl::PackageUnload(vcl::PackageLoad(Write("unsealed.so", unsealed)));

  const TImageLayout layout = Layout(real);
  ASSERT_NE(layout.DynamicAddress, 0u);
  ASSERT_NE(layout.StringTablePointer, 0u);
  ASSERT_NE(layout.RelocationPlace, 0u);
  ASSERT_NE(layout.RelocatedSymbolVersion, 0u);
  struct TCase {
    const char* Name;
    std::size_t Offset;
    std::uint64_t Value;
    std::size_t Size;
    const char* Unsealed;  // the cause given for the unsealed copy
  };
  const TCase cases[] = {
      {"the first program header's type", layout.FirstHeaderType, 0x12345, 4,
       "its dynamic section points outside its loaded segments"},
      {"the dynamic section's address", layout.DynamicAddress, 0x7fff0000, 8,
       "its dynamic section lies outside its loaded segments"},
      {"the string table beyond the file", layout.StringTablePointer, 0x10000000, 8,
       "its dynamic section points outside its loaded segments"},
      {"a relocation beyond the image", layout.RelocationPlace, 0x4a7f5a73939c88, 8,
       "one of its relocations writes outside its loaded segments"},
      // The loader reads the versions it keeps at this index, past their end.
      {"a relocated symbol's version beyond those it has", layout.RelocatedSymbolVersion,
       kForeignVersion, 2,
       "a relocation's symbol has version 5378, which it neither defines nor needs"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto damaged = [&](std::string image) {
      std::memcpy(image.data() + c.Offset, &c.Value, c.Size);
      return image;
    };
    ExpectRefused(Write("sealed.so", damaged(real)),
                  "the file is damaged: its contents do not match its seal");
    TStepLog log;
    ExpectRefused(Write("unsealed.so", damaged(unsealed)),
                  std::string("the file is damaged: ") + c.Unsealed);
    EXPECT_TRUE(log.Steps.empty()) << "this process opened the file";
  }
}

// A sealed file keeps its seal whatever is added to its end or cut from it:
// its image's seal mark says it was sealed, and a seal followed by more bytes
// still names its own place.
TEST_F(BadPackage, ASealedFileCannotLoseItsSealAtItsEnd) {
  const std::string real = RealPackage();
  std::string damagedCode = real;
  damagedCode[real.size() / 3] = static_cast<char>(damagedCode[real.size() / 3] ^ 0x5a);
  const std::string fakeSeal = "VKPKSEAL" + std::string(16, '\1');
  struct TCase {
    const char* Name;
    std::string Content;
    std::string Cause;
  } cases[] = {
      {"one byte added", real + '\0', "1 byte was added after its seal"},
      {"damaged and one byte added", damagedCode + 'x', "1 byte was added after its seal"},
      {"a page added", real + std::string(4096, '\xcc'), "4096 bytes were added after its seal"},
      {"the seal cut off", real.substr(0, real.size() - kSealSize),
       "it was sealed, but its seal is gone"},
      {"one byte cut", real.substr(0, real.size() - 1), "it was sealed, but its seal is gone"},
      {"the seal overwritten", real.substr(0, real.size() - kSealSize) + fakeSeal,
       "it was sealed, but its seal is gone"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStepLog log;
    ExpectRefused(Write("grown.so", c.Content), "the file is damaged: " + c.Cause);
    EXPECT_TRUE(log.Steps.empty()) << "the file was opened";
  }
}

// A file beyond the size a package may be is refused before it is read: a
// sparse 8 GiB file that ends like a sealed package is refused at once.
TEST_F(BadPackage, AFileLargerThanAPackageMayBeIsRefusedUnread) {
  const std::string real = RealPackage();
  const auto file = Write("huge.so", real);
  std::filesystem::resize_file(file, std::uintmax_t{8} << 30);
  std::ofstream(file, std::ios::binary | std::ios::in | std::ios::ate)
      << real.substr(real.size() - kSealSize);
  const auto start = std::chrono::steady_clock::now();
  ExpectRefused(file, "the file is " + std::to_string((std::uint64_t{8} << 30) + kSealSize) +
                          " bytes long, more than the 128 MiB a package file may be");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // At the bound itself the file is read, and refused for what it holds.
  std::filesystem::resize_file(file, vcl::kMaxPackageFileSize);
  ExpectRefused(file, "bytes were added after its seal");
}

// Seeded changes of one to four bytes anywhere in the loaded part of the
// sealed package: every copy that differs is refused.
TEST_F(BadPackage, RandomlyDamagedCopiesAreRefused) {
  const std::string real = RealPackage();
  const TSegments loaded = LoadedSegments(real);
  ASSERT_GT(LoadedSize(loaded), 4096u);
  for (unsigned seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string image = RandomlyDamaged(real, loaded, seed);
    const auto file = Write("flipped.so", image);
    if (image == real) {
      vcl::PackageUnload(vcl::PackageLoad(file));  // the changes undid each other
    } else {
      ExpectRefused(file, "the file is damaged: its contents do not match its seal");
    }
  }
}

// A package whose loading would kill or hang the process is refused after a
// probe process tried it; this process never opens it.
TEST_F(BadPackage, APackageThatCrashesOrHangsIsRefusedAfterItsProbe) {
  TStepLog log;
  ExpectRefused(Fixture("fixture_crashes_initialization"),
                "loading it in a probe process first, that process died of SIGSEGV "
                "(Segmentation fault) at the step "
                "\"initialization fixture_crashes_initialization_second\"");
  ExpectRefused(Fixture("fixture_hangs_initialization"),
                "loading it in a probe process first, that process did not finish within 5 s "
                "and was stopped at the step "
                "\"initialization fixture_hangs_initialization_second\"");
  EXPECT_TRUE(log.Steps.empty());
}

// A class that kills the process once it is used after registration (its
// palette bitmap read, an instance created or painted), as damaged code or
// data may: the probe uses each class as a program does, so the package is
// refused, and this process never opens it.
TEST_F(BadPackage, AClassThatCrashesWhenUsedIsRefusedAfterItsProbe) {
  for (const std::string broken : {"bitmap", "create", "paint"}) {
    SCOPED_TRACE(broken);
    TStepLog log;
    ExpectRefused(Fixture("fixture_broken_" + broken),
                  "loading it in a probe process first, that process died of SIGSEGV "
                  "(Segmentation fault) at the step \"try the classes of fixture_broken_" +
                      broken + "\"");
    EXPECT_TRUE(log.Steps.empty());
  }
}

TEST_F(BadPackage, LibrariesThatAreNoUsablePackageGiveTheirCause) {
  ExpectRefused(Fixture("fixture_not_a_package"),
                "it is not a package: it exports no package information");
  ExpectRefused(Fixture("fixture_requires_missing"),
                "it requires package \"VkNowhere40\", which is not loaded");
}

TEST_F(BadPackage, AFailingInitializationIsUndone) {
  const auto file = Fixture("fixture_fails_initialization");
  TStepLog log;
  ExpectRefused(file,
                "initialization of unit \"fixture_fails_initialization_second\" failed: the "
                "second unit refuses to start");
  EXPECT_EQ(log.Take(), (std::vector<std::string>{
                            "open " + file.string(),
                            "requires VCL40",
                            "initialization fixture_fails_initialization_first",
                            "initialization fixture_fails_initialization_second",
                            "finalization fixture_fails_initialization_first",
                            "unregister fixture_fails_initialization",
                            "close " + file.string(),
                        }));
}

TEST_F(BadPackage, AFailingRegisterIsUndoneOnASharedPage) {
  // A page the program filled itself keeps its classes; the package's go.
  class TProgramWidget : public vcl::TComponent {
   public:
    using vcl::TComponent::TComponent;
    std::string_view ClassName() const override { return "TProgramWidget"; }
    static std::span<const vcl::TPropInfo> Properties() { return {}; }
  };
  const vcl::TComponentClass mine[] = {vcl::ClassOf<TProgramWidget>("TProgramWidget")};
  vcl::RegisterComponents("Fixtures", mine, 0);

  const auto file = Fixture("fixture_fails_register");
  TStepLog log;
  ExpectRefused(file,
                "Register of unit \"fixture_fails_register_first\" failed: the first unit "
                "cannot register");
  EXPECT_EQ(PageClasses("Fixtures"), std::vector<std::string>{"TProgramWidget"});
  EXPECT_EQ(vcl::FindClass("TFixtureWidget"), nullptr);
  const auto steps = log.Take();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 3, steps.end()),
            (std::vector<std::string>{"finalization fixture_fails_register_second",
                                      "finalization fixture_fails_register_first",
                                      "close " + file.string()}));
}

TEST_F(BadPackage, AFailingFinalizationStillUnloads) {
  const TWorld before = Snapshot();
  const vcl::TPackageHandle handle = vcl::PackageLoad(Fixture("fixture_fails_finalization"));
  TStepLog log;
  EXPECT_THAT([&] { vcl::PackageUnload(handle); },
              ::testing::ThrowsMessage<vcl::EPackageError>(
                  HasSubstr("was unloaded, but finalization of unit "
                            "\"fixture_fails_finalization_second\" failed")));
  // The other unit is finalised all the same.
  EXPECT_EQ(log.Steps.at(2), "finalization fixture_fails_finalization_first");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
