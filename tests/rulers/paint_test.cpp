// Whole paint passes of both rulers on the screen, record for record.
#include <functional>
#include <string>
#include <vector>

#include "RulerTestSupport.h"

namespace rulertest {
namespace {

using vkrulers::THRuler;
using vkrulers::TVRuler;

using PaintTest = RulerTest;

// One configuration of a ruler and every record its next paint draws.
template <class R>
struct PassCase {
  // Reported through SCOPED_TRACE, so a failure inside the shared loop still names the
  // configuration that caused it.
  const char* Name;
  // Runs while the ruler is hidden, on a ruler made for this case alone, so it only has to set
  // what differs from the defaults.
  std::function<void(R&)> Setup;
  // Builds the whole pass in drawing order. It is a function, so the list is built only when its
  // own case is compared.
  std::function<std::vector<TRecord>()> Expected;
};

// Runs every case on a ruler of its own, so no setting leaks from one case to the next. The
// callables may capture the calling test's locals by reference, because they are all used before
// this function returns.
template <class R>
void ExpectPasses(RulerTest& t, const std::vector<PassCase<R>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& r = t.Make<R>();
    // Hiding the ruler keeps half-finished configurations off the screen while Setup calls its
    // setters one after another.
    r.SetVisible(false);
    c.Setup(r);
    r.SetVisible(true);
    // Both the log and the counter are reset after the ruler is shown again, so whatever the setup
    // or the showing recorded cannot count towards the pass under test.
    t.Log.Clear();
    t.Paints = 0;
    r.Paint();
    // One call of Paint must count as exactly one pass; a pass that triggered another would show
    // here even if the records happened to match.
    EXPECT_EQ(t.Paints, 1);
    // Compares whole vectors, so a missing, extra or reordered record fails as surely as a wrong
    // coordinate.
    EXPECT_EQ(t.Log.Records, c.Expected());
  }
}

// Tick lengths of the custom scale: every tenth, even and odd tick.
std::int64_t Tenth(int i, std::int64_t tenth, std::int64_t even, std::int64_t odd) {
  // The test for ten must come first, since multiples of ten are also even. Ticks 0 and 10 get
  // `tenth`, tick 4 gets `even` and tick 3 gets `odd`.
  return i % 10 == 0 ? tenth : i % 2 == 0 ? even : odd;
}

// The records of a pass: the background, then each tick i from 0 to `last`
// drawn by `tick` with its label from `label`, then the bevel.
std::vector<TRecord> Pass(TRecord rect, TRecord frame, int last,
                          const std::function<std::optional<TRecord>(int)>& tick,
                          const std::function<std::optional<TRecord>(int)>& label) {
  std::vector<TRecord> out{rect};
  // `last` is included: 10 stands for eleven positions, 0 to 10.
  for (int i = 0; i <= last; ++i) {
    // A tick comes before its own label and after the label of the tick before it. An empty
    // optional adds no record, so a suppressed tick or label leaves the order of the rest
    // unchanged.
    if (auto line = tick(i)) out.push_back(*line);
    if (auto text = label(i)) out.push_back(*text);
  }
  out.push_back(frame);
  return out;
}

// The default horizontal scale, 0 to 100 on 200 pixels: ticks at 20 i.
std::vector<TRecord> HorizontalPass(const std::function<std::optional<TRecord>(int)>& tick,
                                    const std::function<std::optional<TRecord>(int)>& label,
                                    TRecord rect = Rect(0, 0, 200, 33)) {
  // The bevel is the same in every horizontal case; only the background can be replaced, which the
  // case without border needs for its different rect colour.
  return Pass(rect, Frame(0, 0, 200, 33), 10, tick, label);
}

std::optional<TRecord> HLabelRightOfTick(int i, bool leftToRight) {
  // Labels stand at the even ticks, 3 pixels right of them, if they end before x 200.
  if (i % 2 != 0) return std::nullopt;
  // Left to right, "80" stands at 163 and "100" would stand at 203. Right to left the positions
  // are mirrored but the label still goes to the right of its tick, so "0" would stand at 203 and
  // "100" at 3.
  const std::int64_t x = (leftToRight ? 20 * i : 200 - 20 * i) + 3;
  const std::string text = std::to_string(10 * i);
  // Counts 4 pixels a character, and a label ending exactly at 200 is dropped too. "80" at 163
  // ends at 171 and stays; at 203 a label is already outside. So left to right loses "100" and
  // right to left loses "0".
  if (x + 4 * static_cast<std::int64_t>(text.size()) >= 200) return std::nullopt;
  return Text(x, 11, text);
}

// Takes the default scale as the base and varies one property per case. Each expected pass
// replaces only the tick or label function that the property affects, so what is reused states
// what must stay unchanged.
TEST_F(PaintTest, HorizontalCustomScaleInEachPlacementAndDirection) {
  const auto top = [](int i) -> std::optional<TRecord> {
    // The second y is the tick's end, not a length added to the start: with the border, tick 0
    // runs from y 1 to y 18.
    return Line(20 * i, 1, 20 * i, Tenth(i, 18, 12, 6));
  };
  const auto labels = [](int i) { return HLabelRightOfTick(i, true); };
  ExpectPasses<THRuler>(
      *this, {
                 {"defaults", [](THRuler&) {}, [&] { return HorizontalPass(top, labels); }},
                 {"without border", [](THRuler& r) { r.SetBorderBoolean(false); },
                  [&] {
                    return HorizontalPass(
                        [](int i) -> std::optional<TRecord> {
                          // Without the border the ticks start at y 0 but end where they did
                          // before, so each is one pixel longer. The labels do not move, and the
                          // bevel is still expected.
                          return Line(20 * i, 0, 20 * i, Tenth(i, 18, 12, 6));
                        },
                        labels, Rect(0, 0, 200, 33, kSilver));
                  }},
                 {"bottom", [](THRuler& r) { r.SetDivisionPlacement(vkrulers::dpBottom); },
                  [&] {
                    return HorizontalPass(
                        [](int i) -> std::optional<TRecord> {
                          // The ticks hang from the full height of 33 and grow upwards: the ends
                          // are 15 for tenths, 21 for even and 27 for odd ticks. The labels keep
                          // their place.
                          return Line(20 * i, 33, 20 * i, 33 - Tenth(i, 18, 12, 6));
                        },
                        labels);
                  }},
                 {"middle", [](THRuler& r) { r.SetDivisionPlacement(vkrulers::dpHMiddle); },
                  [&] {
                    return HorizontalPass(
                        [](int i) -> std::optional<TRecord> {
                          if (i % 2 == 0) return std::nullopt;  // the clear pen draws nothing
                          return Line(20 * i, 13, 20 * i, 20);
                        },
                        [](int i) -> std::optional<TRecord> {
                          // Centred on the tick; "0" would cross the left end, "100" the right.
                          if (i % 2 != 0 || i == 0 || i == 10) return std::nullopt;
                          // Only 20, 40, 60 and 80 are left here, all two characters or 8 pixels
                          // wide, so a fixed 4 is half the width. "20" stands at 36.
                          return Text(20 * i - 4, 11, std::to_string(10 * i));
                        });
                  }},
                 {"right to left", [](THRuler& r) { r.SetLefttoRight(false); },
                  [&] {
                    return HorizontalPass(
                        [](int i) -> std::optional<TRecord> {
                          // Only x is mirrored. The ticks are still drawn from value 0 upwards, so
                          // the first record stands at x 200 and the last at x 0.
                          return Line(200 - 20 * i, 1, 200 - 20 * i, Tenth(i, 18, 12, 6));
                        },
                        [](int i) { return HLabelRightOfTick(i, false); });
                  }},
             });
}

// The default vertical scale, 0 to 100 on 200 pixels.
std::vector<TRecord> VerticalPass(const std::function<std::optional<TRecord>(int)>& tick,
                                  const std::function<std::optional<TRecord>(int)>& label,
                                  TRecord rect = Rect(0, 0, 33, 200)) {
  return Pass(rect, Frame(0, 0, 33, 200), 10, tick, label);
}

std::optional<TRecord> VLabelAboveTick(int i, bool bottomToTop) {
  // Labels of the even ticks after the first, their top 12 pixels above the
  // tick and below y 0, centred on x 16 by their width.
  if (i % 2 != 0 || i == 0) return std::nullopt;
  // Bottom to top, "20" has its tick at 160 and its top at 148, while "100" would have its top at
  // -12 and is dropped below. Top to bottom, "20" stands at 28 and "100" at 188.
  const std::int64_t y = (bottomToTop ? 200 - 20 * i : 20 * i) - 12;
  if (y <= 0) return std::nullopt;
  const std::string text = std::to_string(10 * i);
  // Half of 4 pixels a character is 2, so "20" starts at x 12 and "100" at x 10.
  return Text(16 - 2 * static_cast<std::int64_t>(text.size()), y, text);
}

// Mirrors the horizontal test with x and y exchanged, on a ruler 33 wide and 200 high whose
// default direction is bottom to top.
TEST_F(PaintTest, VerticalCustomScaleInEachPlacementAndDirection) {
  // Value 0 lies at the bottom, y 200, and value 100 at the top, y 0. Every case but the last uses
  // this mapping.
  const auto y = [](int i) { return 200 - 20 * i; };
  const auto labels = [](int i) { return VLabelAboveTick(i, true); };
  ExpectPasses<TVRuler>(
      *this, {
                 {"defaults", [](TVRuler&) {},
                  [&] {
                    return VerticalPass(
                        [&](int i) -> std::optional<TRecord> {
                          // The first x is the border's one pixel and the third argument is the
                          // end of the tick, so tick 0 runs from x 1 to x 24.
                          return Line(1, y(i), Tenth(i, 24, 18, 12), y(i));
                        },
                        labels);
                  }},
                 {"without border", [](TVRuler& r) { r.SetBorderBoolean(false); },
                  [&] {
                    return VerticalPass(
                        [&](int i) -> std::optional<TRecord> {
                          return Line(0, y(i), Tenth(i, 24, 18, 12), y(i));
                        },
                        labels, Rect(0, 0, 33, 200, kSilver));
                  }},
                 {"right", [](TVRuler& r) { r.SetDivisionPlacement(vkrulers::dpRight); },
                  [&] {
                    return VerticalPass(
                        [&](int i) -> std::optional<TRecord> {
                          // Measured back from the full width: the ends are 9, 15 and 21 for
                          // tenths, even and odd ticks.
                          return Line(33, y(i), 33 - Tenth(i, 24, 18, 12), y(i));
                        },
                        labels);
                  }},
                 {"middle", [](TVRuler& r) { r.SetDivisionPlacement(vkrulers::dpVMiddle); },
                  [&] {
                    return VerticalPass(
                        [&](int i) -> std::optional<TRecord> {
                          if (i % 2 == 0) return std::nullopt;
                          return Line(10, y(i), 22, y(i));
                        },
                        [&](int i) -> std::optional<TRecord> {
                          // Centred on the tick by the text height 10; "100" would cross y 0.
                          if (i % 2 != 0 || i == 0 || i == 10) return std::nullopt;
                          // The fixed x of 12 centres two characters on x 16. "20" with its tick
                          // at 160 has its top at 155. "0" is left out as well: from 195 its 10
                          // pixels would run to 205, past the height of 200.
                          return Text(12, y(i) - 5, std::to_string(10 * i));
                        });
                  }},
                 {"top to bottom", [](TVRuler& r) { r.SetBottomToTop(false); },
                  [&] {
                    return VerticalPass(
                        [&](int i) -> std::optional<TRecord> {
                          // The scale now starts at y 0, so the long tick of value 0 is drawn
                          // first at the top edge.
                          return Line(1, 20 * i, Tenth(i, 24, 18, 12), 20 * i);
                        },
                        [](int i) { return VLabelAboveTick(i, false); });
                  }},
             });
}

TEST_F(PaintTest, CustomScalesWithoutTicks) {
  // The vertical ruler's reversed range with a given step: the frame only.
  auto& v = Make<TVRuler>();
  // The ruler stays hidden throughout; calling Paint directly still records a pass.
  v.SetVisible(false);
  v.SetYMin(10);
  v.SetYMax(5);
  v.SetYDiv(1);
  Log.Clear();
  v.Paint();
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Rect(0, 0, 33, 200), Frame(0, 0, 33, 200)}));
  // Neither the setter nor the pass may swap or correct the reversed range, so the maximum still
  // reads 5 beside a minimum of 10.
  EXPECT_EQ(v.YMax(), 5);
}

