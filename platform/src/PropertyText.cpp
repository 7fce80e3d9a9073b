/*
 * Converts property values to text and back, and words the errors for text or values that do not
 * fit. The property's kind picks the parser in PropValueFromText; each parser returns nothing on
 * bad input, and every such failure ends in RaiseInvalidValue. In the other direction,
 * PropValueToText goes first by the type the value holds. Text quoted in an error is shortened and
 * escaped on the way.
 */
#include "vcl/PropertyText.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vcl/Exceptions.h"
#include "vcl/NumberText.h"

namespace vcl {
namespace {

// The C locale, so that a real reads the same whatever locale the process runs in.
locale_t CLocale() {
  // Created once, on the first call, and kept for the life of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ExpectedValueText(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TPropKind::Real:
      return "a real number";
    case TPropKind::Integer:
      // A word reads as a 32-bit integer at most.
      return "an integer from " + IntToStr(std::max<std::int64_t>(prop.MinValue, INT32_MIN)) +
             " to " + IntToStr(std::min<std::int64_t>(prop.MaxValue, INT32_MAX));
    case TPropKind::Boolean:
      return "true or false";
    case TPropKind::Enumeration:
      if (prop.Enum) return "one of " + prop.Enum->NameList();
      return "a member of its enumeration, which has none";
    case TPropKind::Color:
      return "#RRGGBB or the name of a colour constant, such as clRed";
    case TPropKind::String:
      return "a string";
    case TPropKind::Object:
      break;
  }
  return "one of its own properties";
}

// Does not return: both branches throw. `path`, when given, replaces the bare property name in the
// message, so a nested property is named in full.
void RaiseInvalidValue(const TPropInfo& prop, std::string_view text, std::string_view path) {
  const std::string name(path.empty() ? prop.Name : path);
  if (prop.Kind == TPropKind::Object) {
    throw EConvertError(name +
                        " is an object and takes no single value: set one of its own properties");
  }
  throw EConvertError("invalid value " + QuotedText(text) + " for " + name + ": expected " +
                      ExpectedValueText(prop));
}

std::optional<double> RealFromText(std::string_view text) {
  // strtod skips leading blanks and stops at a NUL; neither is part of a real.
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  if (std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos) {
    return std::nullopt;
  }
  // strtod needs a terminating NUL, which a string_view does not promise.
  const std::string word(text);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // mistaken for a new one.
  errno = 0;
  const double value = strtod_l(word.c_str(), &end, CLocale());
  // The whole word must be used up: "12px" stops after "12" and is refused, as is a word with no
  // number, where `end` stays at the start.
  if (end != word.c_str() + word.size()) return std::nullopt;
  // "1e999" overflows and is refused, but a spelled-out "inf" sets no error and passes. An
  // underflow such as "1e-400" also sets ERANGE, yet its tiny or zero result is kept.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> Int32FromText(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  // Empty text or a sign alone has no digits.
  if (i == text.size()) return std::nullopt;
  // Accumulated as a negative number, whose range holds INT32_MIN.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 - (text[i] - '0');
    // Tested after each digit, so the 64-bit accumulator cannot overflow however long the text is.
    if (value < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  }
  if (!negative) {
    value = -value;
    // "2147483648" passes the loop as -2147483648, which only a negative number may be, and is
    // refused here.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

bool IsHexColorText(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

std::optional<TColor> ColorFromText(std::string_view text) {
  if (IsHexColorText(text)) {
    // Pairs start at 1, 3 and 5, past the '#': "#FF8000" gives 15 * 16 + 15 = 255, then 128, then
    // 0.
    const auto channel = [&](std::size_t at) {
      return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]);
    };
    return RGB(channel(1), channel(3), channel(5));
  }
  // A malformed hex form such as "#12" also ends up here and is looked up as a name.
  return ColorFromName(text);
}

TPropValue PropValueFromText(const TPropInfo& prop, std::string_view text, std::string_view path) {
  switch (prop.Kind) {
    case TPropKind::Real:
      if (const auto v = RealFromText(text)) return *v;
      break;
    case TPropKind::Integer:
      if (const auto v = Int32FromText(text); v && *v >= prop.MinValue && *v <= prop.MaxValue) {
        return std::int64_t{*v};
      }
      break;
    case TPropKind::Boolean:
      if (text == "true") return true;
      if (text == "false") return false;
      break;
    case TPropKind::Enumeration:
      if (const auto v = prop.Enum ? prop.Enum->ValueOf(text) : std::nullopt) {
        return std::int64_t{*v};
      }
      break;
    case TPropKind::Color:
      if (const auto v = ColorFromText(text)) return std::int64_t{*v};
      break;
    case TPropKind::String:
      return std::string(text);
    case TPropKind::Object:
      break;
  }
  // Reached by every case that broke out of the switch; since it throws, no return follows.
  RaiseInvalidValue(prop, text, path);
}

std::string RealToText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[32];
  // Without a precision, to_chars writes the shortest digits that read back as the same double, at
  // most 24 characters. It adds no NUL, so the end comes from `res.ptr`.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string ColorToText(TColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  char buf[16];
  if (IsRGBColor(color)) {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<unsigned>(GetRValue(color)),
                  static_cast<unsigned>(GetGValue(color)), static_cast<unsigned>(GetBValue(color)));
    return buf;
  }
  if (const auto name = ColorToName(color)) return std::string(*name);
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(bits));
  return buf;
}

// Accepts a value that does not fit the property, because CheckValue uses it to show the very
// value it refuses.
std::string PropValueToText(const TPropInfo& prop, const TPropValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return RealToText(*real);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const std::int64_t number = std::get<std::int64_t>(value);
  // The range test comes before the cast, which would otherwise turn a number too large for a
  // colour into a different colour.
  if (prop.Kind == TPropKind::Color && number >= INT32_MIN && number <= INT32_MAX) {
    return ColorToText(static_cast<TColor>(number));
  }
  if (prop.Kind == TPropKind::Enumeration && prop.Enum) {
    // A number with no member name falls through to its plain digits.
    if (const auto name = prop.Enum->NameOf(number)) return std::string(*name);
  }
  return IntToStr(number);
}

std::string ShortenedText(std::string_view text) {
  if (text.size() <= kMaxShownTextLength) return std::string(text);
  // The limit counts bytes, and the ellipsis comes on top of it. If the cut falls on the third
  // byte of a character, it moves back two and drops that character whole.
  std::size_t cut = kMaxShownTextLength;
  // Not inside a character: back up over continuation bytes to its first byte.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\u2026";
}

std::string QuotedText(std::string_view text) {
  // Shortened before escaping, so the cut cannot split an escape such as \x09.
  return QuotedPath(ShortenedText(text));
}

std::string QuotedPath(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, so that bytes from 0x80 up are not taken for control characters and UTF-8 text
    // passes unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(byte));
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace vcl
