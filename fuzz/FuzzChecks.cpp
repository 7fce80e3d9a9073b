/*
 * Runs one fuzz input through the library and returns the first broken rule as text, or an empty
 * string. A trace script writes its records straight into TRecordChecker, which judges each one as
 * its line ends; the status, the error message and the restored application state are judged once
 * the run is over. Form text is read, painted on counting devices and written, and the result goes
 * through the same steps again so that the two written texts can be compared.
 */
#include "FuzzChecks.h"

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <streambuf>
#include <vector>

#include "CountingDevice.h"
#include "Trace.h"
#include "vcl/Dialogs.h"
#include "vcl/FormStream.h"
#include "vcl/GraphicControl.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vkrulers/Limits.h"
#include "vkrulers/RulerClasses.h"

namespace vkfuzz {
namespace {

constexpr std::string_view kSource = "fuzz";
constexpr std::string_view kFormFile = "fuzz.vkform";

// Records are parsed in full up to this many a run; past it only their `op`
// is read, which keeps a run of many passes quick to check.
constexpr std::size_t kParsedRecords = 2000;
// A record longer than this is a fault of its own (the longest is a `props`
// with a font name from the script, which cannot be this long).
constexpr std::size_t kMaxRecordLength = 1 << 20;

constexpr std::array<std::string_view, 12> kOps{"paint",    "rect",      "line",     "text",
                                                "frame",    "message",   "begindoc", "enddoc",
                                                "abortdoc", "exception", "result",   "props"};

// These are the ops that count towards the limit of drawings after one paint.
bool IsDrawing(std::string_view op) {
  return op == "rect" || op == "line" || op == "text" || op == "frame";
}

// Checks the JSON Lines of a trace as they are written, keeping none of them.
class TRecordChecker : public std::streambuf {
 public:
  // The limit covers one pass plus the script's own calls: CheckTraceScript adds 2 × 12 = 24
  // drawings to the bound of a pass.
  explicit TRecordChecker(std::int64_t drawingsPerPass) : FDrawingsPerPass(drawingsPerPass) {}

  // What is wrong with the records so far, or "".
  std::string Finish() {
    // A record is checked only when its line end arrives, so leftover bytes here are a record that
    // was never judged.
    if (FProblem.empty() && (!FLine.empty() || FOverlong))
      FProblem = "the last record has no line end";
    return FProblem;
  }

 protected:
  // The buffer has no put area, so single characters arrive here one at a time. not_eof keeps an
  // eof argument from looking like a failed write.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Put(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
    return n;
  }

 private:
  // Collects one record up to its line end. Bytes past kMaxRecordLength are dropped and only
  // flagged, which bounds the memory a runaway record can take.
  void Put(char c) {
    if (c != '\n') {
      if (FLine.size() < kMaxRecordLength)
        FLine += c;
      else
        FOverlong = true;
      return;
    }
    // Only the first problem is kept; later records are still counted but no longer checked.
    if (FProblem.empty()) Check();
    FLine.clear();
    FOverlong = false;
    ++FRecords;
  }

  void Fail(const std::string& what) {
    // FRecords is raised after the check, so adding 1 gives the record's number counted from 1.
    // The quoted part is cut to 200 bytes.
    FProblem = "record " + std::to_string(FRecords + 1) + ": " + what + ": " + FLine.substr(0, 200);
  }

  void Check() {
    if (FOverlong) return Fail("longer than " + std::to_string(kMaxRecordLength) + " bytes");
    std::string op;
    if (FRecords < kParsedRecords) {
      // With exceptions turned off, a syntax error comes back as a discarded value instead of
      // being thrown through the stream.
      const auto record = nlohmann::json::parse(FLine, nullptr, false);
      if (record.is_discarded() || !record.is_object()) return Fail("not a JSON object");
      const auto found = record.find("op");
      if (found == record.end() || !found->is_string()) return Fail("no op");
      op = found->get<std::string>();
      if (op == "text") {
        const auto text = record.find("text");
        if (text == record.end() || !text->is_string()) return Fail("a text without its text");
        if (text->get_ref<const std::string&>().size() > vkrulers::kMaxLabelLength)
          return Fail("a label longer than the longest a ruler makes");
      }
    } else {
      // The interpreter writes `op` first.
      constexpr std::string_view kHead = "{\"op\":\"";
      // The head is 7 bytes long, so in {"op":"line", the closing quote is found at 11 and the 4
      // bytes from 7 on give line.
      const std::size_t end = FLine.find('"', kHead.size());
      if (!FLine.starts_with(kHead) || end == std::string::npos) return Fail("no op first");
      op = FLine.substr(kHead.size(), end - kHead.size());
    }
    if (std::find(kOps.begin(), kOps.end(), op) == kOps.end()) return Fail("an unknown op");
    if (op == "paint") {
      // Each paint starts a new count. Drawings before the first paint count from zero as well,
      // and reaching the limit exactly is still allowed.
      FDrawings = 0;
    } else if (IsDrawing(op) && ++FDrawings > FDrawingsPerPass) {
      Fail("more drawings after one paint than a pass and the script's own calls can make");
    }
  }

