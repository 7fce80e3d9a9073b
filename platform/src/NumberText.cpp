#include "vcl/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vcl {
namespace {

// The digits of 00 to 99, two by two.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of `value` so that they end just before `end` and
// returns where they begin (at most 20 characters). Eight digits at a time
// are cut off in 32-bit arithmetic and written in pairs: a label of 13 digits
// costs little more than one of 2.
char* WriteDigits(char* end, std::uint64_t value) {
  char* p = end;
  const auto pair = [&p](std::uint32_t twoDigits) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * twoDigits, 2);
  };
  while (value >= 100000000) {
    auto low = static_cast<std::uint32_t>(value % 100000000);
    value /= 100000000;
    const std::uint32_t high4 = low / 10000, low4 = low % 10000;
    pair(low4 % 100);
    pair(low4 / 100);
    pair(high4 % 100);
    pair(high4 / 100);
  }
  auto rest = static_cast<std::uint32_t>(value);
  while (rest >= 100) {
    pair(rest % 100);
    rest /= 100;
  }
  if (rest >= 10) {
    pair(rest);
  } else {
    *--p = static_cast<char>('0' + rest);
  }
  return p;
}

// The text of a value that has no digits, or an empty optional.
const char* NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return nullptr;
}

// A double in scientific form with `digits` significant digits, split up.
struct TDecimal {
  bool Negative = false;
  std::string Digits;  // `digits` decimal digits, the first non-zero (for non-zero values)
  int Exponent = 0;    // of the first digit
};

TDecimal ToDecimal(double value, int digits) {
  // Sign, one digit, point, up to 770 decimals (the longest exact double), exponent.
  char buf[800];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, std::clamp(digits, 1, 767) - 1);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  TDecimal d;
  d.Negative = std::signbit(value);
  const auto e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') d.Digits.push_back(c);
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                  d.Exponent);
  return d;
}

}  // namespace

std::string FloatToStr(double value) {
  if (const char* s = NonFiniteText(value)) return s;
  if (value == 0) return "0";
  if (const double whole = std::fabs(value); whole < 1e15 && std::trunc(whole) == whole) {
    // A whole number of at most 15 digits is its own 15-digit rounding: its
    // digits as they are, without the general conversion's work.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* first = WriteDigits(end, static_cast<std::uint64_t>(whole));
    if (value < 0) *--first = '-';
    return std::string(first, end);
  }
  TDecimal d = ToDecimal(value, 15);
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  std::string out = d.Negative ? "-" : "";
  const int n = static_cast<int>(d.Digits.size());
  if (d.Exponent >= 15 || d.Exponent < -5) {
    out += d.Digits[0];
    if (n > 1) out += '.' + d.Digits.substr(1);
    out += 'E';
    out += std::to_string(d.Exponent);
  } else if (d.Exponent < 0) {
    out += "0." + std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Digits;
  } else if (d.Exponent + 1 >= n) {
    out += d.Digits + std::string(static_cast<std::size_t>(d.Exponent + 1 - n), '0');
  } else {
    const auto whole = static_cast<std::size_t>(d.Exponent + 1);
    out += d.Digits.substr(0, whole) + '.' + d.Digits.substr(whole);
  }
  return out;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (format == ffGeneral) return FloatToStr(value);
  if (format == ffFixed) return Str2Ext(value, 0, digits);
  if (const char* s = NonFiniteText(value)) return s;
  precision = std::clamp(precision, 1, 18);
  TDecimal d = ToDecimal(value, precision);
  if (value == 0) {
    d.Negative = false;
    d.Exponent = 0;
  }
  std::string out = d.Negative ? "-" : "";
  out += d.Digits[0];
  if (precision > 1) out += '.' + d.Digits.substr(1);
  out += d.Exponent < 0 ? "E-" : "E+";
  std::string exp = std::to_string(std::abs(d.Exponent));
  const auto width = static_cast<std::size_t>(std::clamp(digits, 0, 4));
  if (exp.size() < width) exp.insert(0, width - exp.size(), '0');
  return out + exp;
}

// GCC 12 at -O3 reports -Wrestrict inside std::string for a one-character
// literal assigned to a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string Str2Ext(double value, int width, int decimals) {
  std::string out;
  if (const char* s = NonFiniteText(value)) {
    out = s;
  } else if (const double whole = std::fabs(value); whole < 0x1p63 && std::trunc(whole) == whole) {
    // A whole number, as most labels are: its digits and zeros, without the
    // general conversion's work.
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* first = WriteDigits(end, static_cast<std::uint64_t>(whole));
    if (value < 0) out = "-";
    out.append(first, static_cast<std::size_t>(end - first));
    if (decimals > 0) {
      out += '.';
      out.append(static_cast<std::size_t>(decimals), '0');
    }
  } else if (const double below = std::floor(whole);
             decimals <= 0 && whole < 0x1p52 && whole - below != 0.5) {
    // No decimals, and not halfway between two whole numbers (where the
    // general conversion settles the tie): the nearer whole number, as a
    // label a hair off its tick is (59.99999999999999 is 60). Below 2^52 the
    // fraction is exact.
    char digits[24];
    char* const end = digits + sizeof digits;
    const auto nearer = static_cast<std::uint64_t>(below) + (whole - below > 0.5 ? 1 : 0);
    const char* first = WriteDigits(end, nearer);
    if (value < 0) out = "-";
    out.append(first, static_cast<std::size_t>(end - first));
  } else {
    decimals = std::max(decimals, 0);
    // 309 integer digits at most, the point, the decimals: on the stack for
    // all but the longest texts, so that a short one costs no heap allocation.
    const std::size_t room = static_cast<std::size_t>(decimals) + 320;
    char stack[512];
    std::string heap;
    char* first = stack;
    if (room > sizeof stack) {
      heap.resize(room);
      first = heap.data();
    }
    const auto res =
        std::to_chars(first, first + room, std::fabs(value), std::chars_format::fixed, decimals);
    if (value < 0) out = "-";
    out.append(first, res.ptr);
  }
  if (width > 0 && out.size() < static_cast<std::size_t>(width))
    out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace vcl
