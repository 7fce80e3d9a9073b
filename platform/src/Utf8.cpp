/*
 * Checks, counts and repairs UTF-8 text. Utf8SequenceLength is the one judge of what is well
 * formed: it gives the length of the character at a position, or 0 for a bad one or the end of the
 * text. The other functions walk the text by that length, and on a 0 they stop, count one byte or
 * replace one byte.
 */
#include "vcl/Utf8.h"

#include <cstring>

namespace vcl {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) noexcept {
  if (at >= text.size()) return 0;
  // Past the end a byte reads as 0, which no continuation range admits, so a character cut off by
  // the end of the text is invalid.
  const auto byte = [&](std::size_t k) -> unsigned {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  const auto within = [&](std::size_t k, unsigned lo, unsigned hi) {
    return byte(k) >= lo && byte(k) <= hi;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 0;
  // The second byte also rules out overlong forms, surrogates and values above U+10FFFF.
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
    return within(1, lo, hi) && within(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
    return within(1, lo, hi) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

bool IsUtf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::int64_t Utf8CharCount(std::string_view text) noexcept {
  // An ASCII start, a whole label as a rule, is one character a byte; it is
  // found eight bytes at a time.
  std::size_t i = 0;
  for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    // The mask picks the top bit of each of the eight bytes, so byte order does not matter. The
    // loop below then finds the exact byte.
    if (word & 0x8080808080808080u) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  auto count = static_cast<std::int64_t>(i);
  while (i < text.size()) {
    const std::size_t length = Utf8SequenceLength(text, i);
    // A bad byte counts as one character, matching the single replacement ValidUtf8 writes for it.
    i += length == 0 ? 1 : length;
    ++count;
  }
  return count;
}

std::string ValidUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    // NUL is valid UTF-8 but is replaced too, so the result contains none.
    if (length == 0 || text[i] == '\0') {
      out += kReplacement;
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace vcl
