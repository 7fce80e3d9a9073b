/*
 * Runs a trace script line by line and turns its first bad line, or an output that is full, into a
 * message and the bad-input status. The constructor builds a form whose surface, printer and
 * messages all report to one sink, FSink. Execute then splits each line into words and hands them
 * to Line, which finds the command and runs it. FSink is declared before FGlobals and FForm, which
 * keep pointers to it, and so outlives them.
 */
#include "TraceRun.h"

#include <ostream>

#include "Trace.h"
#include "TraceLexer.h"
#include "vcl/Color.h"
#include "vcl/PropertyText.h"

namespace vkruler::trace {

TGlobals::TGlobals(TJsonLines& sink) {
  auto backend = std::make_unique<vcl::recording::TRecordingPrinter>(&sink, vcl::TPrinterCaps{});
  Printer = backend.get();
  FPrinter = std::make_unique<vcl::TPrinter>(std::move(backend));
  // The setter returns the handler it replaces, which is kept here for the destructor to put back.
  FHandler = vcl::SetShowMessageHandler([&sink](std::string_view text) {
    sink.Write({{"op", "message"}, {"text", text}});
  });
}

TGlobals::~TGlobals() {
  vcl::SetShowMessageHandler(std::move(FHandler));
}

TRun::TRun(std::ostream& out, std::ostream& err, std::string_view source, std::uint64_t maxOutput)
    : FErr(err), FSource(source), FSink(out, maxOutput), FGlobals(FSink) {
  FForm = std::make_unique<vcl::TForm>(nullptr);
  // The screen of a run is 1920 pixels wide at 96 pixels per inch until the script says otherwise.
  FForm->SetPaintContext(vcl::TPaintContext(vcl::TScreen(1920, 1080, 96), &FGlobals.RunPrinter()));
  FForm->SetColor(vcl::clBtnFace);
  FForm->SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&FSink));
  FForm->OnControlPaint = [this](vcl::TControl&, vcl::TPaintPhase phase) {
    if (phase == vcl::TPaintPhase::Begin) FSink.Write({{"op", "paint"}});
  };
}

TRun::~TRun() {
  FSink.Close();
  // A job the script left open is abandoned; being clean-up, it is not recorded.
  FGlobals.RunPrinter().Abort();
  // The form destroys the ruler; FGlobals then puts back what the run replaced.
  FForm.reset();
}

int TRun::Execute(std::string_view script) {
  std::size_t start = 0;
  // The test is <= so that text ending in a newline still closes with an empty line: for "paint\n"
  // start becomes 6, the size, substr(6) is empty, and the break below ends the loop.
  while (start <= script.size()) {
    const std::size_t end = script.find('\n', start);
    const std::string_view text =
        script.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++FLine;
    try {
      if (text.size() > kMaxTraceLineLength) {
        throw EBadInput("the line is longer than " + std::to_string(kMaxTraceLineLength) +
                        " bytes");
      }
      const std::vector<std::string> words = SplitWords(text);
      if (!words.empty()) Line(words);
    } catch (const EBadInput& e) {
      FErr << "vkruler trace: " << FSource << ": line " << FLine << ": " << e.what() << '\n';
      return kTraceBadInput;
    } catch (const TOutputLimitReached&) {
      FErr << "vkruler trace: " << FSource << ": line " << FLine
           << ": the records reached the output limit of " << FSink.Limit()
           << " bytes (--max-output); the record that would pass it is not written\n";
      return kTraceBadInput;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return kTraceOk;
}

void TRun::NeedRuler(std::string_view command) const {
  if (FControl) return;
  // Lines count from 1, so an FCreateLine of 0 means that no create was tried.
  const std::string why = FCreateLine
                              ? "the create at line " + std::to_string(FCreateLine) + " failed"
                              : "no create came before this line";
  throw EBadInput(vcl::QuotedText(command) + " needs a ruler, and there is none: " + why);
}

}  // namespace vkruler::trace
