// Every degenerate value of the table in vkrulers/Limits.h, in both classes,
// every LengthUnits, placement and direction, painted on screens and printed
// on printers at the ends of what a driver can report: each pass stays within
// the documented bounds, ends quickly, and fails only with the errors the
// table names.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CountingDevice.h"
#include "vcl/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/Printer.h"
#include "vcl/PropertyText.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"
#include "vkrulers/Limits.h"
#include "vkrulers/VkRulers.h"

namespace {

using vkfuzz::TDeviceCounts;
using vkrulers::THRuler;
using vkrulers::TVRuler;

// What the vertical ruler's pass ends with, where it differs from the
// horizontal ruler's, which always draws: its value mapping is unguarded.
enum class TVertical : std::uint8_t {
  Draws,
  // The first tick's position does not fit 64 bits: EInvalidOp in every scale.
  RaisesAtTheFirstTick,
  // The value after the last tick overflows to infinity: EInvalidOp in custom
  // units, once every tick is drawn.
  RaisesAfterTheLastTick,
};

constexpr std::int64_t kAny = -1;
constexpr std::int64_t kCap = vkrulers::kMaxTicksPerPass;
constexpr std::int64_t kCustomCap = vkrulers::kMaxCustomTicksPerPass;

// Ticks drawn on the plain screen (ticks at the top or left, the default
// direction) in each scale; kAny where the row says nothing about them.
struct TTicks {
  std::int64_t Inches = kAny, Millimetres = kAny, Custom = kAny;
};

// One row of the table in Limits.h: property words as a trace script writes
// them, Min, Max, Div and Direction standing for the axis's own names.
struct TDegenerate {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Settings;
  TTicks Ticks{};
  std::optional<TTicks> VerticalTicks{};  // where the vertical ruler differs
  TVertical Vertical = TVertical::Draws;
  // A coordinate or a text extent beyond 64 bits on the printer of the largest
  // scale may end either ruler's pass with EInvalidOp or EIntOverflow.
  bool MayOverflowOnTheLargestScale = false;
  // The custom scale's labels are as long as a label can be.
  bool LongestLabels = false;
};

const std::string kMaxReal = "1.7976931348623157e308";
const std::string kMinReal = "4.9406564584124654e-324";

const std::vector<TDegenerate>& Degenerates() {
  static const std::vector<TDegenerate> rows{
      {"the defaults", {}, {17, 11, 11}},
      {"infinite Min", {{"Min", "-inf"}}, {.Custom = 0}},
      {"infinite Max", {{"Max", "inf"}}, {.Custom = 0}},
      {"infinite ends", {{"Min", "inf"}, {"Max", "-inf"}}, {.Custom = 0}},
      {"span overflowing", {{"Min", "-" + kMaxReal}, {"Max", kMaxReal}}, {.Custom = 0}},
      {"Max below Min", {{"Min", "10"}, {"Max", "5"}}, {.Custom = 11}, TTicks{.Custom = 0}},
      {"Max below Min with a step",
       {{"Min", "10"}, {"Max", "5"}, {"Div", "1"}},
       {.Custom = 2},
       TTicks{.Custom = 0}},
      {"Max equal to Min", {{"Min", "7"}, {"Max", "7"}}, {.Custom = 11}, TTicks{.Custom = 0}},
      {"Min + 1 = Min", {{"Max", "1e300"}, {"Min", "1e300"}}, {.Custom = 0}},
      {"negative zero", {{"Min", "-0"}, {"Div", "-0"}}, {.Custom = 11}},
      {"NaN everywhere", {{"Min", "nan"}, {"Max", "nan"}, {"Div", "nan"}}, {.Custom = 11}},
      {"negative step", {{"Div", "-1e300"}}, {.Custom = 11}},
      {"step -inf", {{"Div", "-inf"}}, {.Custom = 11}},
      {"span of the smallest double", {{"Max", kMinReal}}, {.Custom = 0}},
      {"span whose power of ten overflows", {{"Min", "-1e-320"}, {"Max", "1e-320"}}, {.Custom = 0}},
      // Steps far below the span are widened: 0 to 100 every 0.5, or every
      // 2^-1074 × 10^323 (about 0.494).
      {"tiny step", {{"Div", "1e-300"}}, {.Custom = 201}},
      {"smallest step", {{"Div", kMinReal}}, {.Custom = 203}},
      {"step below the values' precision",
       {{"Max", "1e17"}, {"Min", "99999999999999936"}, {"Div", "1"}},
       {.Custom = kCustomCap}},
      {"step above the span",
       {{"Min", "0.5"}, {"Div", "1e300"}},
       {.Custom = 0},
       TTicks{0, 0, 0},
       TVertical::RaisesAtTheFirstTick},
      {"infinite step",
       {{"Min", "0.5"}, {"Div", "inf"}},
       {.Custom = 0},
       TTicks{0, 0, 0},
       TVertical::RaisesAtTheFirstTick},
      {"largest step", {{"Min", "-" + kMaxReal}, {"Max", "0"}, {"Div", kMaxReal}}, {.Custom = 2}},
      {"largest values",
       {{"Max", kMaxReal}, {"Min", "1.7e308"}, {"Div", "1e305"}},
       {.Custom = 98},
       {},
       TVertical::RaisesAfterTheLastTick},
      {"Min far above zero in steps",
       {{"Max", "1e15"}, {"Min", "999999999999900"}, {"Div", "0.5"}},
       {.Custom = 201}},
      {"Min far below zero in steps",
       {{"Min", "-1e15"}, {"Max", "-999999999999900"}, {"Div", "0.5"}},
       {.Custom = 201}},
      {"most decimals",
       {{"Width", "2147483647"},
        {"Min", "-" + kMaxReal},
        {"Max", "-1.7e308"},
        {"Div", "1e306"},
        {"Decimals", "255"}},
       {.Custom = 10},
       {},
       TVertical::Draws,
       false,
       true},
      {"most decimals, tiny step", {{"Decimals", "255"}, {"Div", "1e-300"}}, {.Custom = 201}},
      {"automatic label format", {{"AutoLabelFormat", "true"}, {"Max", "1e-5"}}},
      {"no inch divisions", {{"InchDivisions", "0"}}, {.Inches = 0}},
      {"negative inch divisions", {{"InchDivisions", "-1"}}, {.Inches = 0}},
      {"least inch divisions", {{"InchDivisions", "-2147483648"}}, {.Inches = 0}},
      {"most inch divisions", {{"InchDivisions", "2147483647"}}, {.Inches = kCap}},
      {"one inch division", {{"InchDivisions", "1"}}, {.Inches = 3}},
      {"no size", {{"Width", "0"}, {"Height", "0"}}, {0, 0, kAny}},
      {"one pixel", {{"Width", "1"}, {"Height", "1"}}, {1, 1, kAny}},
      {"negative size", {{"Width", "-2147483648"}, {"Height", "-2147483648"}}, {0, 0, 11}},
      {"largest size", {{"Width", "2147483647"}, {"Height", "2147483647"}}, {kCap, kCap, 11}},
      {"largest size, tiny step",
       {{"Width", "2147483647"}, {"Height", "2147483647"}, {"Div", "1e-9"}},
       {kCap, kCap, 201}},
      {"largest size, one inch division",
       {{"Width", "2147483647"}, {"Height", "2147483647"}, {"InchDivisions", "1"}},
       {.Inches = kCap}},
      {"no bevel", {{"BevelWidth", "0"}, {"BevelInner", "bvRaised"}}},
      {"least bevel", {{"BevelWidth", "-2147483648"}, {"BevelInner", "bvLowered"}}},
      {"widest bevel, doubled",
       {{"BevelWidth", "2147483647"}, {"BevelInner", "bvRaised"}, {"BevelOuter", "bvRaised"}}},
      {"widest bevel, two rings",
       {{"BevelWidth", "2147483647"}, {"BevelInner", "bvLowered"}, {"BevelOuter", "bvRaised"}}},
      {"largest font",
       {{"Font.Size", "2147483647"}, {"Decimals", "255"}},
       {},
       {},
       TVertical::Draws,
       true},
      {"least font", {{"Font.Size", "-2147483648"}}, {}, {}, TVertical::Draws, true},
  };
  return rows;
}

// Where a pass draws: a screen, or a printer reporting these capabilities.
struct TTarget {
  const char* Name;
  bool Printing;
  int ScreenWidth;
  int ScreenPixelsPerInch;
  vcl::TPrinterCaps Caps{};
  bool HugeScale = false;
  double Offset = 0;  // both print offsets, inches
  // The error every pass on this target ends with, whatever the ruler holds,
  // and the job events it leaves (a job opened and abandoned, or none).
  const char* Raises = nullptr;
  std::int64_t JobEventsOnError = 0;
};

const std::vector<TTarget>& Targets() {
  static const std::vector<TTarget> targets{
      {"screen", false, 1920, 96},
      {"screen of 1 pixel per inch", false, 1920, 1},
      {"screen of no resolution", false, 1920, 0},
      {"screen of a negative resolution", false, 1920, -96},
      {"screen of the largest resolution", false, 1920, INT_MAX},
      {"A4 at 600 dpi", true, 1920, 96},
      {"largest scale and resolution", true, 1, 96,
       vcl::TPrinterCaps{INT_MAX, INT_MAX, 1, 1, INT_MAX, INT_MAX}, true},
      {"smallest scale and resolution", true, INT_MAX, 96,
       vcl::TPrinterCaps{1, 1, INT_MAX, INT_MAX, 1, 1}},
      {"no resolution", true, 1920, 96, vcl::TPrinterCaps{0, 0, 210, 297, 0, 0}},
      {"negative resolution", true, 1920, 96,
       vcl::TPrinterCaps{-4960, -7016, 210, 297, -600, -600}},
      {"no printable size", true, 1920, 96, vcl::TPrinterCaps{4960, 7016, 0, 0, 600, 600}, false, 0,
       "EPrinter"},
      {"an offset beyond the printer's coordinates",
       true,
       1920,
       96,
       {},
       false,
       1e10,
       "EIntOverflow"},
      {"a screen of no width while printing", true, 0, 96, {}, false, 0, "Exception", 2},
  };
  return targets;
}

class BoundedWork : public ::testing::TestWithParam<std::size_t> {
 protected:
  BoundedWork() {
    FSavedHandler = vcl::SetShowMessageHandler([this](std::string_view) { ++FMessages; });
    FForm.SetSurface(std::make_shared<vkfuzz::TCountingSurface>(FCounts));
  }
  ~BoundedWork() override { vcl::SetShowMessageHandler(std::move(FSavedHandler)); }

