// `vkruler render`: a form, the demo, or one ruler, as the screen shows it,
// written to a PNG or SVG file.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CommandSupport.h"
#include "Commands.h"
#if VKRULER_HAS_CAIRO
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/CairoSurface.h"
#endif

namespace vkruler {
namespace {

// Filled by the command line and read once by Render. The --format check lets through only "png"
// and "svg", so an empty Format means that the option was not given.
struct TRenderOptions {
  TFormOptions Form;
  TScreenOptions Screen;
  std::string Output;
  std::string Format;  // "png" or "svg"; empty for the name's extension
};

#if VKRULER_HAS_CAIRO
// A picture of width × height pixels must be one the surface can hold.
void CheckPictureSize(const std::string& what, std::int64_t width, std::int64_t height) {
  using vcl::cairo::kMaxSurfaceArea;
  using vcl::cairo::kMaxSurfaceSide;
  // The sides are tested before the area: the product below is reached only when both lie within 1
  // to kMaxSurfaceSide, so huge sizes are refused without being multiplied. The lower bound
  // matters too, since 0 x 500 has an area of 0 and would pass the area test alone.
  const bool sides =
      width >= 1 && height >= 1 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
  if (!sides || width * height > kMaxSurfaceArea) {
    throw EBadArgument(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels; a picture takes 1 to " + std::to_string(kMaxSurfaceSide) +
                       " pixels a side and at most " + std::to_string(kMaxSurfaceArea) +
                       " pixels in all");
  }
}

void Wrote(std::ostream& note, const std::string& output, const vcl::TControl& drawn) {
  note << "wrote " << output << ": " << drawn.Width() << " x " << drawn.Height() << " pixels\n";
}

// Settles the picture's type, then builds the form, then checks the size, and only then draws, so
// that a bad argument raises EBadArgument before the renderer is given the output path.
void Render(const TRenderOptions& options) {
  const std::filesystem::path output = options.Output;
  std::optional<vcl::cairo::TImageKind> kind = vcl::cairo::ImageKindOf(output);
  // --format wins over the extension: `-o a.svg --format png` writes PNG data into a.svg. Without
  // it the kind found from the name stands, and no kind from either is an error.
  if (options.Format == "png") kind = vcl::cairo::TImageKind::Png;
  if (options.Format == "svg") kind = vcl::cairo::TImageKind::Svg;
  if (!kind) {
    throw EBadArgument("-o " + options.Output +
                       ": the picture's name must end in .png or .svg, which choose its type, "
                       "or --format png|svg must give it");
  }
  TCommandForm source =
      MakeCommandForm(options.Form, vcl::TPaintContext(CommandScreen(options.Screen)));
  std::ostream& note = NoteStream(options.Output);
  // A ruler made on its own is drawn alone and measured by its own size; otherwise the whole form
  // is drawn.
  if (source.NewRuler) {
    CheckPictureSize("the " + std::string(source.NewRuler->ClassName()), source.NewRuler->Width(),
                     source.NewRuler->Height());
    vcl::cairo::RenderControl(*source.NewRuler, output, *kind);
    Wrote(note, options.Output, *source.NewRuler);
  } else {
    const std::string what =
        options.Form.FormFile.empty() ? "the demo form" : "the form of " + options.Form.FormFile;
    CheckPictureSize(what, source.Form->Width(), source.Form->Height());
    vcl::cairo::RenderForm(*source.Form, output, *kind);
    Wrote(note, options.Output, *source.Form);
  }
}

#else
// The command and its options exist in this build too; running it fails here whatever the
// arguments.
void Render(const TRenderOptions&) {
  throw std::runtime_error(kWithoutCairo);
}
#endif

}  // namespace

void AddRenderCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "render", "Draw a form and its rulers as the screen shows them, into a PNG or SVG file");
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<TRenderOptions>();
  AddFormOptions(*command, options->Form);
  command->add_option("-o,--output", options->Output, "The picture to write: OUT.png or OUT.svg")
      ->required()
      ->type_name("OUT");
  command
      ->add_option("--format", options->Format,
                   "The picture's type, png or svg, whatever the output's name: for a device or "
                   "a FIFO (-o /dev/null --format png)")
      ->check(CLI::IsMember({"png", "svg"}));
  AddScreenOptions(*command, options->Screen);
  command->footer(
      "Examples:\n"
      "  vkruler render -o demo.png                      the built-in demo form\n"
      "  vkruler render examples/rulers.vkform -o form.svg\n"
      "  vkruler render --new THRuler --set LengthUnits=luActualMM --set Width=400 -o mm.png\n"
      "A form file to start from: vkruler demo-form -o demo.vkform\n"
      "Exit status: 0 when the picture is written; 2 for a bad argument or form file (nothing\n"
      "is written); 1 when drawing or writing the picture fails (an earlier file of that\n"
      "name is left as it was).");
  command->callback([options] { RunCommand("render", [&] { Render(*options); }); });
}

}  // namespace vkruler