  const std::int64_t FDrawingsPerPass;
  std::string FLine;
  bool FOverlong = false;
  std::size_t FRecords = 0;
  std::int64_t FDrawings = 0;
  std::string FProblem;
};

// The first `lines` lines of `text`.
std::string_view FirstLines(std::string_view text, std::size_t lines) {
  // end is the offset just past the last line end found. For "a\nb\nc" and 2 lines it goes 0, 2,
  // 4, which returns "a\nb\n"; a text with fewer line ends comes back whole.
  std::size_t end = 0;
  for (std::size_t n = 0; n < lines; ++n) {
    end = text.find('\n', end);
    if (end == std::string_view::npos) return text;
    ++end;
  }
  return text.substr(0, end);
}

// Counts line ends plus one, so an empty text has 1 line and "a\nb\n" has 3.
std::size_t LineCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Checks a status-2 message: one line, "vkruler trace: fuzz: line N: ...".
std::string CheckBadInputMessage(const std::string& err, std::size_t lines) {
  const std::string head = "vkruler trace: " + std::string(kSource) + ": line ";
  if (!err.starts_with(head) || !err.ends_with('\n') ||
      std::count(err.begin(), err.end(), '\n') != 1)
    return "status 2 without one message naming the line: " + err;
  std::size_t at = head.size();
  std::size_t line = 0;
  while (at < err.size() && err[at] >= '0' && err[at] <= '9') line = line * 10 + (err[at++] - '0');
  if (line == 0 || line > lines || err.compare(at, 2, ": ") != 0)
    return "the message names no line of the script: " + err;
  return "";
}

std::string ReadErrorProblem(const vcl::EReadError& e, std::string_view file,
                             std::string_view text) {
  const std::string what = e.what();
  if (e.File() != file || !what.starts_with(std::string(file) + ":"))
    return "a read error that does not name the file: " + what;
  if (e.Line() < 0 || static_cast<std::size_t>(e.Line()) > LineCount(text) + 1 ||
      (e.Line() > 0 && e.Column() < 1))
    return "a read error at a place outside the text: " + what;
  if (e.Reason().empty()) return "a read error without a reason";
  return "";
}

// Paints every control of `form` once on counting devices, each pass held to
// the bounds of vkrulers/Limits.h; a pass may end with a platform error.
std::string PaintWithinBounds(vcl::TForm& form) {
  TDeviceCounts counts;
  // The surface and its devices hold a reference to counts. detach is declared after counts, so on
  // every return it clears the surface before counts goes away.
  form.SetSurface(std::make_shared<TCountingSurface>(counts));
  // The devices count into this frame: the form must not keep them.
  struct TDetach {
    vcl::TForm& Form;
    ~TDetach() { Form.SetSurface(nullptr); }
  } detach{form};
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* control = dynamic_cast<vcl::TGraphicControl*>(form.Components(i));
    if (!control) continue;
    // The bounds hold for one pass, so each control starts from zero. Assigning in place matters,
    // because the devices refer to this very object.
    counts = {};
    try {
      control->Paint();
    } catch (const vcl::Exception&) {
      // A coordinate beyond 64 bits ends a pass with its error.
    } catch (const std::exception& e) {
      return std::string("a paint raised something other than a platform error: ") + e.what();
    }
    // Also reached after a pass that ended with a platform error, so the calls made before the
    // error still have to fit the bounds.
    if (counts.Calls() > vkrulers::kMaxDeviceCallsPerPass ||
        counts.Drawings > vkrulers::kMaxDrawingsPerPass)
      return "a paint of " + control->Name() + " made " + std::to_string(counts.Calls()) +
             " device calls, more than its bound";
    if (counts.LongestText > vkrulers::kMaxLabelLength)
      return "a paint of " + control->Name() + " wrote a text of " +
             std::to_string(counts.LongestText) + " bytes";
  }
  return "";
}

}  // namespace