  // The target's screen and printer, on the form's paint context.
  void Use(const TTarget& target) {
    FPrinter = std::make_unique<vcl::TPrinter>(
        std::make_unique<vkfuzz::TCountingPrinter>(FCounts, target.Caps));
    FForm.SetPaintContext(vcl::TPaintContext(
        vcl::TScreen(target.ScreenWidth, 1080, target.ScreenPixelsPerInch), FPrinter.get()));
  }

  template <class R>
  static void Apply(R& ruler, const std::string& name, const std::string& value) {
    const bool h = std::is_same_v<R, THRuler>;
    std::string full = name;
    if (name == "Min" || name == "Max" || name == "Div") full = (h ? "X" : "Y") + name;
    if (name == "Direction") full = h ? "LeftToRight" : "BottomToTop";
    const vcl::TPropTarget target = vcl::ResolveProperty(ruler, full);
    ASSERT_TRUE(target.Prop) << full;
    vcl::SetPropValue(*target.Object, *target.Prop,
                      vcl::PropValueFromText(*target.Prop, value, full));
  }

  struct TPassResult {
    std::string Outcome;  // "drawn" or the error's type
    TDeviceCounts Counts;
  };

  // Sets a ruler up as `row` says and runs one pass on `target`, holding it to
  // the bounds of a pass whatever it ends with.
  template <class R>
  TPassResult Pass(const TDegenerate& row, const TTarget& target, vkrulers::TLengthUnits units,
                   int placement, bool direction) {
    Use(target);
    const std::unique_ptr<R> ruler = std::make_unique<R>(&FForm);
    ruler->SetVisible(false);
    for (const auto& [name, value] : row.Settings) Apply(*ruler, name, value);
    ruler->SetLengthUnits(units);
    ruler->SetDivisionPlacement(static_cast<decltype(ruler->DivisionPlacement())>(placement));
    Apply(*ruler, "Direction", direction ? "true" : "false");
    FCounts = {};
    TPassResult result{"drawn", {}};
    const auto start = std::chrono::steady_clock::now();
    try {
      if (target.Printing)
        ruler->Print(target.Offset, target.Offset, true, true);
      else
        ruler->Paint();
    } catch (const vcl::EInvalidOp&) {
      result.Outcome = "EInvalidOp";
    } catch (const vcl::EIntOverflow&) {
      result.Outcome = "EIntOverflow";
    } catch (const vcl::EPrinter&) {
      result.Outcome = "EPrinter";
    } catch (const vcl::Exception&) {
      result.Outcome = "Exception";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    result.Counts = FCounts;
    EXPECT_LE(FCounts.Calls(), vkrulers::kMaxDeviceCallsPerPass);
    EXPECT_LE(FCounts.Drawings, vkrulers::kMaxDrawingsPerPass);
    EXPECT_LE(FCounts.LongestText, vkrulers::kMaxLabelLength);
    EXPECT_LE(FCounts.JobEvents, target.Printing ? vkrulers::kMaxJobEventsPerPrint : 0);
    EXPECT_EQ(ruler->DrawCanvas(), &ruler->Canvas());
    EXPECT_FALSE(FPrinter->Printing());
    return result;
  }

  TDeviceCounts FCounts;
  vcl::TForm FForm;
  int FMessages = 0;

 private:
  std::unique_ptr<vcl::TPrinter> FPrinter;
  vcl::TShowMessageHandler FSavedHandler;
};

// The outcome `row` allows a ruler on `target`, in `units`.
bool Allowed(const TDegenerate& row, bool vertical, const TTarget& target,
             vkrulers::TLengthUnits units, const std::string& outcome) {
  if (target.Raises) return outcome == target.Raises;
  if (row.MayOverflowOnTheLargestScale && target.HugeScale &&
      (outcome == "EInvalidOp" || outcome == "EIntOverflow"))
    return true;
  if (!vertical || row.Vertical == TVertical::Draws) return outcome == "drawn";
  if (row.Vertical == TVertical::RaisesAtTheFirstTick) return outcome == "EInvalidOp";
  return outcome == (units == vkrulers::luCustom ? "EInvalidOp" : "drawn");
}

void ExpectTicks(const TTicks& ticks, vkrulers::TLengthUnits units, std::int64_t lines) {
  const std::int64_t expected = units == vkrulers::luActualInches ? ticks.Inches
                                : units == vkrulers::luActualMM   ? ticks.Millimetres
                                                                  : ticks.Custom;
  if (expected != kAny) {
    EXPECT_EQ(lines, expected);
  }
}

TEST_P(BoundedWork, EveryDegenerateValueInEveryScale) {
  const TTarget& target = Targets()[GetParam()];
  for (const TDegenerate& row : Degenerates()) {
    for (int units = 0; units < 3; ++units) {
      const auto u = static_cast<vkrulers::TLengthUnits>(units);
      for (int placement = 0; placement < 3; ++placement) {
        for (bool direction : {true, false}) {
          SCOPED_TRACE(std::string(row.Name) + ", " +
                       std::string(*vkrulers::TLengthUnitsInfo.NameOf(units)) + ", placement " +
                       std::to_string(placement) + (direction ? "" : ", reversed"));
          const TPassResult h = Pass<THRuler>(row, target, u, placement, direction);
          const TPassResult v = Pass<TVRuler>(row, target, u, placement, direction);
          EXPECT_TRUE(Allowed(row, false, target, u, h.Outcome)) << "THRuler: " << h.Outcome;
          EXPECT_TRUE(Allowed(row, true, target, u, v.Outcome)) << "TVRuler: " << v.Outcome;
          if (target.Raises) {
            // Refused before anything is drawn.
            for (const TPassResult* r : {&h, &v}) {
              EXPECT_EQ(r->Counts.Calls(), 0);
              EXPECT_EQ(r->Counts.JobEvents, target.JobEventsOnError);
            }
          }
          if (GetParam() != 0 || placement != 0 || !direction) continue;
          ExpectTicks(row.Ticks, u, h.Counts.Lines);
          ExpectTicks(row.VerticalTicks.value_or(row.Ticks), u, v.Counts.Lines);
          if (row.LongestLabels && u == vkrulers::luCustom) {
            EXPECT_EQ(h.Counts.LongestText, vkrulers::kMaxLabelLength);
            EXPECT_EQ(v.Counts.LongestText, vkrulers::kMaxLabelLength);
          }
        }
      }
    }
  }
  // The division step asks RaiseToPower only for defined powers.
  EXPECT_EQ(FMessages, 0);
}

// One test per target; the plain screen, the first, also checks the ticks of each row.
INSTANTIATE_TEST_SUITE_P(Targets, BoundedWork, ::testing::Range<std::size_t>(0, Targets().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           for (char c : std::string(Targets()[info.param].Name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
