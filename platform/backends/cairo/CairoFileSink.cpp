/*
 * Carries a file's failure through Cairo's C code: the write callback keeps the exception and
 * reports a write error, and a failing status becomes an Exception naming the file.
 */
#include "CairoFileSink.h"

#include <string_view>

#include "vcl/Exceptions.h"

namespace vcl::cairo::detail {

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<TFileSink*>(closure);
  try {
    sink->File->Write(std::string_view(reinterpret_cast<const char*>(data), length));
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    // Only inside the handler does std::current_exception return the error.
    sink->Error = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

void CheckStatus(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw Exception("cannot write " + path + ": " + cairo_status_to_string(status));
  }
}

}  // namespace vcl::cairo::detail