// The step is added up in binary floating point, where three times 0.1 gives slightly more than
// 0.3, so the tick at the right end is not drawn.
TEST_F(PaintTest, AnAccumulatedStepStopsAtTheSumThatPassesTheMaximum) {
  auto& h = Make<THRuler>();
  h.SetVisible(false);
  h.SetXMax(0.3);
  // On 200 pixels 0.1 lies at 66.67 and 0.2 at 133.33, which round to 67 and 133. The lengths 18,
  // 6 and 12 follow the tick's index, not its value.
  h.SetXDiv(0.1);
  Log.Clear();
  h.Paint();
  // 0.1 + 0.1 + 0.1 lies above 0.3: ticks for 0, 0.1 and 0.2 only.
  EXPECT_EQ(Only<TLineRecord>(Log.Records),
            Only<TLineRecord>(std::vector<TRecord>{Line(0, 1, 0, 18), Line(67, 1, 67, 6),
                                                   Line(133, 1, 133, 12)}));
  // Only the even ticks 0 and 2 carry labels, each 3 pixels to the right: 0 + 3 and 133 + 3.
  EXPECT_EQ(Only<TTextRecord>(Log.Records),
            Only<TTextRecord>(std::vector<TRecord>{Text(3, 11, "0.00"), Text(136, 11, "0.20")}));
}

