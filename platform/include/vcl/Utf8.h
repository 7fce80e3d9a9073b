// UTF-8 text: the one rule of what a well-formed sequence is, shared by form
// files, trace scripts, the synthetic font metrics and the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/Export.h"

namespace vcl {

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0
// when the bytes there are not one (a stray continuation byte, a cut-off
// sequence, an overlong form, a surrogate, a value above U+10FFFF) or `at` is
// past the end. A NUL is a sequence of one byte.
VCL_API std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) noexcept;

// True when the whole of `text` is well-formed UTF-8.
VCL_API bool IsUtf8(std::string_view text) noexcept;

// The characters of `text`; a byte that does not begin a well-formed sequence
// counts as one character of its own, as a renderer shows it as one
// replacement glyph.
VCL_API std::int64_t Utf8CharCount(std::string_view text) noexcept;

// `text` with each byte that does not begin a well-formed sequence, and each
// NUL, replaced by U+FFFD: one replacement glyph for each character that
// Utf8CharCount counts.
VCL_API std::string ValidUtf8(std::string_view text);

}  // namespace vcl
