// Faults the bounded-work sweep found at the ends of the double range, each
// kept as the range that showed it: a pass that never ended, ticks stuck at
// one place (or a vertical ruler raising) once values passed about 1e306, and
// a first tick at minus infinity.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "vcl/WinControl.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/VkRulers.h"

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

struct TFinding {
  const char* Name;
  double Min, Max, Div;
  // Where the ticks of a 200-pixel horizontal ruler stand, left to right; the
  // vertical ruler's stand at 200 minus these, bottom to top.
  std::vector<std::int64_t> Positions;
};

// The tick positions a ruler draws along its axis.
template <class R>
std::vector<std::int64_t> TickPositions(const TFinding& f) {
  vcl::recording::TRecordLog log;
  vcl::TForm form;
  form.SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&log));
  auto* ruler = new R(&form);
  ruler->SetVisible(false);
  if constexpr (std::is_same_v<R, vkrulers::THRuler>) {
    ruler->SetXMax(f.Max);
    ruler->SetXMin(f.Min);
    ruler->SetXDiv(f.Div);
  } else {
    ruler->SetYMax(f.Max);
    ruler->SetYMin(f.Min);
    ruler->SetYDiv(f.Div);
  }
  log.Clear();
  ruler->Paint();
  std::vector<std::int64_t> positions;
  for (const auto& record : log.Records) {
    if (const auto* line = std::get_if<vcl::recording::TLineRecord>(&record))
      positions.push_back(std::is_same_v<R, vkrulers::THRuler> ? line->From.X : line->From.Y);
  }
  return positions;
}

TEST(SweepFindings, RangesAtTheEndsOfTheDoublesDrawTheirTicksWhereTheyBelong) {
  const std::vector<std::int64_t> tenths{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200};
  for (const TFinding& f : {
           TFinding{"a span whose tenth underflows to 0", 0, 5e-324, 0, {}},
           TFinding{"values beyond 1e306", 0, 1e307, 0, tenths},
           TFinding{"a step as large as the largest double", -kMax, 0, kMax, {0, 200}},
       }) {
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(TickPositions<vkrulers::THRuler>(f), f.Positions);
    std::vector<std::int64_t> vertical;
    for (std::int64_t p : f.Positions) vertical.push_back(200 - p);
    EXPECT_EQ(TickPositions<vkrulers::TVRuler>(f), vertical);
  }
}

}  // namespace