// Tick lengths in units of 3 pixels for two inches in eighths: 5 at inches 0 and 2, 4 at inch 1, 3
// at the halves, 2 at the quarters and 1 elsewhere. There are 17 entries, so a pass using them
// must not go beyond tick 16.
constexpr std::int64_t kInchWeights[] = {5, 1, 2, 1, 3, 1, 2, 1, 4, 1, 2, 1, 3, 1, 2, 1, 5};

// At 96 pixels per inch an eighth is 12 pixels, so tick 16 at 192 is the last one within 200.
// Millimetre ticks stand 5 mm apart, 96 / 5.08 = 18.9 rounded to 19 pixels, so tick 10 at 190 is
// the last.
TEST_F(PaintTest, HorizontalInchesAndMillimetres) {
  const auto inches = [](THRuler& r) { r.SetLengthUnits(vkrulers::luActualInches); };
  const auto mm = [](THRuler& r) { r.SetLengthUnits(vkrulers::luActualMM); };
  const TRecord rect = Rect(0, 0, 200, 33);
  const TRecord frame = Frame(0, 0, 200, 33);
  // Labels of the inch and millimetre loops keep the solid brush.
  const auto label = [](std::int64_t x, const char* text) -> std::optional<TRecord> {
    return Text(x, 11, text, kSilver);
  };
  const auto none = [](int) -> std::optional<TRecord> { return std::nullopt; };
  ExpectPasses<THRuler>(
      *this, {
                 {"inches, top, left to right", inches,
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          // The length scales start at y 0 although the border is on, unlike the
                          // custom scale, which starts at 1.
                          return Line(12 * i, 0, 12 * i, 3 * kInchWeights[i]);
                        },
                        // "0" fails the left test (3 - 4 is not above 0); "2" (4 wide) fits at 195.
                        [&](int i) {
                          return i == 8 ? label(99, "1") : i == 16 ? label(195, "2") : none(i);
                        });
                  }},
                 {"inches, right to left",
                  [&](THRuler& r) {
                    inches(r);
                    r.SetLefttoRight(false);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          return Line(200 - 12 * i, 0, 200 - 12 * i, 3 * kInchWeights[i]);
                        },
                        [&](int i) {
                          // The labels stay 3 pixels right of the mirrored ticks: inch 1 at 104
                          // gives 107 and inch 2 at 8 gives 11. "0" would stand at 203, outside
                          // the ruler.
                          return i == 8 ? label(107, "1") : i == 16 ? label(11, "2") : none(i);
                        });
                  }},
                 {"inches, middle",
                  [&](THRuler& r) {
                    inches(r);
                    r.SetDivisionPlacement(vkrulers::dpHMiddle);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          if (i % 8 == 0) return std::nullopt;  // whole inches: the clear pen
                          const std::int64_t l = 3 * kInchWeights[i];
                          // Centred on 33 div 2 = 16 with whole-number halves. A length of 9 runs
                          // from 12 to 21, and a length of 3 from 15 to 18, because 3 / 2 gives 1.
                          return Line(12 * i, 16 - l / 2, 12 * i, 16 - l / 2 + l);
                        },
                        [&](int i) {
                          // Each label replaces the missing inch tick, moved left by half of its 4
                          // pixels: 96 - 2 and 192 - 2.
                          return i == 8 ? label(94, "1") : i == 16 ? label(190, "2") : none(i);
                        });
                  }},
                 {"inches, bottom",
                  [&](THRuler& r) {
                    inches(r);
                    r.SetDivisionPlacement(vkrulers::dpBottom);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          // The inch loop starts at 32, one pixel inside the height, where the
                          // custom scale at the bottom starts at 33. Tick 0 therefore ends at 32 -
                          // 15 = 17.
                          return Line(12 * i, 32, 12 * i, 32 - 3 * kInchWeights[i]);
                        },
                        [&](int i) {
                          return i == 8 ? label(99, "1") : i == 16 ? label(195, "2") : none(i);
                        });
                  }},
                 {"millimetres, left to right", mm,
                  [&] {
                    return Pass(
                        rect, frame, 10,
                        [](int i) -> std::optional<TRecord> {
                          return Line(19 * i, 0, 19 * i, i % 2 == 0 ? 16 : 8);
                        },
                        [&](int i) -> std::optional<TRecord> {
                          if (i == 0 || i % 2 != 0) return std::nullopt;
                          // Two ticks of 5 mm make a centimetre, so tick 2 at 38 is labelled "1"
                          // at 41. The last label, "5", starts at 193 and ends at 197, just inside
                          // the width.
                          return label(19 * i + 3, std::to_string(i / 2).c_str());
                        });
                  }},
                 {"millimetres, right to left",
                  [&](THRuler& r) {
                    mm(r);
                    r.SetLefttoRight(false);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 10,
                        [](int i) -> std::optional<TRecord> {
                          return Line(200 - 19 * i, 0, 200 - 19 * i, i % 2 == 0 ? 16 : 8);
                        },
                        [&](int i) -> std::optional<TRecord> {
                          if (i == 0 || i % 2 != 0) return std::nullopt;
                          // Tick 10 stands at x 10 and its "5" at 13. Tick 0 has no label, since
                          // 203 would be beyond the right edge.
                          return label(200 - 19 * i + 3, std::to_string(i / 2).c_str());
                        });
                  }},
                 {"millimetres, middle",
                  [&](THRuler& r) {
                    mm(r);
                    r.SetDivisionPlacement(vkrulers::dpHMiddle);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 10,
                        [](int i) -> std::optional<TRecord> {
                          if (i % 2 == 0) return std::nullopt;
                          // Odd ticks are 8 long and centred on 16, which gives 12 to 20.
                          return Line(19 * i, 12, 19 * i, 20);
                        },
                        [&](int i) -> std::optional<TRecord> {
                          if (i == 0 || i % 2 != 0) return std::nullopt;
                          // One-digit labels 4 pixels wide, centred on the centimetre position:
                          // "1" at 38 - 2 = 36.
                          return label(19 * i - 2, std::to_string(i / 2).c_str());
                        });
                  }},
                 {"192 wide, right to left",
                  [&](THRuler& r) {
                    inches(r);
                    // A width that is an exact multiple of the 12 pixel spacing: tick 16 would
                    // fall on x 0, and the expected pass ends at tick 15. That also leaves out
                    // "2", while "1" stands at 192 - 96 + 3 = 99.
                    r.SetWidth(192);
                    r.SetLefttoRight(false);
                  },
                  [&] {
                    return Pass(
                        Rect(0, 0, 192, 33), Frame(0, 0, 192, 33), 15,
                        [](int i) -> std::optional<TRecord> {
                          return Line(192 - 12 * i, 0, 192 - 12 * i, 3 * kInchWeights[i]);
                        },
                        [&](int i) { return i == 8 ? label(99, "1") : none(i); });
                  }},
             });
}

