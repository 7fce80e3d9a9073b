// The text of property values, as `vkruler trace` scripts and `--set NAME=VALUE`
// write them: reading a word as a value of a property's type, and writing a
// value back as a word that reads back to it.
//
// The grammar: a real is a whole word that strtod reads in the C locale ("-0",
// "1e-5", "0x1p-3", "inf", "nan", each with an optional sign); an integer is an
// optional sign and decimal digits within 32 bits and within the property's own
// MinValue..MaxValue; a boolean is "true" or "false"; an enumeration value is
// its member's name; a colour is "#RRGGBB" or the name of a colour constant;
// a string is the word itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vcl/Color.h"
#include "vcl/Export.h"
#include "vcl/Properties.h"

namespace vcl {

// A real number, or nothing when `text` is not wholly a real. A finite number
// too large for a double is refused rather than read as an infinity.
VCL_API std::optional<double> RealFromText(std::string_view text);
// A signed 32-bit integer written with decimal digits, or nothing.
VCL_API std::optional<std::int32_t> Int32FromText(std::string_view text);
// True for "#RRGGBB": a hash and six hexadecimal digits of either case.
VCL_API bool IsHexColorText(std::string_view text);
// A colour from "#RRGGBB" or a constant's name, or nothing.
VCL_API std::optional<TColor> ColorFromText(std::string_view text);

// Reads `text` as a value of `prop`'s type. Raises the error of
// RaiseInvalidValue otherwise; an Integer outside MinValue..MaxValue is
// refused here.
VCL_API TPropValue PropValueFromText(const TPropInfo& prop, std::string_view text,
                                     std::string_view path = {});

// The shortest text that reads back to `value`: "-0" for negative zero, and
// "nan", "inf" and "-inf" for the values that have no digits.
VCL_API std::string RealToText(double value);
// "#RRGGBB" (upper case) for a plain RGB value; a system colour's constant
// name; any other value as "0x" and its eight hexadecimal digits, which no
// colour word reads back, since only a form file can hold such a value.
VCL_API std::string ColorToText(TColor color);
// A value of `prop` in the grammar above; an enumeration ordinal without a
// member is written as its number.
VCL_API std::string PropValueToText(const TPropInfo& prop, const TPropValue& value);

// What a value of `prop`'s type is written as, for messages: "a real number",
// "an integer from 0 to 255", "true or false", "one of dpTop, ...", ...
VCL_API std::string ExpectedValueText(const TPropInfo& prop);

// The one error of a value that is not of a property's type: EConvertError
// with "invalid value WORD for NAME: expected ...", the word `text` as
// QuotedText shows it and NAME the property as `path` (its own name when
// `path` is empty). For an Object property, which takes no single value, the
// error says so.
[[noreturn]] VCL_API void RaiseInvalidValue(const TPropInfo& prop, std::string_view text,
                                            std::string_view path = {});

// The longest part of a user's text that a message repeats, in bytes.
inline constexpr std::size_t kMaxShownTextLength = 40;

// `text` as a message repeats what a user gave: whole when it is at most
// kMaxShownTextLength bytes, else its start, cut before a whole UTF-8
// character, and an ellipsis ("…").
VCL_API std::string ShortenedText(std::string_view text);

// `text` as a message shows a word: shortened as above, in double quotes,
// with quotes and backslashes escaped and any byte below 0x20 or 0x7F
// written as \xNN.
VCL_API std::string QuotedText(std::string_view text);
// A file's name as a message shows it: escaped and quoted as above, but
// whole, since a cut path no longer tells which file is meant.
VCL_API std::string QuotedPath(std::string_view path);

}  // namespace vcl
