// A trace run as the command and the tests reach it: the script's bound, the
// script read from a file or standard input, and the status of the run.
#include "Trace.h"

#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "InputText.h"
#include "TraceRun.h"
#include "vcl/PropertyText.h"

namespace vkruler {

TTrace::TTrace(std::string_view script, std::ostream& out, std::ostream& err, std::string source)
    : FScript(script), FOut(out), FErr(err), FSource(std::move(source)) {}

int TTrace::Run() {
  if (FScript.size() > kMaxTraceScriptSize) {
    FErr << "vkruler trace: " << FSource << ": the script is larger than " << kMaxTraceScriptSize
         << " bytes\n";
    return kTraceBadInput;
  }
  int status;
  {
    trace::TRun run(FOut, FErr, FSource, FMaxOutput);
    status = run.Execute(FScript);
  }
  if (!FOut.flush()) {
    FErr << "vkruler trace: " << FSource << ": the records could not be written\n";
    return kTraceOutputFailed;
  }
  return status;
}

int RunTraceFile(const std::string& path, std::ostream& out, std::ostream& err,
                 std::uint64_t maxOutput) {
  std::string script;
  try {
    script = ReadInputText(path, kMaxTraceScriptSize);
  } catch (const TInputFailure& failure) {
    err << "vkruler trace: cannot " << (failure.Opening ? "open" : "read") << " the script "
        << vcl::QuotedPath(path) << ": " << std::strerror(failure.Error) << '\n';
    return kTraceBadInput;
  }
  TTrace trace(script, out, err, path);
  trace.SetMaxOutput(maxOutput);
  return trace.Run();
}

}  // namespace vkruler
