#include "Trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "InputText.h"
#include "vcl/Dialogs.h"
#include "vcl/Printer.h"
#include "vcl/PropertyText.h"
#include "vcl/Screen.h"
#include "vcl/Utf8.h"
#include "vcl/WinControl.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/RulerRef.h"
#include "vkrulers/VkRulers.h"

namespace vkruler {
namespace {

using Json = nlohmann::ordered_json;
using vcl::QuotedText;
using vcl::TPropInfo;
using vcl::TPropKind;
using vcl::TPropValue;
using vkrulers::THRuler;
using vkrulers::TVRuler;

// A line that is not a good command; the run stops there.
class EBadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Output

// Raised by a record that would take the output past its limit. It is no
// std::exception, so that nothing on its way out mistakes it for an error of
// the ruler's, and it ends the run.
struct TOutputLimitReached {};

// Writes each record as one line of JSON while it is open, up to a number of bytes.
class TJsonLines : public vcl::recording::TRecordSink {
 public:
  TJsonLines(std::ostream& out, std::uint64_t limit) : FOut(out), FLimit(limit) {}

  // Nothing is written after this: the clean-up at the end of a run is not part of the trace.
  void Close() { FOpen = false; }

  std::uint64_t Limit() const { return FLimit; }

  // Raises TOutputLimitReached, writing nothing, for a record that would take
  // the output past the limit, and for every record after it.
  void Write(const Json& record) {
    if (!FOpen) return;
    if (FFull) throw TOutputLimitReached{};
    // Texts come from the script, which is checked to be UTF-8; the
    // replacement only guards against a byte the platform might add.
    std::string line = record.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    if (line.size() > FLimit - FWritten) {
      FFull = true;
      throw TOutputLimitReached{};
    }
    FWritten += line.size();
    FOut << line;
  }

  void Record(const vcl::recording::TRecord& record) override {
    std::visit([this](const auto& r) { Write(ToJson(r)); }, record);
  }

 private:
  static std::string Rgb(vcl::TColor color) { return vcl::ColorToText(vcl::ColorToRGB(color)); }
  static Json OptionalRgb(const std::optional<vcl::TColor>& color) {
    return color ? Json(Rgb(*color)) : Json(nullptr);
  }

  static Json ToJson(const vcl::recording::TLineRecord& r) {
    return {{"op", "line"}, {"canvas", r.Canvas}, {"x0", r.From.X},   {"y0", r.From.Y},
            {"x1", r.To.X}, {"y1", r.To.Y},       {"pen", Rgb(r.Pen)}};
  }
  static Json ToJson(const vcl::recording::TRectRecord& r) {
    return {{"op", "rect"},
            {"canvas", r.Canvas},
            {"left", r.Rect.Left},
            {"top", r.Rect.Top},
            {"right", r.Rect.Right},
            {"bottom", r.Rect.Bottom},
            {"pen", OptionalRgb(r.Pen)},
            {"brush", OptionalRgb(r.Brush)}};
  }
  static Json ToJson(const vcl::recording::TTextRecord& r) {
    return {{"op", "text"},   {"canvas", r.Canvas},    {"x", r.At.X},
            {"y", r.At.Y},    {"text", r.Text},        {"font", r.Font},
            {"size", r.Size}, {"color", Rgb(r.Color)}, {"background", OptionalRgb(r.Background)}};
  }
  static Json ToJson(const vcl::recording::TFrameRecord& r) {
    return {{"op", "frame"},
            {"canvas", r.Canvas},
            {"left", r.Rect.Left},
            {"top", r.Rect.Top},
            {"right", r.Rect.Right},
            {"bottom", r.Rect.Bottom},
            {"topleft", Rgb(r.TopLeft)},
            {"bottomright", Rgb(r.BottomRight)},
            {"width", r.Width}};
  }
  static Json ToJson(const vcl::recording::TJobRecord& r) {
    switch (r.Event) {
      case vcl::recording::TJobEvent::Begin:
        return {{"op", "begindoc"}};
      case vcl::recording::TJobEvent::End:
        return {{"op", "enddoc"}};
      case vcl::recording::TJobEvent::Abort:
        break;
    }
    return {{"op", "abortdoc"}};
  }

