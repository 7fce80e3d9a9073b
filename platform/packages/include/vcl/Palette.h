// The component palette: pages in the order they first appear, each with its
// classes in the order they were registered.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/ClassRegistry.h"
#include "vcl/Export.h"

namespace vcl {

// A class on the palette. Its Bitmap is the glyph the palette shows: the
// class's own, else the bitmap resource named after the class in capitals in
// the package that registered it, else none.
struct TPaletteEntry {
  TComponentClass Class;
  // The package that put it there; empty for the program itself.
  std::string Package;
};

struct TPalettePage {
  std::string Name;
  std::vector<TPaletteEntry> Classes;
};

// Places classes[0] to classes[lastIndex] on the palette page `page` (created
// after the existing pages when new) and registers them in the class registry.
// `lastIndex` is the index of the last entry, not the number of entries; -1
// registers nothing. A class already on that page is left as it is. Raises
// Exception, changing nothing, for an empty page name, a lastIndex outside -1
// to classes.size() - 1, a class the registry refuses, a class named twice,
// or a class that is on another page.
VCL_API void RegisterComponents(std::string_view page, std::span<const TComponentClass> classes,
                                int lastIndex);

// The palette as it is now. The entries' names stay valid while their
// classes are on the palette.
VCL_API std::vector<TPalettePage> PalettePages();

}  // namespace vcl
