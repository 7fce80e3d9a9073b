// What a program does with a package's classes once the package is loaded,
// done once in the probe process so that a class whose code or data is
// damaged fails there and not in the program.
#pragma once

#include <string>

namespace vcl::detail {

// Reads every class of the palette page entries of the package called
// `package` and every registered class: its name, palette bitmap and
// property table; creates an instance of each on a form, paints it, reads
// and writes each of its properties, streams the form out and back in and
// paints the copy, then destroys both. Failures a program reports as errors
// (exceptions) are taken as answers and passed over; only a crash or a hang
// shows.
void TryPackageClasses(const std::string& package);

}  // namespace vcl::detail