  std::ostream& FOut;
  const std::uint64_t FLimit;
  std::uint64_t FWritten = 0;
  bool FOpen = true;
  bool FFull = false;
};

// A real as `props` and `result` write it: a number that reads back to the
// same double, or "nan", "inf", "-inf".
Json RealJson(double value) {
  return std::isfinite(value) ? Json(value) : Json(vcl::RealToText(value));
}

// A property's value as `props` writes it.
Json PropJson(const vcl::TPersistent& object, const TPropInfo& prop) {
  if (prop.Kind == TPropKind::Object) {
    Json members = Json::object();
    if (!prop.ConstObject) return members;
    const vcl::TPersistent& sub = prop.ConstObject(object);
    for (const TPropInfo& p : sub.PublishedProperties()) {
      std::string key(p.Name);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      members[key] = PropJson(sub, p);
    }
    return members;
  }
  const TPropValue value = vcl::GetPropValue(object, prop);
  if (const auto* real = std::get_if<double>(&value)) return RealJson(*real);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const std::int64_t number = std::get<std::int64_t>(value);
  if (prop.Kind == TPropKind::Color) return vcl::PropValueToText(prop, value);
  // An ordinal that names no member stays a number.
  if (prop.Kind == TPropKind::Enumeration && prop.Enum) {
    if (const auto name = prop.Enum->NameOf(number)) return std::string(*name);
  }
  return number;
}

// ---------------------------------------------------------------------------
// Script text

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The words of one line, comments left out.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    if (line[i] == '"') {
      std::string word;
      bool closed = false;
      for (++i; i < line.size();) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) throw EBadInput("a quoted word has no closing double quote");
      if (i < line.size() && !IsBlank(line[i])) {
        throw EBadInput(
            "a closing double quote must be followed by a blank or the end of the line");
      }
      words.push_back(std::move(word));
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    const std::string_view word = line.substr(i, end - i);
    // A comment: a '#' that begins the line, or a word that begins with '#'
    // and is not a #RRGGBB colour.
    if (word.front() == '#' && (words.empty() || !vcl::IsHexColorText(word))) break;
    if (word.find('"') != std::string_view::npos) {
      throw EBadInput("a double quote may only begin a word" +
                      (vcl::IsUtf8(word) ? ": " + QuotedText(word) : std::string()));
    }
    words.emplace_back(word);
    i = end;
  }
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (!vcl::IsUtf8(words[k])) {
      // The word itself is left out: its bytes would not be text either.
      throw EBadInput("word " + std::to_string(k + 1) + " is not valid UTF-8 text");
    }
  }
  return words;
}

// ---------------------------------------------------------------------------
// Argument types of the commands, described as properties so that they read
// with the property grammar.

TPropInfo Arg(std::string_view name, TPropKind kind, const vcl::TEnumInfo* info = nullptr) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.MinValue = INT32_MIN;
  p.MaxValue = INT32_MAX;
  p.Enum = info;
  return p;
}

struct TArgs {
  TPropInfo Int = Arg("an integer", TPropKind::Integer);
  TPropInfo Real = Arg("a real", TPropKind::Real);
  TPropInfo Bool = Arg("a boolean", TPropKind::Boolean);
  TPropInfo Color = Arg("a colour", TPropKind::Color);
  TPropInfo Bevel = Arg("a bevel cut", TPropKind::Enumeration, &vcl::TBevelCutInfo);
};

const TArgs& Args() {
  static const TArgs args;
  return args;
}

// A parameter of a command: its name in the usage text and its type.
struct TParam {
  std::string_view Name;
  const TPropInfo* Type;
};

