// Shared by the form tests: a probe component with one property of each kind,
// the registration of the classes the tests stream, and the dumps and paint
// records that tell whether a form read back is the form that was stored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vcl/Control.h"
#include "vcl/FormStream.h"
#include "vcl/WinControl.h"
#include "vcl/backends/Recording.h"

namespace formtest {

// A control with a property of every kind. It counts its live instances, its
// constructor leaves it without a parent, and setting Fail to True raises.
class TProbe : public vcl::TControl {
 public:
  explicit TProbe(vcl::TComponent* owner) : vcl::TControl(owner) { ++Live; }
  ~TProbe() override { --Live; }

  double Ratio() const { return FRatio; }
  void SetRatio(double value) { FRatio = value; }
  std::int32_t Count() const { return FCount; }
  void SetCount(std::int32_t value) { FCount = value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value) { FCaption = value; }
  vcl::TColor Tint() const { return FTint; }
  void SetTint(vcl::TColor value) { FTint = value; }
  bool Fail() const { return false; }
  void SetFail(bool value);

  std::string_view ClassName() const override { return "TProbe"; }
  std::span<const vcl::TPropInfo> PublishedProperties() const override { return Properties(); }
  // Ratio (default 0), Count (-1000 to 1000, default 0), Caption, Tint, Fail, Align.
  static std::span<const vcl::TPropInfo> Properties();

  static inline int Live = 0;

 private:
  double FRatio = 0;
  std::int32_t FCount = 0;
  std::string FCaption;
  vcl::TColor FTint = vcl::clBlack;
};

// Registers THRuler, TVRuler and TProbe (once).
void RegisterTestClasses();

// Every published property of `object` and, for a component, its class, name,
// placement and (for a ruler) print offsets, one "name=value" a line; reals
// exactly.
std::vector<std::string> Dump(const vcl::TPersistent& object);

// The records of painting every graphic control of `form` once, in order, on
// a recording surface.
std::vector<vcl::recording::TRecord> PaintAll(vcl::TForm& form);

// Checks that `loaded` has the components of `original`, with the same dump
// and the same paint, and again the same dump after the paint.
void ExpectSameForm(vcl::TForm& original, vcl::TForm& loaded);

}  // namespace formtest
