// `vkruler trace SCRIPT`.
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Commands.h"
#include "Trace.h"
#include "vcl/PropertyText.h"

namespace vkruler {
namespace {

// In this raw string, backslashes and quotes stand for themselves, and the text ends at the first
// closing parenthesis followed directly by a double quote, so that pair must not occur inside. The
// exit statuses described at the end repeat the constants in Trace.h and have to change along with
// them.
constexpr const char* kTraceHelp =
    R"(Script: one command a line; blank lines are skipped. Words are separated by
blanks (spaces, tabs); a word may be written in double quotes, inside which \"
and \\ stand for a double quote and a backslash. A comment runs from a # that
begins the line, or from a word that begins with # and is not a #RRGGBB colour,
to the end of the line. Names are case-sensitive.

Commands:
  screen WIDTH PPI          Screen.Width and Screen.PixelsPerInch (default 1920 96)
  printer HORZRES VERTRES HORZSIZE VERTSIZE LOGPIXELSX LOGPIXELSY
                            the printer's capabilities: pixels, pixels, mm, mm,
                            pixels per inch, pixels per inch
                            (default 4960 7016 210 297 600 600, A4 at 600 dpi)
  owner COLOR               the owner form's colour (default clBtnFace); after
                            create, a ruler with ParentColor takes it (no paint)
  create CLASS              THRuler or TVRuler, owned by the form; once a script
  set NAME VALUE            a published property (inherited ones included),
                            or Font.Name, Font.Size, Font.Color
  paint                     calls the ruler's Paint
  print XOFFSET YOFFSET DOBEGINDOC DOENDDOC
                            calls Print (offsets in inches)
  call NAME ARGS...         RaiseToPower BASE EXPONENT (allowed before create),
                            DoubleToString VALUE, SetProperDecimals,
                            ProperColor COLOR, HighLightColor COLOR,
                            ShadowColor COLOR, SetBevel INNER OUTER WIDTH
  dump                      writes every published property, then PrintOffsetX
                            and PrintOffsetY

Values: a real is a whole word that strtod reads in the C locale (-0, 1e-5,
0x1p-3, inf, infinity, nan, each with an optional sign; a number too large for
a double is refused); an integer is an optional sign and decimal digits within
32 bits and within the property's own range (Decimals 0 to 255); a boolean is
true or false; an enumeration value is its member's name (dpTop, luActualMM,
bvRaised, alNone, ...); a colour is #RRGGBB or a colour constant (clBlack ...
clWhite, clBtnFace, clWindow, clWindowText, clBtnShadow, clBtnHighlight,
clHighlight, clHighlightText, clGrayText).

Output, one JSON object a line, "op" first: paint, rect, line, text, frame,
message, begindoc, enddoc, abortdoc, exception, result, props. An error that
leaves Paint, Print, a setter's paint or a call is written as "exception" and
the script goes on. Drawing colours are #RRGGBB; in props a system colour keeps
its name and a real that has no digits is "nan", "inf" or "-inf".

Exit status: 0 for a good run; 2 for bad input (the run stops at the bad line,
the message names the line, and the records written before it stay), for a
script that cannot be read, and for records that reach --max-output (those
before stay; the one that would pass it is not written); 1 when the records
cannot be written.
See docs/trace.md.)";

struct TTraceOptions {
  std::string Script;
  // Kept as text because of the suffix, and converted by ByteCount after parsing. It comes to
  // 1073741824, the same as kDefaultMaxTraceOutput, but the command passes its own limit to the
  // run, so changing that constant alone does not change the default here.
  std::string MaxOutput = "1G";
};

// A number of bytes: decimal digits and an optional K, M or G (KiB, MiB, GiB),
// powers of 1024. Nothing for any other text or a number beyond 64 bits.
std::optional<std::uint64_t> ByteCount(std::string_view text) {
  std::size_t end = 0;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
    const auto digit = static_cast<std::uint64_t>(text[end] - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. At the top of the
    // range, 18446744073709551615 is accepted and 18446744073709551616 is refused at its last
    // digit.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Without a leading digit there is no number, which refuses an empty text, a bare K and -1.
  if (end == 0) return std::nullopt;
  // When the digits run to the end, this is an empty view and the shift stays 0. The suffix must
  // match exactly, so 1k, 1KB, 1 K and 1.5G are refused.
  const std::string_view suffix = text.substr(end);
  int shift = 0;
  if (suffix == "K" || suffix == "KiB") {
    shift = 10;
  } else if (suffix == "M" || suffix == "MiB") {
    shift = 20;
  } else if (suffix == "G" || suffix == "GiB") {
    shift = 30;
  } else if (!suffix.empty()) {
    return std::nullopt;
  }
  // The shift would silently drop high bits. With G the largest number accepted is 17179869183;
  // 17179869184G would be 2 to the power 64 and come out as 0.
  if (value > (kMax >> shift)) return std::nullopt;
  return value << shift;
}

}  // namespace

void AddTraceCommand(CLI::App& app) {
  CLI::App* trace = app.add_subcommand(
      "trace",
      "Run a script of ruler commands and write every paint, drawing, message and "
      "result as JSON Lines");
  // Shared with the callback, because the parser fills the options in after this function has
  // returned.
  auto options = std::make_shared<TTraceOptions>();
  trace->add_option("SCRIPT", options->Script, "The script: a file, or - for standard input")
      ->required();
  // The default shown in the help is captured from the current value of MaxOutput, so the member's
  // initial value is the one place to change it.
  trace
      ->add_option("--max-output", options->MaxOutput,
                   "The most bytes of records to write: a number, with K, M or G for 1024, "
                   "1024^2 or 1024^3; a run that would write more stops with status 2")
      ->type_name("BYTES")
      ->capture_default_str();
  trace->footer(kTraceHelp);
  trace->callback([options] {
    // The limit is converted before the script is opened, so a bad value stops the command with no
    // input read and no record written.
    const std::optional<std::uint64_t> limit = ByteCount(options->MaxOutput);
    // This tests whether there is a value, not whether it is zero: a limit of 0 is a valid number
    // and goes on to the run.
    if (!limit) {
      std::cerr << "vkruler trace: --max-output " << vcl::QuotedText(options->MaxOutput)
                << ": expected a number of bytes, such as 1000000, 512M or 2G\n";
      // CLI11's RuntimeError carries only an exit status and App::exit prints nothing for it, so
      // the message has to be written first.
      throw CLI::RuntimeError(kTraceBadInput);
    }
    const int status = RunTraceFile(options->Script, std::cout, std::cerr, *limit);
    // RunTraceFile reports failure by its return value and has already written its message, so
    // only the status is passed on. A good run returns normally from the callback.
    if (status != kTraceOk) throw CLI::RuntimeError(status);
  });
}

}  // namespace vkruler
