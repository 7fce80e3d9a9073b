// Marks what the platform libraries export. They are built with hidden
// symbols, so that only the declarations carrying VCL_API (the classes,
// functions and tables of the public headers) are part of their interface.
// The Cairo backend, a library of its own, uses the same mark.
#pragma once

#define VCL_API __attribute__((visibility("default")))
