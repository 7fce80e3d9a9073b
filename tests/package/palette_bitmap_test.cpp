// 4-bit palette bitmaps: reading bitmap resources, refusing damaged ones, and
// .bmp files that a real image library reads back.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "vcl/PaletteBitmap.h"

using ::testing::HasSubstr;

namespace {

// The 15 pixels get the distinct indexes 0 to 14, for example 4 + 5 * 2 = 14 at (4, 2), so a
// swapped row, column or half-byte changes the picture and the comparisons notice it.
vcl::TPaletteBitmap Sample() {
  vcl::TPaletteBitmap b(5, 3);  // odd width: the last byte of a row holds one pixel
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) b.SetIndex(x, y, (x + 5 * y) % 16);
  }
  return b;
}

// Stores `v` lowest byte first, as bitmap headers hold their numbers: 257 becomes 01 01 00 00.
// Nothing checks the range, so `at + 3` must lie inside `d`.
void Put32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(PaletteBitmap, ReadsWhatItWrites) {
  const vcl::TPaletteBitmap b = Sample();
  EXPECT_EQ(vcl::TPaletteBitmap::FromDib(b.ToDib()), b);

  // The same rows stored top-down (a negative height) read the same.
  std::vector<std::uint8_t> dib = b.ToDib();
  // The pixel rows follow the 40-byte header and 16 colours of 4 bytes each.
  const std::size_t rows = 40 + 64;
  // Five 4-bit pixels take 20 bits, so 3 bytes, and each row is padded to a multiple of 4.
  const std::size_t stride = 4;
  std::vector<std::uint8_t> flipped(dib.begin(), dib.begin() + rows);
  for (int row = 2; row >= 0; --row) {
    flipped.insert(flipped.end(), dib.begin() + rows + stride * row,
                   dib.begin() + rows + stride * (row + 1));
  }
  Put32(flipped, 8, static_cast<std::uint32_t>(-3));
  EXPECT_EQ(vcl::TPaletteBitmap::FromDib(flipped), b);
}

TEST(PaletteBitmap, RefusesDamagedData) {
  const std::vector<std::uint8_t> good = Sample().ToDib();
  struct TCase {
    const char* Cause;
    std::function<void(std::vector<std::uint8_t>&)> Damage;
  };
  // Each change hits one header field or the length, and the cause must name the value found.
  // Height 0x80000000 is the one negative number whose magnitude does not fit a signed 32-bit
  // integer. Dropping the last byte leaves 115 of the 116 needed.
  const TCase cases[] = {
      {"shorter than the 40-byte header", [](auto& d) { d.resize(39); }},
      {"header size 12", [](auto& d) { Put32(d, 0, 12); }},
      {"header size 4000", [](auto& d) { Put32(d, 0, 4000); }},
      {"width 0", [](auto& d) { Put32(d, 4, 0); }},
      {"width 257", [](auto& d) { Put32(d, 4, 257); }},
      {"height 2147483648", [](auto& d) { Put32(d, 8, 0x80000000u); }},
      {"8 bits per pixel", [](auto& d) { d[14] = 8; }},
      {"compression 2", [](auto& d) { Put32(d, 16, 2); }},
      {"17 colours", [](auto& d) { Put32(d, 32, 17); }},
      {"where the header asks for", [](auto& d) { d.pop_back(); }},
      {"of a 2-colour table", [](auto& d) { Put32(d, 32, 2); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cause);
    // A fresh copy for each case keeps one case's damage out of the next.
    std::vector<std::uint8_t> dib = good;
    c.Damage(dib);
    EXPECT_THAT([&] { vcl::TPaletteBitmap::FromDib(dib); },
                ::testing::ThrowsMessage<vcl::EInvalidGraphic>(HasSubstr(c.Cause)));
  }
  EXPECT_THROW(vcl::TPaletteBitmap(0, 4), vcl::EInvalidGraphic);
  EXPECT_THROW(Sample().Index(5, 0), vcl::EInvalidGraphic);
  EXPECT_THROW(Sample().Index(0, -1), vcl::EInvalidGraphic);
  vcl::TPaletteBitmap b = Sample();
  EXPECT_THROW(b.SetIndex(0, 0, 16), vcl::EInvalidGraphic);
}

TEST(PaletteBitmap, BmpFilesReadBackInAnImageLibrary) {
  const vcl::TPaletteBitmap b = Sample();
  const std::string bmp = b.ToBmpFile();
  // The header a reader of 4-bit files relies on.
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // The info header starts after the 14-byte file header, so this is the field at offset 14 that
  // the damage cases change.
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 4);  // bits per pixel

  const auto path = std::filesystem::temp_directory_path() /
                    ("vkrulers-bitmap-" + std::to_string(::getpid()) + ".bmp");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the library opens it.
  std::ofstream(path, std::ios::binary) << bmp;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  // Removed before the assertion, which would leave the test early and the file behind.
  std::filesystem::remove(path);
  ASSERT_NE(pixbuf, nullptr) << (error ? error->message : "");
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 5);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 3);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Rows may be padded and pixels may carry an alpha byte, so both steps come from the
      // library, not from the width.
      const guchar* p = pixels + y * stride + x * channels;
      const vcl::TColor want = b.Pixel(x, y);
      EXPECT_EQ(vcl::RGB(p[0], p[1], p[2]), want) << x << "," << y;
    }
  }
  g_object_unref(pixbuf);
}

}  // namespace
