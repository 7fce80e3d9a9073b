// A font: name, size in points and colour. A control and a canvas each own one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vcl/Color.h"
#include "vcl/Export.h"
#include "vcl/Persistent.h"

namespace vcl {

class VCL_API TFont : public TPersistent {
 public:
  // "sans-serif", 8 points, clWindowText: the font of a new control and a new canvas.
  TFont();
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  int Size() const { return FSize; }
  void SetSize(int size);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // A number for the attributes as they are: kept until an attribute changes,
  // taken along with the attributes by a copy or an assignment, and never
  // given to other attributes, so that two fonts of one version are alike
  // without comparing their names. Never 0.
  std::uint64_t Version() const { return FVersion; }

  // Takes every attribute of `source`; calls OnChange once if anything changed.
  void Assign(const TFont& source);

  // Called after an attribute changes (not when a value is assigned its own value).
  std::function<void()> OnChange;

  std::string_view ClassName() const override { return "TFont"; }
  std::span<const TPropInfo> PublishedProperties() const override;

  friend bool operator==(const TFont& a, const TFont& b) {
    return a.FName == b.FName && a.FSize == b.FSize && a.FColor == b.FColor;
  }

 private:
  void Changed();

  std::string FName;
  int FSize;
  TColor FColor;
  std::uint64_t FVersion;
};

}  // namespace vcl
