/*
 * Converts 16-colour bitmaps between packed 4-bit DIB bytes and a form in memory with one byte per
 * pixel index. In memory the rows run from the top without padding; a DIB pads its rows, and may
 * store them in either direction when read but is written bottom-up. Reading checks the header and
 * the total size before it touches the colour table or pixels, and bad input raises
 * EInvalidGraphic. Writing uses one fixed layout with all 16 colours, and a BMP file is that DIB
 * behind a file header.
 */
#include "vcl/PaletteBitmap.h"

#include <cstdlib>

namespace vcl {
namespace {

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kFileHeaderSize = 14;

// Assembles the value byte by byte, lowest first, so the result does not depend on the machine's
// byte order or on alignment. The caller must have made sure that at + 3 is inside the data.
std::uint32_t ReadU32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
         (static_cast<std::uint32_t>(d[at + 2]) << 16) |
         (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t ReadU16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::int32_t ReadI32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(d, at));
}

template <class Bytes>
void PutU32(Bytes& out, std::uint32_t v) {
  // Serves both the byte vector and the string that are written to; the cast to char keeps the bit
  // pattern in either.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
template <class Bytes>
void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Bytes per row of a 4-bit bitmap: rows are padded to whole 32-bit words.
std::size_t RowStride(int width) {
  // Width 9 needs 36 bits: (36 + 31) / 32 is 2 words, so 8 bytes. Width 8 fills exactly one word
  // and takes 4 bytes.
  return (static_cast<std::size_t>(width) * 4 + 31) / 32 * 4;
}

void CheckSide(std::int64_t side, const char* what) {
  if (side < 1 || side > TPaletteBitmap::kMaxSide) {
    throw EInvalidGraphic("Bitmap " + std::string(what) + " " + std::to_string(side) +
                          " is outside 1 to " + std::to_string(TPaletteBitmap::kMaxSide));
  }
}

}  // namespace

const TPalette16& StandardPalette16() {
  static const TPalette16 palette = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                     clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                     clBlue,  clFuchsia, clAqua,   clWhite};
  return palette;
}

TPaletteBitmap::TPaletteBitmap(int width, int height, const TPalette16& palette)
    : FWidth(width), FHeight(height), FPalette(palette) {
  // Both sides are checked before the pixels are allocated, as a negative side would turn into a
  // huge size there.
  CheckSide(width, "width");
  CheckSide(height, "height");
  // Keeps the red, green and blue bytes and drops whatever the top byte of a colour holds.
  for (TColor& c : FPalette) c &= 0xFFFFFF;
  FIndices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

std::size_t TPaletteBitmap::Offset(int x, int y) const {
  if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) {
    throw EInvalidGraphic("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") is outside the " + std::to_string(FWidth) + " by " +
                          std::to_string(FHeight) + " bitmap");
  }
  // In a bitmap 10 wide, pixel (3, 2) is at 2 * 10 + 3 = 23. Both coordinates must be tested,
  // since x = 10 would otherwise land silently on the next row.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
         static_cast<std::size_t>(x);
}

int TPaletteBitmap::Index(int x, int y) const {
  return FIndices[Offset(x, y)];
}

void TPaletteBitmap::SetIndex(int x, int y, int index) {
  const std::size_t at = Offset(x, y);
  // ToDib gives each index half a byte. An index of 16 at an odd x would spill into the pixel on
  // its left.
  if (index < 0 || index >= kColorCount) {
    throw EInvalidGraphic("Palette index " + std::to_string(index) + " is outside 0 to 15");
  }
  FIndices[at] = static_cast<std::uint8_t>(index);
}

