#include "vcl/Font.h"

#include <array>
#include <limits>

#include "vcl/Properties.h"

namespace vcl {

TFont::TFont() : FName("sans-serif"), FSize(8), FColor(clWindowText) {}

// A copy takes the attributes only: OnChange belongs to the owner of the original.
TFont::TFont(const TFont& other) : FName(other.FName), FSize(other.FSize), FColor(other.FColor) {}

TFont& TFont::operator=(const TFont& other) {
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
  if (*this == source) return;
  FName = source.FName;
  FSize = source.FSize;
  FColor = source.FColor;
  Changed();
}

void TFont::Changed() {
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
