#include "DemoForm.h"

#include <iostream>
#include <string>
#include <utility>

#include "CommandSupport.h"
#include "vcl/FormStream.h"
#include "vkrulers/RulerClasses.h"
#include "vkrulers/VkRulers.h"

namespace vkruler {
namespace {

using vcl::TColor;
using vkrulers::THRuler;
using vkrulers::TVRuler;

// The form is dark, so that the rulers that follow it through AutoColor get
// white ticks and labels; the two edge rulers have colours of their own.
constexpr TColor kFormColor = vcl::RGB(0x26, 0x32, 0x38);
constexpr TColor kPaper = vcl::RGB(0xFA, 0xF6, 0xE8);
constexpr TColor kInk = vcl::RGB(0x1A, 0x1A, 0x1A);
constexpr TColor kAmber = vcl::RGB(0xFF, 0xC1, 0x07);
constexpr int kFontSize = 7;

// What every demo ruler shares: a name, a place and a size, a readable font.
template <class R>
R& Place(vcl::TForm& form, const char* name, int left, int top, int width, int height) {
  auto* ruler = new R(&form);
  ruler->SetName(name);
  ruler->SetLeft(left);
  ruler->SetTop(top);
  ruler->SetWidth(width);
  ruler->SetHeight(height);
  ruler->Font().SetSize(kFontSize);
  return *ruler;
}

// A colour of the ruler's own, with ticks and labels in `ink`: AutoColor no
// longer applies, since the ruler stops taking the form's colour.
template <class R>
void OwnColors(R& ruler, TColor color, TColor ink) {
  ruler.SetColor(color);
  ruler.SetTicColor(ink);
  ruler.Font().SetColor(ink);
  ruler.SetBevelColor(color);
}

}  // namespace

std::unique_ptr<vcl::TForm> MakeDemoForm() {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  form->SetName("DemoForm");
  form->SetWidth(760);
  form->SetHeight(400);
  form->SetColor(kFormColor);

  // Along the top and the left edge, as a drawing program shows them: true
  // millimetres and inches on paper-coloured rulers.
  auto& top = Place<THRuler>(*form, "MillimetreTop", 36, 0, 724, 33);
  OwnColors(top, kPaper, kInk);
  top.SetLengthUnits(vkrulers::luActualMM);
  top.SetDivisionPlacement(vkrulers::dpBottom);

  auto& left = Place<TVRuler>(*form, "InchLeft", 0, 36, 33, 364);
  OwnColors(left, kPaper, kInk);
  left.SetLengthUnits(vkrulers::luActualInches);
  left.SetBottomToTop(false);
  left.SetDivisionPlacement(vkrulers::dpRight);

  // Horizontal rulers on the dark form, one above the other.
  constexpr int kLeft = 64, kWidth = 520, kRow = 56, kFirstRow = 60;
  int row = kFirstRow;
  const auto next = [&] { return std::exchange(row, row + kRow); };

  // Custom scales, coloured by AutoColor: an automatic step of 10 ...
  auto& percent = Place<THRuler>(*form, "Percent", kLeft, next(), kWidth, 33);
  percent.SetXMin(0);
  percent.SetXMax(100);

  // ... a range through zero running right to left, ticks in the middle ...
  auto& balance = Place<THRuler>(*form, "Balance", kLeft, next(), kWidth, 33);
  balance.SetXMin(-40);
  balance.SetXMax(40);
  balance.SetLefttoRight(false);
  balance.SetDivisionPlacement(vkrulers::dpHMiddle);
  balance.SetBevelInner(vcl::bvLowered);
  balance.SetBevelWidth(2);

  // ... a range so small that the labels take the scientific form ...
  auto& microns = Place<THRuler>(*form, "Microns", kLeft, next(), kWidth, 33);
  microns.SetXMin(0);
  microns.SetXMax(4e-6);
  microns.SetDivisionPlacement(vkrulers::dpBottom);
  microns.SetAutoLabelFormat(true);
  microns.SetBevelOuter(vcl::bvLowered);

  // ... and a step of its own.
  auto& quarters = Place<THRuler>(*form, "Quarters", kLeft, next(), kWidth, 33);
  quarters.SetXMin(0);
  quarters.SetXMax(250);
  quarters.SetXDiv(12.5);
  quarters.SetDivisionPlacement(vkrulers::dpBottom);

  // True lengths: millimetres right to left in a colour of their own, and
  // sixteenths of an inch.
  auto& backwards = Place<THRuler>(*form, "MillimetreBack", kLeft, next(), kWidth, 33);
  OwnColors(backwards, kAmber, kInk);
  backwards.SetLengthUnits(vkrulers::luActualMM);
  backwards.SetLefttoRight(false);
  backwards.SetDivisionPlacement(vkrulers::dpHMiddle);

  auto& inches = Place<THRuler>(*form, "Sixteenths", kLeft, next(), kWidth, 33);
  inches.SetLengthUnits(vkrulers::luActualInches);
  inches.SetInchDivisions(16);

  // Vertical rulers to the right, as tall as the rows: a value scale each
  // way up, and millimetres counted from the bottom.
  const int height = row - kRow + 33 - kFirstRow;
  auto& depth = Place<TVRuler>(*form, "Depth", 616, kFirstRow, 33, height);
  depth.SetYMin(0);
  depth.SetYMax(1000);
  depth.SetBottomToTop(false);
  depth.SetDivisionPlacement(vkrulers::dpLeft);

  auto& level = Place<TVRuler>(*form, "Level", 664, kFirstRow, 33, height);
  level.SetYMin(-1);
  level.SetYMax(1);
  level.SetDivisionPlacement(vkrulers::dpVMiddle);

  auto& upward = Place<TVRuler>(*form, "MillimetreUp", 712, kFirstRow, 33, height);
  upward.SetLengthUnits(vkrulers::luActualMM);
  upward.SetDivisionPlacement(vkrulers::dpRight);

  return form;
}

void AddDemoFormCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "demo-form",
      "Write the built-in demo form as a form file, to edit and draw with render or print");
  auto output = std::make_shared<std::string>();
  command
      ->add_option("-o,--output", *output,
                   "The form file to write (.vkform), or - for standard output")
      ->required()
      ->type_name("FILE");
  command->footer(
      "The file lists every ruler of the demo with the properties that differ from a new\n"
      "ruler's; see docs/form-format.md. Draw it with: vkruler render FILE -o demo.png");
  command->callback([output] {
    RunCommand("demo-form", [&] {
      vkrulers::RegisterRulerClasses();
      const std::unique_ptr<vcl::TForm> form = MakeDemoForm();
      if (*output == "-") {
        std::cout << vcl::FormToText(*form) << std::flush;
        if (!std::cout) throw std::runtime_error("cannot write the form to standard output");
      } else {
        std::ostream& note = NoteStream(*output);
        vcl::SaveForm(*form, *output);
        note << "wrote " << *output << ": the demo form, " << form->ComponentCount() << " rulers\n";
      }
    });
  });
}

}  // namespace vkruler
