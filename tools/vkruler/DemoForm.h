// The built-in demo: one form that shows what the rulers can do, drawn by
// `vkruler render` and `vkruler print` when no form is given, and written as a
// form file to start from by `vkruler demo-form`.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "vcl/WinControl.h"

namespace vkruler {

// The demo form: both ruler classes; custom, inch and millimetre scales; every
// placement and both directions; rulers with colours of their own and rulers
// that take the form's dark colour through AutoColor; scientific labels. Its
// classes must be registered before it is written as a form file.
std::unique_ptr<vcl::TForm> MakeDemoForm();

// `vkruler demo-form -o FILE`: writes the demo as a form file.
void AddDemoFormCommand(CLI::App& app);

}  // namespace vkruler
