// Where the backend's Cairo encoders (PNG, PDF) write: a file being written,
// and the checks that turn Cairo's status into the file's error.
#pragma once

#include <cairo.h>

#include <exception>
#include <string>

#include "vcl/AtomicFile.h"

namespace vcl::cairo::detail {

// A file being written, and the error that stopped it, kept until the encoder
// returns (Cairo is C and cannot pass it on).
struct TFileSink {
  TAtomicFile* File = nullptr;
  std::exception_ptr Error;
};
// A cairo_write_func_t for a TFileSink.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length);

// Raises Exception "cannot write <path>: <what>" for a Cairo error status.
void CheckStatus(cairo_status_t status, const std::string& path);

}  // namespace vcl::cairo::detail
