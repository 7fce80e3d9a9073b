// The commands of a trace script and the methods that `call` reaches: each
// one's parameters, whether it needs the ruler, and what it does.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TraceJson.h"
#include "TraceLexer.h"
#include "TraceRun.h"
#include "vcl/Bevel.h"
#include "vcl/Color.h"
#include "vcl/Properties.h"
#include "vcl/PropertyText.h"
#include "vkrulers/VkRulers.h"

namespace vkruler::trace {

using vcl::QuotedText;
using vcl::TPropInfo;
using vcl::TPropValue;
using vkrulers::THRuler;
using vkrulers::TVRuler;

// A command of the script. A parameter without a type is a word the command reads itself.
struct TCommand {
  std::string_view Name;
  std::vector<TParam> Params;
  // Line checks this before it calls Do, so a handler marked true uses FControl and FRuler without
  // a test of its own.
  bool NeedsRuler;
  void (TRun::*Do)(const TCommand& command, const std::vector<std::string>& words);
};

namespace {

// A method that `call` reaches.
struct TMethod {
  std::string_view Name;
  std::vector<TParam> Params;
  bool NeedsRuler;
  // The values come in the order of Params. Real parameters are read as double, and Int, Color and
  // Bevel ones as std::int64_t; a std::get of the wrong alternative throws
  // std::bad_variant_access.
  Json (*Invoke)(TRun&, const std::vector<TPropValue>&);
};

vcl::TColor ColorArg(const TPropValue& v) {
  return static_cast<vcl::TColor>(std::get<std::int64_t>(v));
}

// The table is built on the first call and then kept. Its parameters point into the object that
// Args() returns, which has to live as long. The lambdas capture nothing, which lets them be
// stored as plain function pointers.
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
         // OnRuler visits the ruler as its own class and the generic lambda is compiled for each,
         // so a method called this way has to exist on THRuler and TVRuler alike.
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
         return ColorJson(run.OnRuler([&](auto& r) { return r.ProperColor(ColorArg(v[0])); }));
       }},
      {"HighLightColor",
       {{"COLOR", &a.Color}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         return ColorJson(run.OnRuler([&](auto& r) { return r.HighLightColor(ColorArg(v[0])); }));
       }},
      {"ShadowColor",
       {{"COLOR", &a.Color}},
       true,
       [](TRun& run, const std::vector<TPropValue>& v) {
         return ColorJson(run.OnRuler([&](auto& r) { return r.ShadowColor(ColorArg(v[0])); }));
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
         // A method without a result still gets its `result` record, with null as the value.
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

}  // namespace

// VALUE of `set` has no type here because it depends on the property, which Set looks up first.
const std::vector<TCommand>& TRun::Commands() {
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

// Expects at least one word, which Execute ensures by skipping lines without any. Words are
// counted before the ruler is looked for, so a line wrong in both ways is reported for its count.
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

// Only an error from inside `action` becomes a record and lets the script go on. EBadInput is a
// std::exception too, so one thrown in there would be recorded and not stop the run; the handlers
// therefore read and check their words before they call this.
template <class F>
void TRun::Guarded(F&& action) {
  try {
    action();
  } catch (const TOutputLimitReached&) {
    // Without this clause catch (...) would swallow the limit and the script would run on.
    throw;
  } catch (const std::exception& e) {
    FSink.Write({{"op", "exception"}, {"message", e.what()}});
  } catch (...) {
    FSink.Write({{"op", "exception"}, {"message", "unknown error"}});
  }
}

// The context and the screen are local copies, so the change takes effect only once the screen is
// put back into the context and the context into the form. What is not set here, such as the
// context's printer, is carried over.
void TRun::Screen(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = ReadValues(words, 1, command.Params);
  vcl::TPaintContext context = FForm->PaintContext();
  vcl::TScreen screen = context.Screen();
  screen.SetWidth(static_cast<int>(std::get<std::int64_t>(v[0])));
  screen.SetPixelsPerInch(static_cast<int>(std::get<std::int64_t>(v[1])));
  context.SetScreen(screen);
  FForm->SetPaintContext(context);
}

void TRun::Printer(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = ReadValues(words, 1, command.Params);
  const auto at = [&](std::size_t k) { return static_cast<int>(std::get<std::int64_t>(v[k])); };
  // The caps are filled by position, so the order of the parameters in Commands() has to match the
  // order of these fields.
  FGlobals.Printer->SetCaps(vcl::TPrinterCaps{at(0), at(1), at(2), at(3), at(4), at(5)});
}

void TRun::Owner(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = ReadValues(words, 1, command.Params);
  Guarded([&] { FForm->SetColor(ColorArg(v[0])); });
}

void TRun::Create(const TCommand&, const std::vector<std::string>& words) {
  // FControl is set only by a create that succeeded, so a failed one may be followed by another
  // try.
  if (FControl) {
    throw EBadInput("a second create: the ruler was created at line " +
                    std::to_string(FCreateLine));
  }
  const std::string& name = words[1];
  if (name != "THRuler" && name != "TVRuler") {
    throw EBadInput("unknown class " + QuotedText(name) + "; the classes are THRuler, TVRuler");
  }
  // Noted before the attempt, so that NeedRuler can tell a failed create from none at all.
  FCreateLine = FLine;
  // The form owns the ruler and destroys it.
  Guarded([&] {
    if (name == "THRuler") {
      FRuler = *new THRuler(FForm.get());
    } else {
      FRuler = *new TVRuler(FForm.get());
    }
    // Comes last: if a constructor throws, FControl stays null and later commands that need the
    // ruler are refused.
    FControl = &FRuler->Control();
  });
}

// The property decides how the value is read, so it is looked up first. An unknown name or a
// read-only property ends the run, while an error from the setter itself is recorded and the
// script goes on.
void TRun::Set(const TCommand&, const std::vector<std::string>& words) {
  const std::string& name = words[1];
  const vcl::TPropTarget target = vcl::ResolveProperty(*FControl, name);
  if (!target.Prop) {
    throw EBadInput("unknown property " + QuotedText(name) + " of " +
                    std::string(FControl->ClassName()));
  }
  const TPropValue value = ReadValue(*target.Prop, words[2], name);
  if (!target.Prop->Set) throw EBadInput("property " + name + " is read-only");
  Guarded([&] { vcl::SetPropValue(*target.Object, *target.Prop, value); });
}

void TRun::Paint(const TCommand&, const std::vector<std::string>&) {
  Guarded([&] { FControl->Paint(); });
}

void TRun::Print(const TCommand& command, const std::vector<std::string>& words) {
  const auto v = ReadValues(words, 1, command.Params);
  Guarded([&] {
    FRuler->Print(std::get<double>(v[0]), std::get<double>(v[1]), std::get<bool>(v[2]),
                  std::get<bool>(v[3]));
  });
}

void TRun::Call(const TCommand&, const std::vector<std::string>& words) {
  // Line leaves `call` uncounted, so words[1] may not exist yet.
  if (words.size() < 2) throw EBadInput("NAME is missing (usage: call NAME ARGS...)");
  const std::string& name = words[1];
  for (const TMethod& method : Methods()) {
    if (method.Name != name) continue;
    // For `call RaiseToPower 2 3` there are four words: two are skipped, and the other two match
    // BASE and EXPONENT and become values[0] and values[1].
    CheckCount(words, 2, method.Params, Usage("call " + name, method.Params));
    if (method.NeedsRuler) NeedRuler("call " + name);
    const auto values = ReadValues(words, 2, method.Params);
    Guarded([&] {
      // The method runs while the record is being built, so if it throws, no `result` is written,
      // just the `exception` record.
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
    // Gathered in full before the one Write, so an error while reading a property leaves an
    // `exception` record and no partial `props`.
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

}  // namespace vkruler::trace
