/*
 * Turns the texts of vkruler's command line into lengths, whole numbers, a screen and a form, and
 * reports failures in one manner. The functions that add options bind them to fields of an option
 * structure, which must therefore live until parsing is over; the others read those fields
 * afterwards and throw EBadArgument, naming the option and quoting its text, for what they cannot
 * use. A form comes from a file, standard input, the built-in demo or a single new ruler with its
 * settings applied. RunCommand stands around a command's body and turns what it throws into a
 * message and an exit status.
 */
#include "CommandSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "DemoForm.h"
#include "InputText.h"
#include "vcl/FormStream.h"
#include "vcl/Properties.h"
#include "vcl/PropertyText.h"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

namespace vkruler {
namespace {

// Every property path `--set` can reach on `object`: its place, its own
// names, and the dotted names of its sub-objects' (Font.Name ...).
void CollectPropertyNames(const vcl::TPersistent& object, const std::string& prefix,
                          std::string& names) {
  for (const auto table : {object.PlacementProperties(), object.PublishedProperties()}) {
    for (const vcl::TPropInfo& prop : table) {
      if (prop.Kind == vcl::TPropKind::Object) {
        // The prefix grows by one name at each level, so Name within Font is listed as Font.Name.
        // An object property that offers no ConstObject is passed over, along with whatever it
        // holds.
        if (prop.ConstObject) {
          CollectPropertyNames(prop.ConstObject(object), prefix + std::string(prop.Name) + ".",
                               names);
        }
        continue;
      }
      // The string is shared by all levels of the recursion, so this test puts the comma right
      // between a sub-object's names and its neighbours' too.
      if (!names.empty()) names += ", ";
      names += prefix + std::string(prop.Name);
    }
  }
}

void CollectGraphicControls(const vcl::TWinControl& window,
                            std::vector<vcl::TGraphicControl*>& out) {
  for (vcl::TControl* control : window.Controls()) {
    // A hidden window is left out with everything inside it, even children that are visible
    // themselves.
    if (!control->Visible()) continue;
    if (auto* graphic = dynamic_cast<vcl::TGraphicControl*>(control)) {
      out.push_back(graphic);
    } else if (auto* child = dynamic_cast<vcl::TWinControl*>(control)) {
      CollectGraphicControls(*child, out);
    }
  }
}

}  // namespace

// Finds the end of the number by hand, so that the rest can be judged as a unit with a message of
// its own. "20cm" splits into 20 and cm and gives 200 mm. No sign is taken: "-5mm" leaves the
// number empty and is refused.
TLength ParseLength(std::string_view option, std::string_view text) {
  const auto bad = [&](const std::string& why) {
    return EBadArgument(std::string(option) + " " + vcl::QuotedText(text) + ": " + why);
  };
  const auto digits = [&](std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
  };
  // Digits with a decimal point and an exponent as they may come, then the unit.
  std::size_t end = digits(0);
  if (end < text.size() && text[end] == '.') end = digits(end + 1);
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    // The exponent counts only if digits follow it. "2e1mm" is 20 mm, while in "5em" the number
    // stays 5 and "em" is refused as an unknown unit.
    if (digits(exponent) > exponent) end = digits(exponent);
  }
  const std::string_view number = text.substr(0, end);
  const std::string_view unit = text.substr(end);

  double value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A number out of a double's range passes this test, so that a wrong unit is reported first and
  // the size is judged below.
  if (number.empty() || ec == std::errc::invalid_argument || ptr != number.data() + number.size()) {
    throw bad("expected a number and a unit, such as 200mm, 20cm or 8in");
  }
  double factor = 0;
  if (unit == "mm") {
    factor = 1;
  } else if (unit == "cm") {
    factor = 10;
  } else if (unit == "in") {
    factor = kMillimetresPerInch;
  } else if (unit.empty()) {
    throw bad("the unit is missing: write mm, cm or in after the number");
  } else if (unit.front() == ' ') {
    throw bad("write the unit right after the number, without a space, such as 200mm");
  } else {
    throw bad("unknown unit " + vcl::QuotedText(unit) + "; the units are mm, cm and in");
  }
  // On a range error from_chars leaves value unchanged, so it is set here to what the two checks
  // below refuse: "1e999mm" becomes infinity and is over 10 m, "1e-999mm" becomes 0 and is too
  // short.
  if (ec == std::errc::result_out_of_range) {
    // Beyond a double: too small for one with a negative exponent, too large otherwise.
    const bool tiny =
        number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
    value = tiny ? 0 : std::numeric_limits<double>::infinity();
  }
  // The longest length taken at all; where it goes decides what fits.
  constexpr double kMaxLengthMM = 10000.0;
  const double mm = value * factor;
  if (!(mm > 0)) throw bad("a length must be longer than 0");
  if (mm > kMaxLengthMM) throw bad("a length can be at most 10 m");
  return {mm, std::string(text), std::string(unit)};
}