// The same spacings as across, 12 and 19 pixels, now measured along the height. The label tests
// depend on the top edge, so the direction decides which labels survive.
TEST_F(PaintTest, VerticalInchesAndMillimetres) {
  const auto inches = [](TVRuler& r) { r.SetLengthUnits(vkrulers::luActualInches); };
  const auto mm = [](TVRuler& r) { r.SetLengthUnits(vkrulers::luActualMM); };
  const TRecord rect = Rect(0, 0, 33, 200);
  const TRecord frame = Frame(0, 0, 33, 200);
  // One-character labels, centred across the width: (33 - 4) div 2.
  const auto label = [](std::int64_t y, std::string text) -> std::optional<TRecord> {
    // No brush colour is passed here, whereas the horizontal length scales expect their labels
    // with kSilver.
    return Text(14, y, std::move(text));
  };
  const auto none = [](int) -> std::optional<TRecord> { return std::nullopt; };
  ExpectPasses<TVRuler>(
      *this, {
                 {"inches, left, bottom to top", inches,
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          return Line(0, 200 - 12 * i, 3 * kInchWeights[i], 200 - 12 * i);
                        },
                        // "2" at y 8 would have its top at -4.
                        [&](int i) { return i == 8 ? label(92, "1") : none(i); });
                  }},
                 {"inches, top to bottom",
                  [&](TVRuler& r) {
                    inches(r);
                    r.SetBottomToTop(false);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          return Line(0, 12 * i, 3 * kInchWeights[i], 12 * i);
                        },
                        [&](int i) {
                          // With the scale running down, both inches have room above their tick:
                          // 96 - 12 = 84 and 192 - 12 = 180.
                          return i == 8 ? label(84, "1") : i == 16 ? label(180, "2") : none(i);
                        });
                  }},
                 {"inches, right",
                  [&](TVRuler& r) {
                    inches(r);
                    r.SetDivisionPlacement(vkrulers::dpRight);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          // Starts at the full width of 33, not one pixel inside as the horizontal
                          // bottom placement does.
                          return Line(33, 200 - 12 * i, 33 - 3 * kInchWeights[i], 200 - 12 * i);
                        },
                        [&](int i) { return i == 8 ? label(92, "1") : none(i); });
                  }},
                 {"inches, middle",
                  [&](TVRuler& r) {
                    inches(r);
                    r.SetDivisionPlacement(vkrulers::dpVMiddle);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 16,
                        [](int i) -> std::optional<TRecord> {
                          if (i % 8 == 0) return std::nullopt;
                          const std::int64_t l = 3 * kInchWeights[i];
                          return Line(16 - l / 2, 200 - 12 * i, 16 - l / 2 + l, 200 - 12 * i);
                        },
                        // Centred on the tick by the line height 10: "2" at y 8 has its top at 3.
                        [&](int i) {
                          // Centring moves a label up by only 5 pixels instead of 12, so "2" fits
                          // here although it is dropped beside the left and right ticks.
                          return i == 8 ? label(99, "1") : i == 16 ? label(3, "2") : none(i);
                        });
                  }},
                 {"millimetres, bottom to top", mm,
                  [&] {
                    return Pass(
                        rect, frame, 10,
                        [](int i) -> std::optional<TRecord> {
                          return Line(0, 200 - 19 * i, i % 2 == 0 ? 16 : 8, 200 - 19 * i);
                        },
                        [&](int i) -> std::optional<TRecord> {
                          // Tick 10 lies at y 10, so its label would have its top at -2. Tick 2
                          // lies at 162 and has its "1" at 150.
                          if (i == 0 || i == 10 || i % 2 != 0) return std::nullopt;
                          return label(200 - 19 * i - 12, std::to_string(i / 2));
                        });
                  }},
                 {"millimetres, top to bottom",
                  [&](TVRuler& r) {
                    mm(r);
                    r.SetBottomToTop(false);
                  },
                  [&] {
                    return Pass(
                        rect, frame, 10,
                        [](int i) -> std::optional<TRecord> {
                          return Line(0, 19 * i, i % 2 == 0 ? 16 : 8, 19 * i);
                        },
                        [&](int i) -> std::optional<TRecord> {
                          if (i == 0 || i % 2 != 0) return std::nullopt;
                          // Here tick 10 lies at 190 and its "5" at 178, so only tick 0 goes
                          // without a label among the even ticks.
                          return label(19 * i - 12, std::to_string(i / 2));
                        });
                  }},
             });
}