std::string CheckTraceScript(std::string_view script) {
  script = FirstLines(script, kMaxTraceLines);
  // The screen is copied so that its values can be compared after the run; the printer is
  // remembered by address, as the same object has to be back.
  const vcl::TScreen screen = vcl::Screen();
  const vcl::TPrinter* printer = &vcl::Printer();
  bool handlerBack = false;
  // This handler captures a local variable, so nothing may return before the saved one is put back
  // below. It also serves as the probe's receiver.
  auto saved = vcl::SetShowMessageHandler([&](std::string_view) { handlerBack = true; });

  // Besides its passes, a script's only drawings are the rings of its SetBevel calls.
  TRecordChecker checker(vkrulers::kMaxDrawingsPerPass +
                         2 * static_cast<std::int64_t>(kMaxTraceLines));
  std::ostream out(&checker);
  struct TErrBuf : std::streambuf {
    std::string Text;
    int_type overflow(int_type c) override {
      if (!traits_type::eq_int_type(c, traits_type::eof())) Text += traits_type::to_char_type(c);
      return traits_type::not_eof(c);
    }
  } errBuf;
  std::ostream err(&errBuf);

  std::string problem;
  int status = -1;
  try {
    // kSource goes in as the script's name, which CheckBadInputMessage later expects at the head
    // of the message.
    status = vkruler::TTrace(script, out, err, std::string(kSource)).Run();
  } catch (const std::exception& e) {
    problem = std::string("an exception escaped the run: ") + e.what();
  } catch (...) {
    problem = "an exception escaped the run";
  }
  // The order decides which fault is reported: an escaped exception first, then the status and its
  // message, then the records, then the application's state.
  if (problem.empty()) {
    if (status == vkruler::kTraceOk) {
      if (!errBuf.Text.empty()) problem = "status 0 with a message: " + errBuf.Text;
    } else if (status == vkruler::kTraceBadInput) {
      problem = CheckBadInputMessage(errBuf.Text, LineCount(script));
    } else {
      problem = "status " + std::to_string(status);
    }
  }
  if (problem.empty()) problem = checker.Finish();

  // Reaches the lambda above, and sets handlerBack, if the run put that handler back.
  vcl::ShowMessage("probe");
  vcl::SetShowMessageHandler(std::move(saved));
  if (!problem.empty()) return problem;
  if (!handlerBack) return "the run did not put back the ShowMessage handler";
  if (&vcl::Printer() != printer) return "the run did not put back the printer";
  if (vcl::Printer().Printing()) return "the run left a print job open";
  const vcl::TScreen& now = vcl::Screen();
  if (now.Width() != screen.Width() || now.Height() != screen.Height() ||
      now.PixelsPerInch() != screen.PixelsPerInch())
    return "the run did not put back the screen";
  return "";
}

std::string CheckFormText(std::string_view text) {
  // Comes before the first read, so that the ruler classes are known when the text names them.
  vkrulers::RegisterRulerClasses();
  // Messages go nowhere while a check runs.
  const vcl::TQuietMessages quiet;

  std::unique_ptr<vcl::TForm> form;
  try {
    form = vcl::FormFromText(text, kFormFile);
  } catch (const vcl::EReadError& e) {
    // A refused text is a normal outcome as long as the error points to a proper place; nothing is
    // painted or written then.
    return ReadErrorProblem(e, kFormFile, text);
  } catch (const std::exception& e) {
    return std::string("reading raised something other than a read error: ") + e.what();
  }
  // Shown once, as a program shows a form it loaded: what it stores is what was seen.
  if (std::string problem = PaintWithinBounds(*form); !problem.empty()) return problem;

  std::string written;
  try {
    written = vcl::FormToText(*form);
  } catch (const std::exception& e) {
    return std::string("a form that reads cannot be written: ") + e.what();
  }
  try {
    // A read error was acceptable for the input but is a fault here, since this text came from
    // FormToText.
    const std::unique_ptr<vcl::TForm> again = vcl::FormFromText(written, "written.vkform");
    if (std::string problem = PaintWithinBounds(*again); !problem.empty()) return problem;
    const std::string rewritten = vcl::FormToText(*again);
    // Compared with the first written text and not with the input, which may spell the same form
    // in another way.
    if (rewritten != written)
      return "the form changes when it is written, read and written again:\n" + written +
             "--- became ---\n" + rewritten;
  } catch (const std::exception& e) {
    return std::string("the text written for a form does not read back: ") + e.what() + "\n" +
           written;
  }
  return "";
}

}  // namespace vkfuzz