TPaletteBitmap TPaletteBitmap::FromDib(std::span<const std::uint8_t> dib) {
  const auto fail = [](const std::string& what) -> EInvalidGraphic {
    return EInvalidGraphic("Not a 4-bit bitmap: " + what);
  };
  if (dib.size() < kInfoHeaderSize) {
    throw fail(std::to_string(dib.size()) + " bytes, shorter than the 40-byte header");
  }
  const std::uint32_t headerSize = ReadU32(dib, 0);
  // Longer headers are accepted and their extra fields ignored, as the colour table is looked for
  // at headerSize. The upper bound keeps that position within the data.
  if (headerSize < kInfoHeaderSize || headerSize > dib.size()) {
    throw fail("header size " + std::to_string(headerSize) + " in " + std::to_string(dib.size()) +
               " bytes");
  }
  const std::int64_t width = ReadI32(dib, 4);
  // Held in 64 bits so that the absolute value of the lowest 32-bit number does not overflow
  // before CheckSide refuses it.
  const std::int64_t rawHeight = ReadI32(dib, 8);
  CheckSide(width, "width");
  CheckSide(std::llabs(rawHeight), "height");
  if (ReadU16(dib, 12) != 1) throw fail(std::to_string(ReadU16(dib, 12)) + " planes, not 1");
  if (ReadU16(dib, 14) != 4) {
    throw fail(std::to_string(ReadU16(dib, 14)) + " bits per pixel, not 4");
  }
  if (ReadU32(dib, 16) != 0) {
    throw fail("compression " + std::to_string(ReadU32(dib, 16)) + ", not uncompressed");
  }
  std::uint32_t colors = ReadU32(dib, 32);
  // In this header a count of 0 stands for the full table of 16.
  if (colors == 0) colors = kColorCount;
  if (colors > kColorCount) {
    throw fail(std::to_string(colors) + " colours in the colour table, more than 16");
  }
  const std::size_t tableEnd = headerSize + std::size_t{4} * colors;
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(std::llabs(rawHeight));
  const std::size_t stride = RowStride(w);
  // For 24 by 24 pixels, 16 colours and a 40-byte header, the table ends at 40 + 64 = 104, a row
  // takes 12 bytes and 104 + 288 = 392 bytes are needed. This test covers every table and pixel
  // read below; extra bytes at the end are ignored.
  const std::size_t needed = tableEnd + stride * static_cast<std::size_t>(h);
  if (dib.size() < needed) {
    throw fail(std::to_string(dib.size()) + " bytes where the header asks for " +
               std::to_string(needed));
  }

  TPalette16 palette{};
  for (std::uint32_t i = 0; i < colors; ++i) {
    const std::size_t at = headerSize + std::size_t{4} * i;
    // The table stores blue, green, red and an unused byte, so the order is turned round for RGB.
    // Entries past a shorter table stay 0.
    palette[i] = RGB(dib[at + 2], dib[at + 1], dib[at]);
  }
  TPaletteBitmap bitmap(w, h, palette);
  const bool bottomUp = rawHeight > 0;
  for (int row = 0; row < h; ++row) {
    const std::size_t rowStart = tableEnd + stride * static_cast<std::size_t>(row);
    // A positive height means the last row is stored first: with h = 24, stored row 0 becomes y =
    // 23.
    const int y = bottomUp ? h - 1 - row : row;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t byte = dib[rowStart + static_cast<std::size_t>(x / 2)];
      // The left pixel of a pair is in the high half: byte 0x3A holds index 3 at an even x and 10
      // at the odd x after it.
      const int index = (x % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
      // Can fail only when the table has fewer than 16 colours, since half a byte cannot exceed
      // 15.
      if (static_cast<std::uint32_t>(index) >= colors) {
        throw fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
                   std::to_string(index) + " of a " + std::to_string(colors) + "-colour table");
      }
      bitmap.FIndices[bitmap.Offset(x, y)] = static_cast<std::uint8_t>(index);
    }
  }
  return bitmap;
}

std::vector<std::uint8_t> TPaletteBitmap::ToDib() const {
  const std::size_t stride = RowStride(FWidth);
  std::vector<std::uint8_t> out;
  out.reserve(kInfoHeaderSize + 4 * kColorCount + stride * static_cast<std::size_t>(FHeight));
  PutU32(out, kInfoHeaderSize);
  PutU32(out, static_cast<std::uint32_t>(FWidth));
  PutU32(out, static_cast<std::uint32_t>(FHeight));  // positive: rows bottom-up
  PutU16(out, 1);                                    // planes
  PutU16(out, 4);                                    // bits per pixel
  PutU32(out, 0);                                    // uncompressed
  PutU32(out, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(FHeight)));
  PutU32(out, 0);  // horizontal resolution: unspecified
  PutU32(out, 0);  // vertical resolution: unspecified
  PutU32(out, kColorCount);
  PutU32(out, 0);  // every colour is important
  // Entries are written in the order FromDib reads them: blue, green, red, then a zero byte.
  for (TColor c : FPalette) {
    out.push_back(static_cast<std::uint8_t>(GetBValue(c)));
    out.push_back(static_cast<std::uint8_t>(GetGValue(c)));
    out.push_back(static_cast<std::uint8_t>(GetRValue(c)));
    out.push_back(0);
  }
  for (int y = FHeight - 1; y >= 0; --y) {
    // Starts at zero so that pixels can be merged in with |= and the padding is zero. Indices 3
    // and 10 at x = 0 and 1 give 0x3A.
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < FWidth; ++x) {
      const std::uint8_t index = FIndices[Offset(x, y)];
      row[static_cast<std::size_t>(x / 2)] |=
          static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::string TPaletteBitmap::ToBmpFile() const {
  const std::vector<std::uint8_t> dib = ToDib();
  std::string out;
  out.reserve(kFileHeaderSize + dib.size());
  out += "BM";
  PutU32(out, static_cast<std::uint32_t>(kFileHeaderSize + dib.size()));
  PutU16(out, 0);
  PutU16(out, 0);
  // The offset of the first pixel byte from the start of the file: 14 + 40 + 64 = 118, the same
  // for every size because the table is written in full.
  PutU32(out, static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize + 4 * kColorCount));
  out.append(dib.begin(), dib.end());
  return out;
}

}  // namespace vcl