int IntArgument(std::string_view option, std::string_view text, int min, int max) {
  const std::optional<std::int32_t> value = vcl::Int32FromText(text);
  // Both min and max are allowed themselves; a text that is no 32-bit number gets the same message
  // as one out of range.
  if (!value || *value < min || *value > max) {
    throw EBadArgument(std::string(option) + " " + vcl::QuotedText(text) +
                       ": expected a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max));
  }
  return *value;
}

void AddScreenOptions(CLI::App& command, TScreenOptions& options, bool pageWidth) {
  // Printing counts the screen as wide as the paper unless told otherwise, so
  // that a form prints at the size it has on the screen.
  if (pageWidth) options.Width = "page";
  // capture_default_str takes the value the field holds at this moment, so "page" has to be set
  // before it for the help to show it.
  command
      .add_option("--screen-width", options.Width,
                  std::string("Screen.Width in pixels: printing scales a ruler so that one as "
                              "wide as the screen is as wide as the page") +
                      (pageWidth ? "; page: as wide as the paper at --screen-ppi, so that a form "
                                   "prints at its size on the screen"
                                 : ""))
      ->type_name(pageWidth ? "PIXELS|page" : "PIXELS")
      ->capture_default_str();
  command
      .add_option("--screen-ppi", options.PixelsPerInch,
                  "Screen.PixelsPerInch: the screen's inches and millimetres, its font sizes, and "
                  "the inches that a control's Left and Top make on paper")
      ->type_name("PPI")
      ->capture_default_str();
}

int ScreenPixelsPerInch(const TScreenOptions& options) {
  return IntArgument("--screen-ppi", options.PixelsPerInch, 1, kMaxScreenPixelsPerInch);
}

vcl::TScreen CommandScreen(const TScreenOptions& options, std::optional<int> width) {
  const int ppi = ScreenPixelsPerInch(options);
  // A width passed in wins, and options.Width is then not read. The word "page" is no number, so a
  // caller that allows it must work out the width and pass it.
  const int pixels =
      width ? *width : IntArgument("--screen-width", options.Width, 1, kMaxScreenWidth);
  vcl::TScreen screen;
  screen.SetWidth(pixels);
  screen.SetPixelsPerInch(ppi);
  return screen;
}

void AddFormOptions(CLI::App& command, TFormOptions& options) {
  CLI::Option* form =
      command.add_option("FORM", options.FormFile,
                         "A form file to draw, or - to read it from standard input; without it, "
                         "the built-in demo form");
  // Kept because the text alone cannot tell a FORM given as an empty string from one left out;
  // MakeCommandForm asks the option's count.
  options.Form = form;
  CLI::Option* create = command
                            .add_option("--new", options.NewClass,
                                        "Draw one new ruler of this class (THRuler or TVRuler) "
                                        "instead of a form")
                            ->type_name("CLASS");
  command
      .add_option("--set", options.Settings,
                  "Assign a property of the --new ruler (or its Left or Top), as `vkruler "
                  "trace`'s set command does: --set LengthUnits=luActualMM --set Font.Size=8 "
                  "--set Color=#FFFFE0 (repeat for more; applied in order)")
      ->type_name("NAME=VALUE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->needs(create);
  // Together with needs() above, this makes the parser refuse --new beside FORM, and --set without
  // --new.
  create->excludes(form);
}

void ApplySetting(vcl::TControl& control, std::string_view setting) {
  const std::string shown = "--set " + vcl::QuotedText(setting);
  // The first = separates, so a value may contain more of them: "A=b=c" assigns "b=c" to A. An
  // empty value is passed on to the conversion, but an empty name is refused.
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw EBadArgument(shown + ": expected NAME=VALUE, such as XMax=50");
  }
  const std::string_view name = setting.substr(0, equals);
  const std::string_view text = setting.substr(equals + 1);

  const vcl::TPropTarget target = vcl::ResolveProperty(control, name);
  // An object property such as Font is refused like an unknown name: only the properties inside it
  // take a value.
  if (!target.Prop || target.Prop->Kind == vcl::TPropKind::Object) {
    std::string names;
    CollectPropertyNames(control, "", names);
    throw EBadArgument(shown + ": " + std::string(control.ClassName()) + " has no property " +
                       vcl::QuotedText(name) + " to set; its properties are " + names);
  }
  if (!target.Prop->Set) throw EBadArgument(shown + ": " + std::string(name) + " is read-only");
  vcl::TPropValue value;
  try {
    // Converted before anything is assigned, so a text that does not fit the property's kind
    // leaves the control as it was.
    value = vcl::PropValueFromText(*target.Prop, text, name);
  } catch (const vcl::EConvertError& e) {
    throw EBadArgument(shown + ": " + e.what());
  }
  try {
    // The object is the one the path led to, which for a dotted name is a sub-object and not the
    // control itself.
    vcl::SetPropValue(*target.Object, *target.Prop, value);
  } catch (const std::exception& e) {
    // A setter repaints at once, and the vertical ruler lets a failed paint out.
    throw EBadArgument(shown + ": the ruler cannot be drawn with this value: " + e.what());
  }
}

TCommandForm MakeCommandForm(const TFormOptions& options, const vcl::TPaintContext& context) {
  vkrulers::RegisterRulerClasses();
  TCommandForm result;
  if (options.Form && options.Form->count() > 0) {
    if (options.FormFile.empty()) {
      throw EBadArgument("FORM \"\": an empty name names no file; leave FORM out for the demo");
    }
    try {
      if (options.FormFile == "-") {
        std::string text;
        try {
          text = ReadInputText("-", vcl::kMaxFormFileSize);
        } catch (const TInputFailure& failure) {
          // Rethrown as the error a form file gives, so that both sources end in the catch below
          // and count as a bad argument.
          throw vcl::EReadError(
              "-", std::string("cannot read standard input: ") + std::strerror(failure.Error));
        }
        result.Form = vcl::FormFromText(text, "-");
      } else {
        result.Form = vcl::LoadForm(options.FormFile);
      }
    } catch (const vcl::EReadError& e) {
      throw EBadArgument(e.what());
    }
    result.Form->SetPaintContext(context);
    return result;
  }
  if (options.NewClass.empty()) {
    result.Form = MakeDemoForm();
    result.Form->SetPaintContext(context);
    return result;
  }
  result.Form = std::make_unique<vcl::TForm>(nullptr);
  // Has to come before the settings are applied, since their setters paint at once.
  result.Form->SetPaintContext(context);
  result.Form->SetColor(vcl::clBtnFace);
  if (options.NewClass == "THRuler") {
    result.NewRuler = new vkrulers::THRuler(result.Form.get());
  } else if (options.NewClass == "TVRuler") {
    result.NewRuler = new vkrulers::TVRuler(result.Form.get());
  } else {
    throw EBadArgument("--new " + vcl::QuotedText(options.NewClass) +
                       ": expected THRuler or TVRuler");
  }
  // Applied in the order given, so of two settings of one property the later stands. The first
  // that fails throws, and no form is returned.
  for (const std::string& setting : options.Settings) ApplySetting(*result.NewRuler, setting);
  return result;
}

std::vector<vcl::TGraphicControl*> VisibleGraphicControls(const vcl::TForm& form) {
  std::vector<vcl::TGraphicControl*> controls;
  CollectGraphicControls(form, controls);
  return controls;
}

// Returns normally only when the body succeeds. EBadArgument is caught first, which keeps its
// status apart from that of other exceptions.
void RunCommand(std::string_view name, const std::function<void()>& body) {
  int status = 0;
  try {
    body();
    return;
  } catch (const EBadArgument& e) {
    std::cerr << "vkruler " << name << ": " << e.what() << '\n';
    status = kBadArgument;
  } catch (const std::exception& e) {
    std::cerr << "vkruler " << name << ": " << e.what() << '\n';
    status = kOutputFailed;
  }
  // The message is already written, so this carries only the exit status out through CLI11, whose
  // parse runs the command's callback.
  throw CLI::RuntimeError(status);
}

std::ostream& NoteStream(const std::string& output) {
  struct stat file, out;
  // The same device and inode mean that the output is standard output under another name, such as
  // /dev/stdout, and notes there would mix with the document. If the path is empty or does not
  // exist, stat fails and notes go to standard output.
  const bool isOut = ::stat(output.c_str(), &file) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
                     file.st_dev == out.st_dev && file.st_ino == out.st_ino;
  return isOut ? std::cerr : std::cout;
}

void Warn(std::string_view name, std::string_view what) {
  std::cerr << "vkruler " << name << ": warning: " << what << '\n';
}

}  // namespace vkruler