// ---------------------------------------------------------------------------
// The run

class TRun;

// A method that `call` reaches.
struct TMethod {
  std::string_view Name;
  std::vector<TParam> Params;
  bool NeedsRuler;
  Json (*Invoke)(TRun&, const std::vector<TPropValue>&);
};

// A command of the script. A parameter without a type is a word the command reads itself.
struct TCommand {
  std::string_view Name;
  std::vector<TParam> Params;
  bool NeedsRuler;
  void (TRun::*Do)(const TCommand& command, const std::vector<std::string>& words);
};

const std::vector<TCommand>& Commands();

// The application-wide state a run replaces: the screen, the printer and the
// ShowMessage handler, put back when the run ends however it ends.
class TGlobals {
 public:
  explicit TGlobals(TJsonLines& sink) : FScreen(vcl::Screen()) {
    auto backend = std::make_unique<vcl::recording::TRecordingPrinter>(&sink, vcl::TPrinterCaps{});
    Printer = backend.get();
    auto printer = std::make_unique<vcl::TPrinter>(std::move(backend));
    FHandler = vcl::SetShowMessageHandler([&sink](std::string_view text) {
      sink.Write({{"op", "message"}, {"text", text}});
    });
    FPrinter = vcl::SetPrinter(std::move(printer));
    vcl::Screen().SetWidth(1920);
    vcl::Screen().SetPixelsPerInch(96);
  }
  ~TGlobals() {
    vcl::Screen() = FScreen;
    vcl::SetPrinter(std::move(FPrinter));
    vcl::SetShowMessageHandler(std::move(FHandler));
  }
  TGlobals(const TGlobals&) = delete;
  TGlobals& operator=(const TGlobals&) = delete;

  // The backend of the run's printer (owned by the installed TPrinter).
  vcl::recording::TRecordingPrinter* Printer = nullptr;

 private:
  vcl::TScreen FScreen;
  std::unique_ptr<vcl::TPrinter> FPrinter;
  vcl::TShowMessageHandler FHandler;
};

class TRun {
 public:
  TRun(std::ostream& out, std::ostream& err, std::string_view source, std::uint64_t maxOutput);
  ~TRun();
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  int Execute(std::string_view script);

  // Runs `f` on the ruler as its own class.
  template <class F>
  decltype(auto) OnRuler(F&& f) {
    return FRuler->Visit(std::forward<F>(f));
  }

 private:
  friend const std::vector<TCommand>& Commands();

  void Line(const std::vector<std::string>& words);
  // Checks that `words` holds `skip` words and then one for each of `params`;
  // `usage` is the command as the message shows it.
  static void CheckCount(const std::vector<std::string>& words, std::size_t skip,
                         std::span<const TParam> params, const std::string& usage);
  // The values of the typed parameters, read from the words after the first `skip`.
  static std::vector<TPropValue> Values(const std::vector<std::string>& words, std::size_t skip,
                                        std::span<const TParam> params);
  void NeedRuler(std::string_view command) const;
  // Runs `action`; an error that leaves it becomes an `exception` record.
  template <class F>
  void Guarded(F&& action);

  void Screen(const TCommand& command, const std::vector<std::string>& words);
  void Printer(const TCommand& command, const std::vector<std::string>& words);
  void Owner(const TCommand& command, const std::vector<std::string>& words);
  void Create(const TCommand& command, const std::vector<std::string>& words);
  void Set(const TCommand& command, const std::vector<std::string>& words);
  void Paint(const TCommand& command, const std::vector<std::string>& words);
  void Print(const TCommand& command, const std::vector<std::string>& words);
  void Call(const TCommand& command, const std::vector<std::string>& words);
  void Dump(const TCommand& command, const std::vector<std::string>& words);

