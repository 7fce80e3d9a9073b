// vkdesign: the design environment. `vkdesign [FORM] [--package FILE]
// [--test-script FILE|-]`.
#include <gtk/gtk.h>

#include <CLI/CLI.hpp>

#include <iostream>

#include "CommandLine.h"
#include "DesignApplication.h"

int main(int argc, char** argv) {
  CLI::App cli(
      "vkdesign: place THRuler and TVRuler on a form, edit their properties, save the "
      "form, export it as a picture and print it",
      "vkdesign");
  vkdesign::TDesignOptions options;
  std::string form;
  std::string package;
  cli.add_option("FORM", form, "A form file to open");
  cli.add_option("--package", package,
                 "The component package to load (default: lib/vkrulerspkg.so beside bin/)");
  cli.add_option("--test-script", options.TestScript,
                 "Run test commands from FILE, or from standard input with -, answering each "
                 "on standard output (see docs/vkdesign.md)")
      ->type_name("FILE|-");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return vkrulers::tools::CommandLineFailure(cli, e);
  }
  options.FormFile = form;
  options.Package = package;
  // The form view is Cairo pictures kept as Cairo nodes: GTK's Cairo
  // renderer draws a frame of it in a tenth of the time its GL renderer takes
  // on the software rendering most machines without a GPU driver have (and
  // no slower on others). GSK_RENDERER set by the user still chooses.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  try {
    vkdesign::TDesignApplication app(std::move(options));
    // Before GTK starts: the package's probe is a copy of this process,
    // made with fork, which costs less while the process is small. It is
    // also the process's only thread then: the copy has only the thread
    // that made it, and a lock another thread held at that moment stays
    // held there. The address sanitizer's allocator takes no lock around
    // fork, so a GTK thread allocating just then leaves the copy stuck at
    // its first allocation until the probe's time is up.
    app.LoadPackage();
    if (!gtk_init_check()) {
      std::cerr << "vkdesign: cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)\n";
      return 1;
    }
    return app.Run();
  } catch (const std::exception& e) {
    std::cerr << "vkdesign: " << e.what() << '\n';
    return 2;
  }
}
