#include "vcl/Device.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vcl/Arithmetic.h"

namespace vcl {
namespace {

// The number of characters of UTF-8 text; a byte that does not begin a
// well-formed sequence counts as one character of its own, as a renderer
// shows it as one replacement glyph.
std::int64_t CodePointCount(std::string_view text) {
  // An ASCII start, a whole label as a rule, is one character a byte; it is
  // found eight bytes at a time.
  std::size_t i = 0;
  for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080u) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  auto count = static_cast<std::int64_t>(i);
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    }
    bool wellFormed = i + length <= text.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = (next & 0xC0u) == 0x80u;
      // The second byte also excludes overlong forms, surrogates and values above U+10FFFF.
      if (wellFormed && k == 1) {
        if (lead == 0xE0) wellFormed = next >= 0xA0;
        if (lead == 0xED) wellFormed = next < 0xA0;
        if (lead == 0xF0) wellFormed = next >= 0x90;
        if (lead == 0xF4) wellFormed = next < 0x90;
      }
    }
    i += wellFormed ? length : 1;
    ++count;
  }
  return count;
}

}  // namespace

TTextExtent SyntheticTextExtent(int size, int pixelsPerInch, std::string_view text) {
  // size × dpi fits 64 bits for any two ints, so the em is rounded exactly in
  // integers (half to even) rather than through a double. A negative size
  // (or resolution) measures as its magnitude: an extent is never negative.
  const std::int64_t product = std::llabs(static_cast<std::int64_t>(size) * pixelsPerInch);
  std::int64_t em = product / 72;
  const std::int64_t rest = product % 72;
  if (rest > 36 || (rest == 36 && em % 2 != 0)) ++em;
  const std::int64_t charWidth = (em + 1) / 2;
  return TTextExtent{MulChecked(CodePointCount(text), charWidth), em + em / 4};
}

}  // namespace vcl
