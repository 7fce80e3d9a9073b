/*
 * Checks the text forms of property values in both directions. The readers for a single kind
 * return nothing for text they refuse, while PropValueFromText chooses the reader by the
 * property's kind and throws EConvertError with a full message. The writers are checked against
 * fixed texts and then by reading their output back. The last tests cover how text is quoted and
 * shortened for messages.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "vcl/Bevel.h"
#include "vcl/PropertyText.h"

namespace vcl {
namespace {

TEST(PropertyText, RealsAreWholeStrtodWordsInTheCLocale) {
  const struct {
    const char* text;
    double value;
  } good[] = {
      {"-0", -0.0},
      {"1e-5", 1e-5},
      {"0x1p-3", 0.125},
      {"+2.5", 2.5},
      {".5", 0.5},
      {"7.", 7.0},
      {"inf", INFINITY},
      {"-Infinity", -INFINITY},
      {"1e-400", 0.0},  // underflow gives the nearest double, which is 0
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
  };
  for (const auto& c : good) {
    const auto v = RealFromText(c.text);
    ASSERT_TRUE(v) << c.text;
    // The bits are compared because == would take 0 for -0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*v), std::bit_cast<std::uint64_t>(c.value)) << c.text;
  }
  // NaN stands apart from the table, since its sign and payload bits are not laid down here.
  for (const char* text : {"nan", "-NaN", "+nan"}) EXPECT_TRUE(std::isnan(*RealFromText(text)));
  // A number too large for a double is refused, though one too small is accepted as 0 and the word
  // inf is accepted as infinity.
  const char* bad[] = {"",   " 1",  "1 ",    "1,5",    "1.5.2", "abc", "0x",
                       "1e", "--1", "1e999", "-1e999", "12abc", "in"};
  for (const char* text : bad) EXPECT_FALSE(RealFromText(text)) << text;
  // The length is given so that the zero byte stays inside the text; a reader that stopped there
  // would accept the 1. The literal is split because \02 would be a single octal escape.
  EXPECT_FALSE(
      RealFromText(std::string_view("1\0"
                                    "2",
                                    3)));
}

TEST(PropertyText, IntegersAreDecimalWithin32Bits) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+5", 5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {" 1", std::nullopt},
  };
  // Both ends of the 32-bit range are accepted, and one step beyond either gives nothing instead
  // of wrapping round.
  for (const auto& c : cases) EXPECT_EQ(Int32FromText(c.text), c.value) << c.text;
}

TEST(PropertyText, ColoursAreHexTriplesOrConstantNames) {
  const struct {
    const char* text;
    std::optional<TColor> value;
  } cases[] = {
      {"#FF0000", clRed},
      {"#00ff80", RGB(0, 255, 128)},
      {"#123456", RGB(0x12, 0x34, 0x56)},
      {"clBtnFace", clBtnFace},
      {"clWhite", clWhite},
      {"clbtnface", std::nullopt},  // names are case-sensitive
      {"#FF000", std::nullopt},
      {"#FF00000", std::nullopt},
      {"#GG0000", std::nullopt},
      {"FF0000", std::nullopt},
      {"255", std::nullopt},
  };
  // The hex digits may be in either case, but there must be exactly six of them after the #.
  for (const auto& c : cases) EXPECT_EQ(ColorFromText(c.text), c.value) << c.text;
}

// A property of each kind, as a ruler's table would describe it.
TPropInfo Prop(TPropKind kind, std::int64_t min = 0, std::int64_t max = 0,
               const TEnumInfo* info = nullptr) {
  TPropInfo p;
  // This name appears in the expected messages of rows that give no path.
  p.Name = "P";
  p.Kind = kind;
  p.MinValue = min;
  p.MaxValue = max;
  p.Enum = info;
  return p;
}

TEST(PropertyText, ValuesReadByThePropertysTypeAndRange) {
  const TPropInfo decimals = Prop(TPropKind::Integer, 0, 255);
  // The property allows all 64 bits, but the text is still held to 32: the message for 2147483648
  // names the 32-bit limits.
  const TPropInfo wide = Prop(TPropKind::Integer, INT64_MIN, INT64_MAX);
  const TPropInfo bevel = Prop(TPropKind::Enumeration, 0, 0, &TBevelCutInfo);
  const struct {
    const TPropInfo* prop;
    const char* text;
    TPropValue value;
  } good[] = {
      {&decimals, "255", std::int64_t{255}},
      {&decimals, "0", std::int64_t{0}},
      {&wide, "-2147483648", std::int64_t{INT32_MIN}},
      {&bevel, "bvRaised", std::int64_t{bvRaised}},
  };
  // Integers, enumerations and colours all come back as std::int64_t, so the expected values must
  // hold that type to compare equal.
  for (const auto& c : good) EXPECT_EQ(PropValueFromText(*c.prop, c.text), c.value) << c.text;
  EXPECT_EQ(PropValueFromText(Prop(TPropKind::Boolean), "false"), TPropValue(false));
  EXPECT_EQ(PropValueFromText(Prop(TPropKind::String), "a b \"c\""), TPropValue("a b \"c\""));
  EXPECT_EQ(PropValueFromText(Prop(TPropKind::Color), "clHighlight"),
            TPropValue(std::int64_t{clHighlight}));

  const struct {
    TPropInfo prop;
    const char* text;
    const char* message;
    // A path takes the place of the property's name in the message; left empty, the name P is
    // used.
    const char* path = "";
  } bad[] = {
      {decimals, "256", "invalid value \"256\" for Decimals: expected an integer from 0 to 255",
       "Decimals"},
      {decimals, "-1", "invalid value \"-1\" for P: expected an integer from 0 to 255"},
      {wide, "2147483648",
       "invalid value \"2147483648\" for P: expected an integer from -2147483648 to "
       "2147483647"},
      {bevel, "bvraised",
       "invalid value \"bvraised\" for P: expected one of bvNone, bvLowered, bvRaised, "
       "bvSpace"},
      {Prop(TPropKind::Boolean), "True", "invalid value \"True\" for P: expected true or false"},
      {Prop(TPropKind::Real), "1,5", "invalid value \"1,5\" for P: expected a real number"},
      {Prop(TPropKind::Color), "#12345",
       "invalid value \"#12345\" for P: expected #RRGGBB or the name of a colour "
       "constant, such as clRed"},
      {Prop(TPropKind::Object), "x",
       "P is an object and takes no single value: set one of its own properties"},
  };
  for (const auto& c : bad) {
    try {
      PropValueFromText(c.prop, c.text, c.path);
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test.
      ADD_FAILURE() << c.text << ": accepted";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(PropertyText, RealsWriteTheShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-0.0, "-0"},
      {0.0, "0"},
      {0.1, "0.1"},
      {100.0, "100"},
      {1e-5, "1e-05"},
      {NAN, "nan"},
      {-NAN, "nan"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
      {1.0 / 3, "0.3333333333333333"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  // Shortest means just enough digits to find the same double again: 1/3 needs sixteen, while the
  // smallest denormal needs only one, 5e-324.
  for (const auto& c : cases) {
    EXPECT_EQ(RealToText(c.value), c.text);
    const auto back = RealFromText(RealToText(c.value));
    ASSERT_TRUE(back) << c.text;
    // The sign of a NaN is not written, so its bits need not come back; it only has to be
    // readable.
    if (!std::isnan(c.value)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(c.value));
    }
  }
}

TEST(PropertyText, ColoursWritePlainValuesAsHexAndSystemColoursByName) {
  const struct {
    TColor color;
    const char* text;
  } cases[] = {
      {clRed, "#FF0000"},
      {clBlack, "#000000"},  // a plain value, even when a constant has it
      {RGB(0x12, 0xAB, 0xEF), "#12ABEF"},
      {clBtnFace, "clBtnFace"},
      {clGrayText, "clGrayText"},
      {SystemColor(99), "0xFF000063"},
      {static_cast<TColor>(0x02000000), "0x02000000"},
  };
  // A value with a high byte set does not fit #RRGGBB. It is written by name if it has one,
  // otherwise as eight hex digits: system colour 99 is 0x63 and gives 0xFF000063.
  for (const auto& c : cases) EXPECT_EQ(ColorToText(c.color), c.text);
}

TEST(PropertyText, EveryValueWrittenReadsBack) {
  const TPropInfo decimals = Prop(TPropKind::Integer, 0, 255);
  const TPropInfo bevel = Prop(TPropKind::Enumeration, 0, 0, &TBevelCutInfo);
  const TPropInfo color = Prop(TPropKind::Color);
  const struct {
    const TPropInfo* prop;
    TPropValue value;
  } cases[] = {
      {&decimals, std::int64_t{200}},
      {&bevel, std::int64_t{bvSpace}},
      {&color, std::int64_t{clBtnShadow}},
      {&color, std::int64_t{RGB(1, 2, 3)}},
  };
  for (const auto& c : cases) {
    // The value is compared after going through text and back, so the exact spelling does not
    // matter here.
    EXPECT_EQ(PropValueFromText(*c.prop, PropValueToText(*c.prop, c.value)), c.value);
  }
  // The enumeration has names for 0 to 3 only, so 7 is written as a number.
  EXPECT_EQ(PropValueToText(bevel, std::int64_t{7}), "7");
}

TEST(PropertyText, QuotedTextEscapesWhatAMessageCannotShow) {
  EXPECT_EQ(QuotedText("a \"b\" \\"), R"("a \"b\" \\")");
  // Five bytes: three control characters and the two bytes of é. The newline becomes \x0A like the
  // other control bytes, and the é passes unchanged.
  EXPECT_EQ(QuotedText(std::string_view("\x01\n\x7F"
                                        "é",
                                        5)),
            "\"\\x01\\x0A\\x7Fé\"");
}

// Cut after 40 bytes, never inside a character.
TEST(PropertyText, LongTextIsCutBeforeAWholeCharacter) {
  const std::string forty(40, 'x');
  // Exactly 40 bytes is still whole; the 41st brings the cut and the ellipsis.
  EXPECT_EQ(ShortenedText(forty), forty);
  EXPECT_EQ(ShortenedText(forty + "y"), forty + "\u2026");
  // "é" is two bytes: one at byte 39 would be cut in half.
  EXPECT_EQ(ShortenedText(std::string(39, 'x') + "é" + "z"), std::string(39, 'x') + "\u2026");
  // The words are cut, not the escapes that show them.
  std::string escaped;
  for (int i = 0; i < 40; ++i) escaped += "\\\"";
  // Of the 50 quotes 40 are kept, and each is then shown as two characters. Cutting after escaping
  // would have left only 20.
  EXPECT_EQ(QuotedText(std::string(50, '"')), "\"" + escaped + "\u2026\"");
}

}  // namespace
}  // namespace vcl
