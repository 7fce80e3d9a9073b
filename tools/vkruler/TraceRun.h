// One run of a trace script: the state it replaces and puts back, the ruler
// and its owner form, and the script taken line by line. The commands that the
// lines name are in TraceCommands.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TraceJson.h"
#include "vcl/Dialogs.h"
#include "vcl/PaintContext.h"
#include "vcl/Printer.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"
#include "vcl/backends/Recording.h"
#include "vkrulers/RulerRef.h"

namespace vkruler::trace {

struct TCommand;

// What a run draws and reports with: its own recording printer, which the
// run's form hands its passes (the application's printer is left alone), and
// the ShowMessage handler it replaces, put back when the run ends however it ends.
class TGlobals {
 public:
  explicit TGlobals(TJsonLines& sink);
  ~TGlobals();
  TGlobals(const TGlobals&) = delete;
  TGlobals& operator=(const TGlobals&) = delete;

  // The backend of the run's printer (owned by RunPrinter).
  vcl::recording::TRecordingPrinter* Printer = nullptr;
  vcl::TPrinter& RunPrinter() { return *FPrinter; }

 private:
  std::unique_ptr<vcl::TPrinter> FPrinter;
  vcl::TShowMessageHandler FHandler;
};

class TRun {
 public:
  TRun(std::ostream& out, std::ostream& err, std::string_view source, std::uint64_t maxOutput);
  ~TRun();
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  // Runs `script` from its first line to its end or to its first bad line,
  // which the message on the error stream names. Returns a trace status.
  int Execute(std::string_view script);

  // Runs `f` on the ruler as its own class.
  template <class F>
  decltype(auto) OnRuler(F&& f) {
    return FRuler->Visit(std::forward<F>(f));
  }

 private:
  // The commands of the script, in the order their names are listed.
  static const std::vector<TCommand>& Commands();

  // Runs the command that the words of one line name.
  void Line(const std::vector<std::string>& words);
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

}  // namespace vkruler::trace