// A ruler keeps what its passes work out from the range between passes: after
// every change, its repaint must draw what a new ruler given all its published
// properties (while hidden, so that its first pass is the one compared) draws.
template <class R>
void ExpectRepaintsLikeNewRulers(RulerTest& t, const std::vector<std::function<void(R&)>>& steps) {
  auto& kept = t.Make<R>();
  // Fills whatever the ruler keeps before the first step, so that even step 1 is tested against
  // values from an earlier pass.
  kept.Paint();
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    SCOPED_TRACE("after step " + std::to_string(n));
    // The steps add up on the same ruler, so their order matters: each one is tested on top of all
    // the changes before it.
    steps[n - 1](kept);
    t.Log.Clear();
    kept.Paint();
    // A copy, because the log is cleared and reused for the new ruler's pass.
    const std::vector<TRecord> repainted = t.Log.Records;
    auto& fresh = t.Make<R>();
    fresh.SetVisible(false);
    // Visible is skipped because the kept ruler is visible; copying that would show the new ruler
    // before the remaining properties are set.
    for (const vcl::TPropInfo& prop : R::Properties()) {
      // The font is not changed by the steps.
      if (prop.Kind != vcl::TPropKind::Object && prop.Name != "Visible")
        prop.Set(fresh, prop.Get(kept));
    }
    fresh.SetVisible(true);
    t.Log.Clear();
    fresh.Paint();
    EXPECT_EQ(repainted, t.Log.Records);
    // Each comparison ruler lives for one step; only the kept one carries state into the next.
    delete &fresh;
  }
}