  std::ostream& FErr;
  std::string FSource;
  TJsonLines FSink;
  TGlobals FGlobals;
  std::unique_ptr<vcl::TForm> FForm;
  std::optional<vkrulers::TRulerRef> FRuler;
  vcl::TGraphicControl* FControl = nullptr;
  std::size_t FLine = 0;
  std::size_t FCreateLine = 0;  // the line of the create, good or failed
};

const std::vector<TCommand>& Commands() {
  const TArgs& a = Args();
  static const std::vector<TCommand> commands{
      {"screen", {{"WIDTH", &a.Int}, {"PPI", &a.Int}}, false, &TRun::Screen},
      {"printer",
       {{"HORZRES", &a.Int},
        {"VERTRES", &a.Int},
        {"HORZSIZE", &a.Int},
        {"VERTSIZE", &a.Int},
        {"LOGPIXELSX", &a.Int},
        {"LOGPIXELSY", &a.Int}},
       false,
       &TRun::Printer},
      {"owner", {{"COLOR", &a.Color}}, false, &TRun::Owner},
      {"create", {{"CLASS", nullptr}}, false, &TRun::Create},
      {"set", {{"NAME", nullptr}, {"VALUE", nullptr}}, true, &TRun::Set},
      {"paint", {}, true, &TRun::Paint},
      {"print",
       {{"XOFFSET", &a.Real}, {"YOFFSET", &a.Real}, {"DOBEGINDOC", &a.Bool}, {"DOENDDOC", &a.Bool}},
       true,
       &TRun::Print},
      // The method decides what follows its name, and whether it needs the ruler.
      {"call", {{"NAME", nullptr}}, false, &TRun::Call},
      {"dump", {}, true, &TRun::Dump},
  };
  return commands;
}

vcl::TColor ColorArg(const TPropValue& v) {
  return static_cast<vcl::TColor>(std::get<std::int64_t>(v));
}

Json ColorResult(vcl::TColor color) {
  return vcl::ColorToText(color);
}

const std::vector<TMethod>& Methods() {
  const TArgs& a = Args();
  static const std::vector<TMethod> methods{
      {"RaiseToPower",
       {{"BASE", &a.Real}, {"EXPONENT", &a.Real}},
       false,
       [](TRun&, const std::vector<TPropValue>& v) {
         return RealJson(vkrulers::RaiseToPower(std::get<double>(v[0]), std::get<double>(v[1])));
       }},
      {"DoubleToString",
       {{"VALUE", &a.Real}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         return Json(
             run.OnRuler([&](auto& r) { return r.DoubleToString(std::get<double>(v[0])); }));
       }},
      {"SetProperDecimals",
       {},
       true,
       [](TRun& run, const std::vector<TPropValue>&) {
         return Json(run.OnRuler([](auto& r) { return r.SetProperDecimals(); }));
       }},
      {"ProperColor",
       {{"COLOR", &a.Color}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         return ColorResult(run.OnRuler([&](auto& r) { return r.ProperColor(ColorArg(v[0])); }));
       }},
      {"HighLightColor",
       {{"COLOR", &a.Color}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         return ColorResult(run.OnRuler([&](auto& r) { return r.HighLightColor(ColorArg(v[0])); }));
       }},
      {"ShadowColor",
       {{"COLOR", &a.Color}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         return ColorResult(run.OnRuler([&](auto& r) { return r.ShadowColor(ColorArg(v[0])); }));
       }},
      {"SetBevel",
       {{"INNER", &a.Bevel}, {"OUTER", &a.Bevel}, {"WIDTH", &a.Int}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         run.OnRuler([&](auto& r) {
           r.SetBevel(static_cast<vcl::TBevelCut>(std::get<std::int64_t>(v[0])),
                      static_cast<vcl::TBevelCut>(std::get<std::int64_t>(v[1])),
                      std::get<std::int64_t>(v[2]));
         });
         return Json(nullptr);
       }},
  };
  return methods;
}

