// `vkruler palette [PACKAGE] [--export-bitmaps DIR]`: loads a package the way
// the design environment does and shows what it put on the component palette.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "DefaultPackage.h"
#include "vcl/AtomicFile.h"
#include "vcl/Package.h"
#include "vcl/Palette.h"
#include "vcl/PaletteBitmap.h"

namespace vkruler {
namespace {

// The statuses RunPalette returns. They have the same values as kOutputFailed and kBadArgument, 1
// for output and 2 for input, but here 1 also covers a package that fails to unload.
constexpr int kPaletteOk = 0;
constexpr int kPaletteWriteFailed = 1;
constexpr int kPaletteBadInput = 2;

// Filled by the command line parser, except PackageGiven, which the callback sets just before
// RunPalette reads it.
struct TPaletteOptions {
  std::string Package;
  bool PackageGiven = false;  // PACKAGE, even empty: the default is for none at all
  std::string ExportDir;
  bool Steps = false;
};

using vkrulers::tools::DefaultPackage;

// The separator goes in front of an item only once text has content, so "a" and "b" give "a, b"
// with nothing trailing. An empty list gives "(none)", which keeps a label from standing alone on
// its line.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text.empty() ? "(none)" : text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char matters: std::toupper is undefined for a negative value other than
  // EOF, which a plain char beyond ASCII can be.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Lists the whole palette as it stands at the call, not just one package's classes, so it has to
// run while the package is loaded.
void PrintPalette(std::ostream& out) {
  out << "Palette\n";
  const auto pages = vcl::PalettePages();
  if (pages.empty()) out << "  (empty)\n";
  for (const vcl::TPalettePage& page : pages) {
    out << "  Page \"" << page.Name << "\"\n";
    for (const vcl::TPaletteEntry& entry : page.Classes) {
      out << "    " << entry.Class.Name << ": ";
      // The bitmap is optional. The colour number is a constant of TPaletteBitmap, not a count of
      // the colours this picture uses.
      if (const auto& bitmap = entry.Class.Bitmap) {
        out << "bitmap " << bitmap->Width() << "x" << bitmap->Height() << ", "
            << vcl::TPaletteBitmap::kColorCount << " colours";
      } else {
        out << "no bitmap";
      }
      out << (entry.Package.empty() ? "" : ", from package " + entry.Package) << "\n";
    }
  }
}

// Writes the bitmap of every palette class from `package` as DIR/CLASSNAME.bmp
// (the class name in capitals, as the bitmap resource is named).
void ExportBitmaps(const std::string& package, const std::filesystem::path& dir,
                   std::ostream& out) {
  // Makes missing parent directories too and accepts a directory that exists. It runs before the
  // entries are looked at, so DIR is created even when no class has a bitmap to write.
  std::filesystem::create_directories(dir);
  for (const vcl::TPalettePage& page : vcl::PalettePages()) {
    for (const vcl::TPaletteEntry& entry : page.Classes) {
      // The palette can hold classes of other origin; those, and classes without a bitmap, are
      // passed over.
      if (entry.Package != package || !entry.Class.Bitmap) continue;
      const auto file = dir / (Upper(entry.Class.Name) + ".bmp");
      vcl::WriteFileAtomically(file, entry.Class.Bitmap->ToBmpFile());
      // Reported after the write has returned, so an exception from it leaves no such line for
      // that file. It also ends both loops, and the remaining bitmaps are not tried.
      out << "Wrote " << file.string() << "\n";
    }
  }
}

void PrintDescription(const vcl::TPackageDescription& d, std::ostream& out) {
  out << "Package " << d.Name << "\n";
  out << "  File: " << d.FileName.string() << "\n";
  out << "  Kind: " << ((d.Flags & vcl::pfModule) != 0 ? "package module" : "not a module")
      << (d.DesignOnly() ? ", design-time only" : "") << (d.RunOnly() ? ", run-time only" : "")
      << "\n";
  out << "  Requires: " << Joined(d.Requires) << "\n";
  out << "  Contains: " << Joined(d.Contains) << "\n";
  out << "  Units: " << Joined(d.Units) << "\n";
  std::vector<std::string> bitmaps;
  for (const auto& [name, bitmap] : d.Bitmaps) {
    bitmaps.push_back(name + " " + std::to_string(bitmap->Width()) + "x" +
                      std::to_string(bitmap->Height()));
  }
  out << "  Bitmaps: " << Joined(bitmaps) << "\n";
  // The version is optional, and the strings printed last belong to it, so both are left out
  // together.
  if (!d.Version) {
    out << "  Version: (none)\n";
    return;
  }
  const vcl::TVersionInfo& v = *d.Version;
  char language[8];
  // At least four hexadecimal digits, padded with zeros: a language of 1033 prints as 0409.
  std::snprintf(language, sizeof language, "%04X", v.Language);
  const std::string languageName = vcl::TVersionInfo::LanguageName(v.Language);
  out << "  Version: file " << vcl::TVersionInfo::VersionText(v.FileVersion) << ", product "
      << vcl::TVersionInfo::VersionText(v.ProductVersion) << ", language " << language
      << (languageName.empty() ? "" : " " + languageName) << ", code page " << v.CodePage << "\n";
  for (const auto& [key, value] : v.Strings) out << "    " << key << " = \"" << value << "\"\n";
}

// Loads, prints, exports, describes and unloads, in that order, and returns the exit status. A
// failed load ends it with 2 before the palette is printed; a failed export or unload only records
// 1, and the remaining steps still run.
int RunPalette(const TPaletteOptions& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path file =
      options.PackageGiven ? std::filesystem::path(options.Package) : DefaultPackage();
  vcl::TPackageObserver previous;
  // Installed before PackageLoad so that the steps of loading are printed as well. The observer
  // holds `out` by reference and must not outlive it.
  if (options.Steps) {
    previous =
        vcl::SetPackageObserver([&out](const std::string& step) { out << "> " << step << "\n"; });
  }
  vcl::TPackageHandle handle;
  try {
    handle = vcl::PackageLoad(file);
  } catch (const vcl::Exception& e) {
    err << "vkruler palette: " << e.what() << "\n";
    return kPaletteBadInput;
  }
  int status = kPaletteOk;
  // A reference obtained through the handle, so its uses, the export and PrintDescription, come
  // before PackageUnload.
  const vcl::TPackageDescription& description = vcl::PackageDescription(handle);
  PrintPalette(out);
  if (!options.ExportDir.empty()) {
    try {
      ExportBitmaps(description.Name, options.ExportDir, out);
    } catch (const std::exception& e) {
      err << "vkruler palette: cannot export the bitmaps to " << options.ExportDir << ": "
          << e.what() << "\n";
      status = kPaletteWriteFailed;
    }
  }
  PrintDescription(description, out);
  try {
    vcl::PackageUnload(handle);
  } catch (const vcl::Exception& e) {
    err << "vkruler palette: " << e.what() << "\n";
    status = kPaletteWriteFailed;
  }
  // Put back only after PackageUnload, so that the steps of unloading are printed too.
  if (options.Steps) vcl::SetPackageObserver(std::move(previous));
  // Buffered output may fail only when it is flushed, so the stream is tested afterwards. A
  // failure here gives 1 whatever status was recorded.
  out.flush();
  if (!out) {
    err << "vkruler palette: cannot write the output\n";
    return kPaletteWriteFailed;
  }
  return status;
}

}  // namespace

void AddPaletteCommand(CLI::App& app) {
  CLI::App* palette = app.add_subcommand(
      "palette",
      "Load a component package as the design environment does, print the component palette "
      "(pages, classes, bitmap sizes and colours) and the package's information and version, "
      "and unload it");
  // Shared because the parser writes into these fields and runs the callback after this function
  // has returned; the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<TPaletteOptions>();
  CLI::Option* package = palette->add_option(
      "PACKAGE", options->Package,
      "The package file (default: lib/vkrulerspkg.so beside this program's bin/, or the "
      "installed package)");
  palette
      ->add_option("--export-bitmaps", options->ExportDir,
                   "Write each of the package's palette bitmaps to DIR/CLASSNAME.bmp "
                   "(DIR is created when missing)")
      ->type_name("DIR");
  palette->add_flag("--steps", options->Steps,
                    "Also print each step of loading and unloading, prefixed by \"> \"");
  palette->footer(
      "Exit status: 0 when all went well; 2 when the package cannot be loaded; 1 when a "
      "bitmap cannot be written or unloading fails.");
  palette->callback([options, package] {
    // The count tells an empty PACKAGE argument from none: only the latter selects DefaultPackage.
    options->PackageGiven = package->count() > 0;
    const int status = RunPalette(*options, std::cout, std::cerr);
    // RunPalette has already written its messages, so the exception just carries the status; for 0
    // the callback returns normally.
    if (status != kPaletteOk) throw CLI::RuntimeError(status);
  });
}

}  // namespace vkruler
