#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"

namespace vcl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FloatToStr, GeneralText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {100, "100"},
      {-100000, "-100000"},
      {0.001, "0.001"},
      {1234567, "1234567"},
      {1.0 / 3, "0.333333333333333"},
      {1e20, "1E20"},
      {2e-7, "2E-7"},
      {1234567890123456.0, "1.23456789012346E15"},
      {0.00001, "0.00001"},
      {0.0000099999, "9.9999E-6"},
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {-999999999999999.0, "-999999999999999"},
      {123456789012340.0, "123456789012340"},
      {-7, "-7"},
      {999999999999999.5, "1E15"},   // not whole: rounds up to the next power
      {9999999999999999.0, "1E16"},  // rounds to 15 digits first
      {0.0, "0"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {0.2, "0.2"},
      {1e-5 * 1.5, "0.000015"},
      {kInf, "INF"},
      {-kInf, "-INF"},
      {kNaN, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

// The 3 counts significant digits and the last argument sets the digits of the exponent: 2 gives
// two, 5 gives four. Rounding can carry into the exponent, as 9.996 becomes 1.00E+0001. The
// smallest double, written 5e-324, is nearer 4.94E-324.
TEST(FloatToStrF, ExponentWithFourDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1234.5, "1.23E+0003"}, {0.000123, "1.23E-0004"}, {-50, "-5.00E+0001"},
      {0, "0.00E+0000"},      {-0.0, "0.00E+0000"},     {1e308, "1.00E+0308"},
      {9.996, "1.00E+0001"},  {5e-324, "4.94E-0324"},   {kInf, "INF"},
      {kNaN, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrF(c.value, ffExponent, 3, 5), c.text) << c.value;
  EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 3, 2), "1.23E+03");
}

TEST(Str2Ext, WholeNumbersHaveEveryDigit) {
  // Each power of ten and its neighbours, so that every length and every
  // cut between groups of digits is met, on both signs.
  std::int64_t power = 1;
  for (int digits = 1; digits <= 18; ++digits, power *= 10) {
    // The first n is 0, so its negative is minus zero and must print as 0.0 without a sign.
    for (std::int64_t n : {power - 1, power, power + 1, 5 * power + 7}) {
      const auto x = static_cast<double>(n);  // beyond 2^53 the nearest double
      const auto v = static_cast<std::int64_t>(x);
      EXPECT_EQ(Str2Ext(x, 0, 0), std::to_string(v)) << v;
      EXPECT_EQ(Str2Ext(-x, 0, 1), std::to_string(-v) + ".0") << -v;
    }
  }
  EXPECT_EQ(Str2Ext(1000000000050, 0, 0), "1000000000050");
}

TEST(Str2Ext, NoDecimalsRoundsAsTheFixedConversion) {
  // Multiples of a tenth and of an eighth, as ticks stepped from a minimum
  // are, each nudged a step of the double either way.
  for (int k = -400; k <= 400; ++k) {
    for (const double base : {k * 0.1, k * 0.125, k * 1e9 + 0.5}) {
      for (const double x : {std::nextafter(base, -kInf), base, std::nextafter(base, kInf)}) {
        // The sign written into the buffer rather than joined with +, clear of
        // GCC 12's -Wrestrict false positive at -O3.
        char buf[64] = "-";
        char* const digits = x < 0 ? buf + 1 : buf;
        const auto res =
            std::to_chars(digits, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, 0);
        EXPECT_EQ(Str2Ext(x, 0, 0), std::string(buf, res.ptr)) << x;
      }
    }
  }
}

