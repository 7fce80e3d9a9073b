#include "vcl/Font.h"

#include <array>
#include <atomic>
#include <limits>

#include "vcl/Properties.h"

namespace vcl {
namespace {

// Versions are unique in the process, whichever font and thread asks.
std::uint64_t NewVersion() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

TFont::TFont() : FName("sans-serif"), FSize(8), FColor(clWindowText), FVersion(NewVersion()) {}

// A copy takes the attributes only: OnChange belongs to the owner of the original.
TFont::TFont(const TFont& other)
    : FName(other.FName), FSize(other.FSize), FColor(other.FColor), FVersion(other.FVersion) {}

TFont& TFont::operator=(const TFont& other) {
  // Goes through Assign, so this font keeps its own OnChange and calls it if the attributes
  // differ.
  Assign(other);
  return *this;
}

void TFont::SetName(const std::string& name) {
  if (name == FName) return;
  FName = name;
  Changed();
}

void TFont::SetSize(int size) {
  if (size == FSize) return;
  FSize = size;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::Assign(const TFont& source) {
  if (FVersion == source.FVersion) return;
  const bool changed = !(*this == source);
  if (changed) {
    FName = source.FName;
    FSize = source.FSize;
    FColor = source.FColor;
  }
  // Alike now in any case: the next assignment of the same font is told by its version.
  FVersion = source.FVersion;
  if (changed && OnChange) OnChange();
}

void TFont::Changed() {
  FVersion = NewVersion();
  if (OnChange) OnChange();
}

std::span<const TPropInfo> TFont::PublishedProperties() const {
  using props::InGroup;
  static const std::array<TPropInfo, 3> table{
      InGroup("Font", props::Make<TFont, &TFont::Name, &TFont::SetName>("Name", TPropKind::String)),
      InGroup("Font",
              props::Integer<TFont, &TFont::Size, &TFont::SetSize>(
                  "Size", std::numeric_limits<int>::min(), std::numeric_limits<int>::max())),
      InGroup("Font",
              props::Make<TFont, &TFont::Color, &TFont::SetColor>("Color", TPropKind::Color)),
  };
  return table;
}

}  // namespace vcl
