// What the render, print and demo-form commands share: the screen options,
// the form a command draws (a form file, the built-in demo, or one ruler made
// on the command line with --new and --set), the reading of numeric
// arguments, and how an error becomes a message and an exit status.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/GraphicControl.h"
#include "vcl/PaintContext.h"
#include "vcl/Screen.h"
#include "vcl/WinControl.h"

namespace vkruler {

// Exit statuses of the commands: the output could not be drawn or written.
inline constexpr int kOutputFailed = 1;
// An argument, or a form file that one names, is bad; nothing was written.
inline constexpr int kBadArgument = 2;

// Why render and print fail in a command built without the Cairo backend.
inline constexpr const char* kWithoutCairo =
    "this vkruler was built without the Cairo backend (VKRULERS_BUILD_CAIRO=OFF), so it "
    "cannot draw pictures or PDF pages";

// A bad argument: the command stops with status 2 and this message.
class EBadArgument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --screen-width and --screen-ppi, as given (read by ApplyScreenOptions).
struct TScreenOptions {
  std::string Width = "1920";
  std::string PixelsPerInch = "96";
};

// The widest screen and the finest screen resolution the commands accept.
inline constexpr int kMaxScreenWidth = 32767;
inline constexpr int kMaxScreenPixelsPerInch = 9600;

// Adds --screen-width and --screen-ppi; `pageWidth` tells that the command
// also takes "page" for the width, and has it by default.
void AddScreenOptions(CLI::App& command, TScreenOptions& options, bool pageWidth = false);

// The screen of the options' width and resolution, which a command's form
// paints with. Raises EBadArgument for a width or a resolution that is not a
// whole number in range. `width` replaces the width option when given.
vcl::TScreen CommandScreen(const TScreenOptions& options, std::optional<int> width = {});

// The screen resolution the options ask for; raises EBadArgument.
int ScreenPixelsPerInch(const TScreenOptions& options);

// Where a command's form comes from.
struct TFormOptions {
  std::string FormFile;               // FORM: a file, or - for standard input
  const CLI::Option* Form = nullptr;  // whether FORM was given, even empty
  std::string NewClass;               // --new: THRuler or TVRuler
  std::vector<std::string> Settings;  // --set NAME=VALUE, in the order given
};

// Adds FORM, --new and --set (which needs --new).
void AddFormOptions(CLI::App& command, TFormOptions& options);

// The form a command draws.
struct TCommandForm {
  std::unique_ptr<vcl::TForm> Form;
  // The ruler that --new made, on Form; null otherwise.
  vcl::TGraphicControl* NewRuler = nullptr;
};

// Loads FORM (from standard input for "-", within the form file's bound), or builds the ruler of
// --new on a clBtnFace form and assigns it the --set values in order, or builds the demo; the form
// paints with `context`. The ruler classes are registered first. Raises EBadArgument for a form
// file that cannot be read (with its FILE:LINE:COLUMN message) and for a bad --set.
TCommandForm MakeCommandForm(const TFormOptions& options, const vcl::TPaintContext& context);

// Assigns one "NAME=VALUE" to `control` through its property table, the
// words read as `vkruler trace` reads a set command. Raises EBadArgument
// naming the setting for an unknown property, a bad value, or a value whose
// paint fails.
void ApplySetting(vcl::TControl& control, std::string_view setting);

// The published graphic controls of `form` that RenderForm draws: visible,
// on visible windows.
std::vector<vcl::TGraphicControl*> VisibleGraphicControls(const vcl::TForm& form);

inline constexpr double kMillimetresPerInch = 25.4;

// A length on paper, as an option gives it.
struct TLength {
  double Millimetres = 0;
  std::string Text;
  std::string Unit;  // mm, cm or in, as written
};

// A number with a unit right after it (200mm, 20cm, 8in, 2.5e1mm) given to
// `option`, longer than 0 and at most 10 m; raises EBadArgument naming the
// option and the text otherwise.
TLength ParseLength(std::string_view option, std::string_view text);

// A decimal whole number from `min` to `max` given to `option`; raises
// EBadArgument naming the option and the text otherwise.
int IntArgument(std::string_view option, std::string_view text, int min, int max);

// Runs the body of the subcommand `name`. An EBadArgument ends it with status
// 2 and any other error with status 1, each with one line "vkruler NAME: what"
// on standard error, by throwing CLI::RuntimeError with the status.
void RunCommand(std::string_view name, const std::function<void()>& body);

// Where a command says what it wrote: standard output, or standard error when
// `output` is standard output itself (-o /dev/stdout), where the note would
// join the content. Asked before writing, as a replaced file is another file.
std::ostream& NoteStream(const std::string& output);

// A warning of the subcommand `name` on standard error.
void Warn(std::string_view name, std::string_view what);

}  // namespace vkruler