TEST(Str2Ext, FixedPointOfTheExactBinaryValue) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {3.14159, 2, "3.14"},
      {12.7, 0, "13"},
      {2, 3, "2.000"},
      {-0.5, 1, "-0.5"},
      {1.005, 2, "1.00"},  // 1.00499999999999989… in binary
      {0.125, 2, "0.12"},  // exact halves go to the even neighbour
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-0.0, 2, "0.00"},
      {-0.004, 2, "-0.00"},
      {1e20, 1, "100000000000000000000.0"},
      {7, -3, "7"},
      // No decimals: the nearer whole number, ties to the even one.
      {59.99999999999999, 0, "60"},
      {-59.99999999999999, 0, "-60"},
      {20.000000000000004, 0, "20"},
      {0.49999999999999994, 0, "0"},
      {0.5000000000000001, 0, "1"},
      {-0.3, 0, "-0"},
      {-2.5, 0, "-2"},
      {0x1p51 + 0.75, 0, "2251799813685249"},
      {0x1p52 - 0.5, 0, "4503599627370496"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str2Ext(c.value, 0, c.decimals), c.text) << c.value;
  EXPECT_EQ(Str2Ext(2, 6, 1), "   2.0");
  EXPECT_EQ(Str2Ext(-kInf, 0, 2), "-INF");
  // Whole numbers on both sides of 2^63, where their shorter way ends.
  EXPECT_EQ(Str2Ext(-12, 0, 2), "-12.00");
  EXPECT_EQ(Str2Ext(0x1p63 - 1024, 0, 0), "9223372036854774784");
  EXPECT_EQ(Str2Ext(-0x1p63, 0, 1), "-9223372036854775808.0");
  // The widest texts there are: the largest double with 255 decimals, and
  // with as many decimals as still fit the short texts' buffer and one more.
  for (const int decimals : {192, 193, 255})
    EXPECT_EQ(Str2Ext(-1.7976931348623157e308, 0, decimals).size(), 1u + 309 + 1 + decimals);
}

TEST(IntToStr, Decimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The one value whose negative does not fit in a signed 64-bit integer, so plain negation before
  // printing would overflow.
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// Round takes a tie to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2; Trunc
// drops the fraction, so -3.5 gives -3.
TEST(Arithmetic, RoundTiesToEvenAndTruncTowardZero) {
  const struct {
    double x;
    std::int64_t round, trunc;
  } cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 3},
      {-2.5, -2, -2},
      {-3.5, -4, -3},
      {0.4999999999999999, 0, 0},
      {72.5, 72, 72},
      {6.6, 7, 6},
      {-0.0, 0, 0},
      // Either side of 2^52, where doubles stop having halves.
      {4503599627370495.5, 4503599627370496, 4503599627370495},
      {-4503599627370494.5, -4503599627370494, -4503599627370494},
      {4503599627370497.0, 4503599627370497, 4503599627370497},
      {-4503599627370497.0, -4503599627370497, -4503599627370497},
      // The largest double below 2^63 still fits.
      {9223372036854774784.0, 9223372036854774784, 9223372036854774784},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
  // -2^63 is exactly the smallest 64-bit integer and converts, while 2^63, tried in the next test,
  // is one too large.
  EXPECT_EQ(Round(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
}

TEST(Arithmetic, ConversionsOutOfRangeRaise) {
  for (double x : {9223372036854775808.0, -9.3e18, 1e300, kInf, -kInf, kNaN}) {
    EXPECT_THROW(Round(x), EInvalidOp) << x;
    EXPECT_THROW(Trunc(x), EInvalidOp) << x;
    EXPECT_FALSE(FitsInt64(x)) << x;
  }
  EXPECT_THROW(Round(static_cast<long double>(kNaN)), EInvalidOp);
  EXPECT_EQ(Round(2.5L), 2);
}

TEST(Arithmetic, CheckedIntegerOperations) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(AddChecked(2, 3), 5);
  EXPECT_EQ(SubChecked(2, 3), -1);
  EXPECT_EQ(MulChecked(-4, 3), -12);
  EXPECT_THROW(AddChecked(kMax, 1), EIntOverflow);
  // The smallest value is -kMax - 1, so taking away 1 would still fit and 2 does not.
  EXPECT_THROW(SubChecked(-kMax, 2), EIntOverflow);
  EXPECT_THROW(MulChecked(kMax / 2, 3), EIntOverflow);
}

}  // namespace
}  // namespace vcl