std::string NameList(const auto& items) {
  std::string list;
  for (const auto& item : items) {
    if (!list.empty()) list += ", ";
    list += item.Name;
  }
  return list;
}

std::string Usage(std::string_view head, std::span<const TParam> params) {
  std::string usage(head);
  for (const TParam& p : params) usage.append(" ").append(p.Name);
  return usage;
}

TRun::TRun(std::ostream& out, std::ostream& err, std::string_view source, std::uint64_t maxOutput)
    : FErr(err), FSource(source), FSink(out, maxOutput), FGlobals(FSink) {
  FForm = std::make_unique<vcl::TForm>(nullptr);
  FForm->SetColor(vcl::clBtnFace);
  FForm->SetSurface(std::make_shared<vcl::recording::TRecordingSurface>(&FSink));
  FForm->OnControlPaint = [this](vcl::TControl&, vcl::TPaintPhase phase) {
    if (phase == vcl::TPaintPhase::Begin) FSink.Write({{"op", "paint"}});
  };
}

TRun::~TRun() {
  FSink.Close();
  // A job the script left open is abandoned; being clean-up, it is not recorded.
  vcl::Printer().Abort();
  // The form destroys the ruler; FGlobals then puts back what the run replaced.
  FForm.reset();
}

int TRun::Execute(std::string_view script) {
  std::size_t start = 0;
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

void TRun::Line(const std::vector<std::string>& words) {
  for (const TCommand& command : Commands()) {
    if (command.Name != words[0]) continue;
    // Call counts its words once it knows the method.
    if (command.Name != "call") {
      CheckCount(words, 1, command.Params, Usage(command.Name, command.Params));
    }
    if (command.NeedsRuler) NeedRuler(command.Name);
    (this->*command.Do)(command, words);
    return;
  }
  throw EBadInput("unknown command " + QuotedText(words[0]) + "; the commands are " +
                  NameList(Commands()));
}

void TRun::CheckCount(const std::vector<std::string>& words, std::size_t skip,
                      std::span<const TParam> params, const std::string& usage) {
  const std::size_t given = words.size() - skip;
  if (given < params.size()) {
    throw EBadInput(std::string(params[given].Name) + " is missing (usage: " + usage + ")");
  }
  if (given > params.size()) {
    throw EBadInput("too many words: " + QuotedText(words[skip + params.size()]) +
                    " is one more than the command takes (usage: " + usage + ")");
  }
}

std::vector<TPropValue> TRun::Values(const std::vector<std::string>& words, std::size_t skip,
                                     std::span<const TParam> params) {
  std::vector<TPropValue> values;
  for (std::size_t k = 0; k < params.size(); ++k) {
    if (!params[k].Type) continue;
    try {
      values.push_back(vcl::PropValueFromText(*params[k].Type, words[skip + k], params[k].Name));
    } catch (const vcl::EConvertError& e) {
      throw EBadInput(e.what());
    }
  }
  return values;
}

void TRun::NeedRuler(std::string_view command) const {
  if (FControl) return;
  const std::string why = FCreateLine
                              ? "the create at line " + std::to_string(FCreateLine) + " failed"
                              : "no create came before this line";
  throw EBadInput(QuotedText(command) + " needs a ruler, and there is none: " + why);
}

template <class F>
void TRun::Guarded(F&& action) {
  try {
    action();
  } catch (const TOutputLimitReached&) {
    throw;
  } catch (const std::exception& e) {
    FSink.Write({{"op", "exception"}, {"message", e.what()}});
  } catch (...) {
    FSink.Write({{"op", "exception"}, {"message", "unknown error"}});
  }
}

void TRun::Screen(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = Values(words, 1, command.Params);
  vcl::Screen().SetWidth(static_cast<int>(std::get<std::int64_t>(v[0])));
  vcl::Screen().SetPixelsPerInch(static_cast<int>(std::get<std::int64_t>(v[1])));
}

void TRun::Printer(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = Values(words, 1, command.Params);
  const auto at = [&](std::size_t k) { return static_cast<int>(std::get<std::int64_t>(v[k])); };
  FGlobals.Printer->SetCaps(vcl::TPrinterCaps{at(0), at(1), at(2), at(3), at(4), at(5)});
}

void TRun::Owner(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = Values(words, 1, command.Params);
  Guarded([&] { FForm->SetColor(ColorArg(v[0])); });
}

void TRun::Create(const TCommand&, const std::vector<std::string>& words) {
  if (FControl) {
    throw EBadInput("a second create: the ruler was created at line " +
                    std::to_string(FCreateLine));
  }
  const std::string& name = words[1];
  if (name != "THRuler" && name != "TVRuler") {
    throw EBadInput("unknown class " + QuotedText(name) + "; the classes are THRuler, TVRuler");
  }
  FCreateLine = FLine;
  // The form owns the ruler and destroys it.
  Guarded([&] {
    if (name == "THRuler") {
      FRuler = *new THRuler(FForm.get());
    } else {
      FRuler = *new TVRuler(FForm.get());
    }
    FControl = &FRuler->Control();
  });
}

void TRun::Set(const TCommand&, const std::vector<std::string>& words) {
  const std::string& name = words[1];
  const vcl::TPropTarget target = vcl::ResolveProperty(*FControl, name);
  if (!target.Prop) {
    throw EBadInput("unknown property " + QuotedText(name) + " of " +
                    std::string(FControl->ClassName()));
  }
  TPropValue value;
  try {
    value = vcl::PropValueFromText(*target.Prop, words[2], name);
  } catch (const vcl::EConvertError& e) {
    throw EBadInput(e.what());
  }
  if (!target.Prop->Set) throw EBadInput("property " + name + " is read-only");
  Guarded([&] { vcl::SetPropValue(*target.Object, *target.Prop, value); });
}

void TRun::Paint(const TCommand&, const std::vector<std::string>&) {
  Guarded([&] { FControl->Paint(); });
}

void TRun::Print(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = Values(words, 1, command.Params);
  Guarded([&] {
    OnRuler([&](auto& r) {
      r.Print(std::get<double>(v[0]), std::get<double>(v[1]), std::get<bool>(v[2]),
              std::get<bool>(v[3]));
    });
  });
}

void TRun::Call(const TCommand&, const std::vector<std::string>& words) {
  if (words.size() < 2) throw EBadInput("NAME is missing (usage: call NAME ARGS...)");
  const std::string& name = words[1];
  for (const TMethod& method : Methods()) {
    if (method.Name != name) continue;
    CheckCount(words, 2, method.Params, Usage("call " + name, method.Params));
    if (method.NeedsRuler) NeedRuler("call " + name);
    const auto values = Values(words, 2, method.Params);
    Guarded([&] {
      FSink.Write(
          {{"op", "result"}, {"call", method.Name}, {"value", method.Invoke(*this, values)}});
    });
    return;
  }
  throw EBadInput("unknown method " + QuotedText(name) + "; the methods are " +
                  NameList(Methods()));
}

void TRun::Dump(const TCommand&, const std::vector<std::string>&) {
  Guarded([&] {
    Json values = Json::object();
    // The published properties, then the place, which the table leaves to the control.
    for (const auto table : {FControl->PublishedProperties(), FControl->PlacementProperties()}) {
      for (const TPropInfo& p : table) values[std::string(p.Name)] = PropJson(*FControl, p);
    }
    OnRuler([&](auto& r) {
      values["PrintOffsetX"] = r.PrintOffsetX();
      values["PrintOffsetY"] = r.PrintOffsetY();
    });
    FSink.Write({{"op", "props"}, {"class", FControl->ClassName()}, {"values", values}});
  });
}

}  // namespace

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
    TRun run(FOut, FErr, FSource, FMaxOutput);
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
