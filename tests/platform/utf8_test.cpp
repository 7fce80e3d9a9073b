#include <gtest/gtest.h>

#include <string>

#include "vcl/Utf8.h"

namespace vcl {
namespace {

constexpr std::string_view kFFFD = "\xEF\xBF\xBD";

std::string Replaced(int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += kFFFD;
  return out;
}

// GCC 12 at -O3 reports -Wrestrict inside std::string for a literal joined to
// a string, a false positive (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// Each text: whether it is well-formed, how many characters it counts, and
// what it becomes with its bad bytes replaced.
TEST(Utf8, BoundariesOfEachSequenceLength) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    bool good;
    std::int64_t chars;
    std::string valid;
  } cases[] = {
      {"", true, 0, ""},
      {"ab\0c"s, true, 4, "ab"s + std::string(kFFFD) + "c"},  // a NUL is text, not for Pango
      {"\xC2\x80", true, 1, "\xC2\x80"},
      {"\xC1\xBF", false, 2, Replaced(2)},  // overlong
      {"\xE0\xA0\x80", true, 1, "\xE0\xA0\x80"},
      {"\xE0\x9F\xBF", false, 3, Replaced(3)},  // overlong
      {"\xED\x9F\xBF", true, 1, "\xED\x9F\xBF"},
      {"\xED\xA0\x80", false, 3, Replaced(3)},  // a surrogate
      {"\xF0\x90\x80\x80", true, 1, "\xF0\x90\x80\x80"},
      {"\xF0\x8F\xBF\xBF", false, 4, Replaced(4)},  // overlong
      {"\xF4\x8F\xBF\xBF", true, 1, "\xF4\x8F\xBF\xBF"},
      {"\xF4\x90\x80\x80", false, 4, Replaced(4)},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false, 4, Replaced(4)},
      {"a\x80z", false, 3, "a" + Replaced(1) + "z"},  // a stray continuation byte
      {"a\xE2\x82", false, 3, "a" + Replaced(2)},     // cut off at the end
      {"\xE2\x82"
       "a",
       false, 3, Replaced(2) + "a"},                             // cut off before a character
      {"12345678901\xC3\xA9", true, 12, "12345678901\xC3\xA9"},  // past the ASCII run
      {"123456789\xFF", false, 10, "123456789" + Replaced(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(IsUtf8(c.text), c.good);
    EXPECT_EQ(Utf8CharCount(c.text), c.chars);
    EXPECT_EQ(ValidUtf8(c.text), c.valid);
    EXPECT_EQ(Utf8CharCount(ValidUtf8(c.text)), c.chars);
  }
  EXPECT_EQ(Utf8SequenceLength("ab", 2), 0u);  // past the end
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace
}  // namespace vcl
