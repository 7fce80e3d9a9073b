// The interpreter of `vkruler trace`: runs one ruler through a script of
// commands on the recording platform and writes every paint pass, drawing
// operation, message, print job event, error and result as JSON Lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vkruler {

// Exit statuses of a trace run.
inline constexpr int kTraceOk = 0;
// The records could not be written (the output stream failed).
inline constexpr int kTraceOutputFailed = 1;
// Bad input: a script that cannot be read, or a line that is not a good command.
inline constexpr int kTraceBadInput = 2;

// Limits that keep reading any script within bounded memory: the bytes of a
// script and of one line. A script or a line beyond them is bad input.
inline constexpr std::size_t kMaxTraceScriptSize = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxTraceLineLength = 65536;
// The most bytes of records a run writes unless told otherwise: 1 GiB, which
// no ordinary script reaches. A run that would write more stops as bad input.
inline constexpr std::uint64_t kDefaultMaxTraceOutput = std::uint64_t{1} << 30;

// One run of one script. A run leaves no state behind: the application's
// screen, printer and ShowMessage handler are put back as they were, and the
// owner form and the ruler are destroyed, whether the run succeeds or not.
class TTrace {
 public:
  // `source` names the script in messages (its path, or "-" for standard input).
  TTrace(std::string_view script, std::ostream& out, std::ostream& err,
         std::string source = "script");

  // The most bytes of records the run writes (kDefaultMaxTraceOutput unless
  // set). The record that would cross it is not written, and the run stops
  // there with a message, as at a bad line.
  void SetMaxOutput(std::uint64_t bytes) { FMaxOutput = bytes; }

  // Runs the script from its first line: records go to `out`, and a message
  // for bad input, naming the line, to `err`. Returns one of the statuses above.
  int Run();

 private:
  std::uint64_t FMaxOutput = kDefaultMaxTraceOutput;
  std::string FScript;
  std::ostream& FOut;
  std::ostream& FErr;
  std::string FSource;
};

// Reads the script at `path` ("-" for standard input) and runs it, writing at
// most `maxOutput` bytes of records; a script that cannot be read is bad input.
int RunTraceFile(const std::string& path, std::ostream& out, std::ostream& err,
                 std::uint64_t maxOutput = kDefaultMaxTraceOutput);

}  // namespace vkruler
