#include "RulerCases.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace vkbench {
namespace {

using vkrulers::THRuler;
using vkrulers::TVRuler;

// A horizontal custom ruler of 1920 pixels from `min` to `max` with the step `div`.
std::function<void(THRuler&)> Custom1920(double min, double max, double div) {
  return [=](THRuler& r) {
    r.SetWidth(1920);
    r.SetXMax(max);
    r.SetXMin(min);
    r.SetXMax(max);
    r.SetXDiv(div);
  };
}

std::function<void(THRuler&)> Length1920(vkrulers::TLengthUnits units) {
  return [=](THRuler& r) {
    r.SetWidth(1920);
    r.SetLengthUnits(units);
  };
}

std::function<void(THRuler&)> HPlaced(vkrulers::THRDivisionPlacement placement) {
  return [=](THRuler& r) { r.SetDivisionPlacement(placement); };
}

std::function<void(TVRuler&)> VPlaced(vkrulers::TVRDivisionPlacement placement) {
  return [=](TVRuler& r) { r.SetDivisionPlacement(placement); };
}

// A 1920-pixel ruler's pass is held below its floor, a short one's to it.
constexpr double kLong = 0.8;

const std::array<TRulerCase, 16>& Cases() {
  static const std::array<TRulerCase, 16> cases{{
      {"HDefault", false, {}, {}, false, 0},
      {"VDefault", true, {}, {}, false, 0},
      {"HBottom", false, HPlaced(vkrulers::dpBottom), {}, false, 0},
      {"HMiddle", false, HPlaced(vkrulers::dpHMiddle), {}, false, 0},
      {"VRight", true, {}, VPlaced(vkrulers::dpRight), false, 0},
      {"VMiddle", true, {}, VPlaced(vkrulers::dpVMiddle), false, 0},
      {"Custom1920", false, Custom1920(0, 1000, 0), {}, false, 0, kLong},
      {"VCustom1920",
       true,
       {},
       [](TVRuler& r) {
         r.SetHeight(1920);
         r.SetYMax(1000);
       },
       false,
       0,
       kLong},
      {"Inches1920", false, Length1920(vkrulers::luActualInches), {}, false, 0, kLong},
      {"Millimetres1920", false, Length1920(vkrulers::luActualMM), {}, false, 0, kLong},
      {"Print600", false, {}, {}, true, 0},
      {"XMin0", false, Custom1920(0, 100, 1), {}, false, 0, kLong},
      {"XMin1e12", false, Custom1920(1e12, 1e12 + 100, 1), {}, false, 0, kLong},
      // The widest ruler a control can be with the smallest positive step: the
      // step is widened until the range holds no more ticks than the cap.
      {"TickCapWorst",
       false,
       [](THRuler& r) {
         r.SetWidth(std::numeric_limits<std::int32_t>::max());
         r.SetXDiv(std::numeric_limits<double>::denorm_min());
       },
       {},
       false,
       1920},
      // The most ticks a custom scale draws: 0 to 255 in steps of 1, every tick
      // and every second label on a 1920-pixel ruler.
      {"CustomAtCap",
       false,
       Custom1920(0, vkrulers::kMaxCustomTicksPerPass - 1, 1),
       {},
       false,
       0,
       kLong},
      // The most ticks an inch or millimetre scale draws: millimetres on the
      // widest ruler, seen through a 1920-pixel window.
      {"LengthAtCap",
       false,
       [](THRuler& r) {
         r.SetWidth(std::numeric_limits<std::int32_t>::max());
         r.SetLengthUnits(vkrulers::luActualMM);
       },
       {},
       false,
       1920},
  }};
  return cases;
}

// The other placements and units at 1920 pixels, held to their floor.
const std::array<TRulerCase, 8>& PlacementCaseList() {
  const auto hLong = [](vkrulers::THRDivisionPlacement placement, vkrulers::TLengthUnits units) {
    return [=](THRuler& r) {
      r.SetWidth(1920);
      r.SetDivisionPlacement(placement);
      r.SetLengthUnits(units);
    };
  };
  const auto vLong = [](vkrulers::TVRDivisionPlacement placement, vkrulers::TLengthUnits units) {
    return [=](TVRuler& r) {
      r.SetHeight(1920);
      r.SetYMax(1000);
      r.SetDivisionPlacement(placement);
      r.SetLengthUnits(units);
    };
  };
  static const std::array<TRulerCase, 8> cases{{
      {"HBottom1920", false, hLong(vkrulers::dpBottom, vkrulers::luCustom), {}, false, 0, kLong},
      {"HMiddle1920", false, hLong(vkrulers::dpHMiddle, vkrulers::luCustom), {}, false, 0, kLong},
      {"VRight1920", true, {}, vLong(vkrulers::dpRight, vkrulers::luCustom), false, 0, kLong},
      {"VMiddle1920", true, {}, vLong(vkrulers::dpVMiddle, vkrulers::luCustom), false, 0, kLong},
      {"VInches1920", true, {}, vLong(vkrulers::dpLeft, vkrulers::luActualInches), false, 0, kLong},
      {"VMillimetres1920",
       true,
       {},
       vLong(vkrulers::dpLeft, vkrulers::luActualMM),
       false,
       0,
       kLong},
      {"HBottomMM1920",
       false,
       hLong(vkrulers::dpBottom, vkrulers::luActualMM),
       {},
       false,
       0,
       kLong},
      {"VPrint600", true, {}, {}, true, 0},
  }};
  return cases;
}

}  // namespace

std::span<const TRulerCase> RulerCases() {
  return Cases();
}

std::span<const TRulerCase> PlacementCases() {
  return PlacementCaseList();
}

const TRulerCase& RulerCase(std::string_view name) {
  for (const TRulerCase& c : Cases())
    if (c.Name == name) return c;
  throw std::out_of_range("no ruler case " + std::string(name));
}

TRulerRig::TRulerRig(const TRulerCase& rulerCase) : FCase(rulerCase) {
  FForm.SetWidth(1920);
  FForm.SetHeight(1080);
  if (FCase.Vertical) {
    FVRuler = new TVRuler(&FForm);
    FRuler = FVRuler;
    if (FCase.ConfigureV) FCase.ConfigureV(*FVRuler);
  } else {
    FHRuler = new THRuler(&FForm);
    FRuler = FHRuler;
    if (FCase.ConfigureH) FCase.ConfigureH(*FHRuler);
  }
}

std::int32_t TRulerRig::ViewWidth() const {
  return FCase.ViewWidth > 0 ? FCase.ViewWidth : FRuler->Width();
}

std::int32_t TRulerRig::ViewHeight() const {
  return FRuler->Height();
}

void TRulerRig::Pass() {
  if (!FCase.Printing) {
    FRuler->Paint();
  } else if (FHRuler) {
    FHRuler->Print(kPrintOffsetInches, kPrintOffsetInches, false, false);
  } else {
    FVRuler->Print(kPrintOffsetInches, kPrintOffsetInches, false, false);
  }
}

TPrinterScope::TPrinterScope(std::unique_ptr<vcl::TPrintBackend> backend)
    : FPrevious(vcl::SetPrinter(std::make_unique<vcl::TPrinter>(std::move(backend)))) {}

TPrinterScope::~TPrinterScope() {
  vcl::SetPrinter(std::move(FPrevious));
}

}  // namespace vkbench
