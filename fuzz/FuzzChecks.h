// What one fuzz input must satisfy. The fuzz targets abort on a broken rule;
// the hardening tests replay the kept inputs through the same checks in the
// ordinary build.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vkfuzz {

// A script is run up to this many lines. Each command's work is bounded (at
// most two paint passes), so a script's is bounded by its length; the
// fuzzer's time limit is meant for one command that takes too long, not for
// many that each take their time. Twelve lines of the heaviest passes take
// about 10 s in the instrumented build.
inline constexpr std::size_t kMaxTraceLines = 12;

// Runs `script` (its first kMaxTraceLines lines) through the trace
// interpreter. Returns what is wrong, or an empty string when the run kept
// every rule: no exception escapes, the status is 0 or 2 with a message
// naming the line exactly when it is 2, every record is one JSON object with a
// known `op`, no paint pass draws more than its bound, and the application's
// screen and printer are as they were.
std::string CheckTraceScript(std::string_view script);

// Reads `text` as a form file (the ruler classes registered). Returns what is
// wrong, or an empty string when the rules hold: reading raises only
// vcl::EReadError, naming the file and a position inside the text; a form
// that reads is painted as a program shows it, written, read, painted and
// written again to the same text; and every paint stays within the bounds of
// a pass or ends with a vcl::Exception.
std::string CheckFormText(std::string_view text);

}  // namespace vkfuzz
