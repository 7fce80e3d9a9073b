#include "PngWriter.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <exception>
#include <string>

#include "CairoFileSink.h"
#include "vcl/Exceptions.h"

namespace vcl::cairo::detail {
namespace {

// What the callbacks hand back across libpng, which is C: libpng's own
// message, and the file's error (kept in the sink).
struct TPngState {
  TFileSink Sink;
  char Message[200] = {};
};

void WriteRows(png_structp png, png_bytep data, std::size_t length) {
  auto* state = static_cast<TPngState*>(png_get_io_ptr(png));
  bool failed = false;
  while (length > 0 && !failed) {
    const auto part = static_cast<unsigned int>(std::min<std::size_t>(length, UINT_MAX));
    failed = WriteToSink(&state->Sink, data, part) != CAIRO_STATUS_SUCCESS;
    data += part;
    length -= part;
  }
  // Outside any handler: png_error leaves by longjmp.
  if (failed) png_error(png, "the file could not be written");
}

void FlushNothing(png_structp) {}

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
  std::strncpy(state->Message, message ? message : "", sizeof state->Message - 1);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Encodes `image`'s rows; false when libpng gave up (its message in the
// state). Nothing here may need a destructor: libpng leaves by longjmp.
bool Encode(png_structp png, png_infop info, cairo_surface_t* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Cairo's writer names white as the background; so does this one.
  png_color_16 white{};
  white.red = white.green = white.blue = white.gray = 0xff;
  png_set_bKGD(png, info, &white);
  // A ruler's picture is runs of a few flat colours: deflated as they are,
  // the rows compress about as well as through libpng's filters, which cost
  // more than the compression. The demo form: 13.5 kB in 5 ms, against
  // 12.6 kB in 10.7 ms with libpng's defaults (filters chosen row by row,
  // zlib's level 6). Above kMaxPlainlyEncodedArea zlib's fastest matching
  // (level 3): 1000 rulers on 2000 x 3300 pixels take 42 ms for 256 kB.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, std::int64_t{width} * height > kMaxPlainlyEncodedArea ? 3 : 4);
  png_write_info(png, info);
  // An RGB24 pixel is a 32-bit word 0x00RRGGBB: its unused byte is dropped,
  // and on a little-endian machine its colour bytes lie blue first.
  if constexpr (std::endian::native == std::endian::little) {
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < height; ++y) {
    png_write_row(png, data + static_cast<std::ptrdiff_t>(y) * stride);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

void WritePng(cairo_surface_t* image, TAtomicFile& file) {
  const std::string path = file.Target().string();
  if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) {
    throw Exception("cannot write " + path + ": the picture is not an RGB image");
  }
  cairo_surface_flush(image);
  TPngState state;
  state.Sink.File = &file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, Fail, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw Exception("cannot write " + path + ": out of memory");
  }
  png_set_write_fn(png, &state, WriteRows, FlushNothing);
  const bool written = Encode(png, info, image);
  png_destroy_write_struct(&png, &info);
  if (state.Sink.Error) std::rethrow_exception(state.Sink.Error);
  if (!written) throw Exception("cannot write " + path + ": " + state.Message);
}

}  // namespace vcl::cairo::detail
