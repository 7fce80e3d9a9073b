/*
 * Keeps the palette as ordered pages of component classes and remembers which modules placed each
 * class. A registration is checked as a whole, then either adds a slot or adds the module to the
 * owners of an existing one, and passes the class to the class registry. Removing a module
 * withdraws its ownership, and a slot goes with its last owner. A class name sits on one page at
 * most.
 */
#include "vcl/Palette.h"

#include <algorithm>
#include <list>
#include <string>

#include "PaletteModules.h"
#include "vcl/Exceptions.h"

namespace vcl {
namespace {

struct TPaletteSlot {
  // Owns the name the entry's class views; a list node, so it never moves.
  std::string Name;
  // Its Name must view the string above, so a slot that is copied or moved needs it set again.
  TComponentClass Class;
  // Taken from the module that placed the class first; later owners do not change it.
  std::string Package;
  // The modules that placed the class here, in the order they did.
  std::vector<detail::TModuleId> Owners;
};

struct TPaletteSheet {
  std::string Name;
  std::list<TPaletteSlot> Slots;
};

std::list<TPaletteSheet>& Sheets() {
  static std::list<TPaletteSheet> sheets;
  return sheets;
}

// The page holding a class called `name`, or null.
const TPaletteSheet* SheetOf(std::string_view name) {
  for (const TPaletteSheet& sheet : Sheets()) {
    for (const TPaletteSlot& slot : sheet.Slots) {
      if (slot.Name == name) return &sheet;
    }
  }
  return nullptr;
}

}  // namespace

void RegisterComponents(std::string_view page, std::span<const TComponentClass> classes,
                        int lastIndex) {
  const std::string where =
      "Cannot register components on palette page \"" + std::string(page) + "\": ";
  if (page.empty()) throw Exception(where + "the page has no name");
  const auto size = static_cast<std::int64_t>(classes.size());
  // With 3 classes the range is -1 to 2: -1 chooses none and 1 chooses the first two. The size is
  // signed, so an empty list gives an upper bound of -1 and not a huge number.
  if (lastIndex < -1 || lastIndex > size - 1) {
    throw Exception(where + "the last index " + std::to_string(lastIndex) + " is outside -1 to " +
                    std::to_string(size - 1) + " for " + std::to_string(size) + " classes");
  }
  const auto chosen = classes.first(static_cast<std::size_t>(lastIndex + 1));

  // Everything is checked before anything changes.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const TComponentClass& cls = chosen[i];
    try {
      detail::CheckRegistrable(cls);
    } catch (const Exception& e) {
      throw Exception(where + e.what());
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (chosen[j].Name == cls.Name) {
        throw Exception(where + "class \"" + std::string(cls.Name) + "\" is named twice");
      }
    }
    const TPaletteSheet* sheet = SheetOf(cls.Name);
    // Being on this same page already is no error, since several modules may place one class
    // there.
    if (sheet != nullptr && sheet->Name != page) {
      throw Exception(where + "class \"" + std::string(cls.Name) + "\" is on page \"" +
                      sheet->Name + "\" already");
    }
  }
  // Stops an empty choice from creating a page without classes.
  if (chosen.empty()) return;

  const detail::TModuleId module = detail::CurrentModule();
  auto& sheets = Sheets();
  auto sheet = std::find_if(sheets.begin(), sheets.end(),
                            [&](const TPaletteSheet& s) { return s.Name == page; });
  if (sheet == sheets.end())
    sheet = sheets.insert(sheets.end(), TPaletteSheet{std::string(page), {}});
  for (const TComponentClass& given : chosen) {
    auto slot = std::find_if(sheet->Slots.begin(), sheet->Slots.end(),
                             [&](const TPaletteSlot& s) { return s.Name == given.Name; });
    if (slot != sheet->Slots.end()) {
      auto& owners = slot->Owners;
      // The slot keeps the class and bitmap it got first; only its owners can grow, and each
      // module is listed once.
      if (std::find(owners.begin(), owners.end(), module) == owners.end()) {
        owners.push_back(module);
      }
      RegisterClass(given);
      continue;
    }
    TComponentClass cls = given;
    // A bitmap supplied with the class wins; otherwise the module's resource named like the class
    // is used, if there is one.
    if (!cls.Bitmap) cls.Bitmap = detail::ModuleBitmap(module, cls.Name);
    RegisterClass(cls);
    slot = sheet->Slots.insert(
        sheet->Slots.end(),
        TPaletteSlot{std::string(cls.Name), cls, detail::ModuleName(module), {module}});
    // Until here the name views the caller's text. It is redirected only after the insertion,
    // because the characters of a short string can move with the string object.
    slot->Class.Name = slot->Name;
  }
}

std::vector<TPalettePage> PalettePages() {
  std::vector<TPalettePage> pages;
  for (const TPaletteSheet& sheet : Sheets()) {
    TPalettePage page{sheet.Name, {}};
    // The class names handed out still view the slots' strings, so they last only as long as the
    // slots do.
    for (const TPaletteSlot& slot : sheet.Slots) page.Classes.push_back({slot.Class, slot.Package});
    pages.push_back(std::move(page));
  }
  return pages;
}

namespace detail {

void RemoveModuleComponents(TModuleId module) {
  auto& sheets = Sheets();
  for (auto sheet = sheets.begin(); sheet != sheets.end();) {
    // A class placed by modules 1 and 2 stays when 1 is removed and goes when 2 is.
    sheet->Slots.remove_if([&](TPaletteSlot& slot) {
      auto& owners = slot.Owners;
      owners.erase(std::remove(owners.begin(), owners.end(), module), owners.end());
      return owners.empty();
    });
    // Erasing returns the following page, which keeps the loop's iterator valid.
    sheet = sheet->Slots.empty() ? sheets.erase(sheet) : std::next(sheet);
  }
}

}  // namespace detail
}  // namespace vcl