TEST_F(PaintTest, ARepaintAfterEachChangeDrawsWhatANewRulerDraws) {
  using H = THRuler;
  // The steps to -0.0 and 0.0 matter because the two compare equal with == yet differ in sign.
  // Leaving the custom scale for millimetres and inches and coming back checks that nothing kept
  // from one scale is drawn in another.
  ExpectRepaintsLikeNewRulers<H>(
      *this, {
                 [](H& r) { r.SetXMax(50); },
                 [](H& r) { r.SetXMin(-0.0); },
                 [](H& r) { r.SetXMin(0.0); },
                 [](H& r) { r.SetXDiv(2.5); },
                 [](H& r) { r.SetDecimals(2); },
                 [](H& r) { r.SetAutoDecimals(true); },
                 [](H& r) { r.SetLabelFormat(vkrulers::lfScientific); },
                 [](H& r) { r.SetAutoLabelFormat(true); },
                 [](H& r) { r.SetRange(1e7, 1.00002e7); },  // the automatic format turns
                 [](H& r) { r.SetAutoLabelFormat(false); },
                 [](H& r) { r.SetLabelFormat(vkrulers::lfFixed); },
                 [](H& r) { r.SetXDiv(0); },
                 [](H& r) { r.SetLengthUnits(vkrulers::luActualMM); },
                 [](H& r) { r.SetLefttoRight(false); },  // the labels from the far end
                 [](H& r) { r.SetLengthUnits(vkrulers::luActualInches); },
                 [](H& r) { r.SetLefttoRight(true); },
                 [](H& r) { r.SetLengthUnits(vkrulers::luCustom); },
                 [](H& r) { r.SetLefttoRight(false); },
                 [](H& r) { r.SetWidth(900); },
                 [](H& r) { r.SetDivisionPlacement(vkrulers::dpHMiddle); },
                 [](H& r) { r.SetDivisionPlacement(vkrulers::dpBottom); },
                 [](H& r) { r.SetHeight(50); },
                 [](H& r) { r.SetDivisionPlacement(vkrulers::dpTop); },
                 [](H& r) { r.SetBorderBoolean(false); },
             });
  using V = TVRuler;
  // Setting bottom to top repeats the value the ruler already has, so a change that changes
  // nothing must leave the repaint right as well. Height and width change late, when the placement
  // and range are no longer the defaults.
  ExpectRepaintsLikeNewRulers<V>(
      *this, {
                 [](V& r) { r.SetYMax(7); },
                 [](V& r) { r.SetAutoDecimals(true); },
                 [](V& r) { r.SetYDiv(0.25); },  // one automatic decimal
                 [](V& r) { r.SetDecimals(0); },
                 [](V& r) { r.SetRange(5, -5); },  // reversed: no tick with a step, none without
                 [](V& r) { r.SetYDiv(0); },
                 [](V& r) { r.SetRange(-1e-6, 1e-6); },
                 [](V& r) { r.SetAutoLabelFormat(true); },
                 [](V& r) { r.SetDivisionPlacement(vkrulers::dpVMiddle); },
                 [](V& r) { r.SetBottomToTop(true); },
                 [](V& r) { r.SetLengthUnits(vkrulers::luActualInches); },
                 [](V& r) { r.SetLengthUnits(vkrulers::luActualMM); },
                 [](V& r) { r.SetLengthUnits(vkrulers::luCustom); },
                 [](V& r) { r.SetHeight(40); },
                 [](V& r) { r.SetDivisionPlacement(vkrulers::dpRight); },
                 [](V& r) { r.SetWidth(60); },
                 [](V& r) { r.SetDivisionPlacement(vkrulers::dpLeft); },
                 [](V& r) { r.SetBorderBoolean(false); },
             });
}

TEST_F(PaintTest, ScreenPassesAtOtherResolutionsChangeTheLengthScalesOnly) {
  SetScreenPixelsPerInch(2);
  auto& mm = Make<THRuler>();
  // The ruler is visible, so the setter itself causes the pass; no call of Paint is needed. The
  // log was not cleared after Make, so the comparison also shows that creating the ruler drew
  // nothing.
  mm.SetLengthUnits(vkrulers::luActualMM);  // 2 / 5.08 rounds to a spacing of 0
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Rect(0, 0, 200, 33), Frame(0, 0, 200, 33)}));
  SetScreenPixelsPerInch(-96);
  // Drops the first ruler's pass, so that the next comparison sees the vertical ruler alone.
  Log.Clear();
  auto& in = Make<TVRuler>();
  // An eighth of -96 is a spacing of -12. As with the spacing of 0 above, the pass must end
  // without a tick and still draw background and bevel.
  in.SetLengthUnits(vkrulers::luActualInches);
  EXPECT_EQ(Log.Records, (std::vector<TRecord>{Rect(0, 0, 33, 200), Frame(0, 0, 33, 200)}));
}

}  // namespace
}  // namespace rulertest
