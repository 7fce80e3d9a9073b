#include "Resources.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vcl/Color.h"

namespace vkrulerspkg {
namespace {

constexpr int kSide = 24;
using TArt = std::array<std::string_view, kSide>;

// The pictures, one character per pixel: '.' silver, '#' black, 'y' yellow,
// 'r' red, 's' gray. A small framed ruler with ticks along both long edges, a
// red numeral 1 on its face and a drop shadow to the lower right.
constexpr TArt kHRulerArt = {
    "........................",  //
    "........................",  //
    "........................",  //
    "........................",  //
    "........................",  //
    "........................",  //
    ".#####################..",  //
    ".#y#y#y#y#y#y#y#y#y#y#s.",  //
    ".#y#yyy#yyyyyyy#yyy#y#s.",  //
    ".#yyyyyyyyyryyyyyyyyy#s.",  //
    ".#yyyyyyyyrryyyyyyyyy#s.",  //
    ".#yyyyyyyyyryyyyyyyyy#s.",  //
    ".#yyyyyyyyyryyyyyyyyy#s.",  //
    ".#yyyyyyyyrrryyyyyyyy#s.",  //
    ".#y#yyy#yyyyyyy#yyy#y#s.",  //
    ".#y#y#y#y#y#y#y#y#y#y#s.",  //
    ".#####################s.",  //
    "..sssssssssssssssssssss.",  //
    "........................",  //
    "........................",  //
    "........................",  //
    "........................",  //
    "........................",  //
    "........................",  //
};

// The same ruler standing up, its numeral lying on its side (read from the
// bottom up).
constexpr TArt kVRulerArt = {
    "........................",  //
    "......###########.......",  //
    "......#yyyyyyyyy#s......",  //
    "......###yyyyy###s......",  //
    "......#yyyyyyyyy#s......",  //
    "......##yyyyyyy##s......",  //
    "......#yyyyyyyyy#s......",  //
    "......###yyyyy###s......",  //
    "......#yyyyyyyyy#s......",  //
    "......##yyyyyyy##s......",  //
    "......#yyyyyyryy#s......",  //
    "......##yrrrrry##s......",  //
    "......#yyyryyryy#s......",  //
    "......##yyyyyyy##s......",  //
    "......#yyyyyyyyy#s......",  //
    "......###yyyyy###s......",  //
    "......#yyyyyyyyy#s......",  //
    "......##yyyyyyy##s......",  //
    "......#yyyyyyyyy#s......",  //
    "......###yyyyy###s......",  //
    "......#yyyyyyyyy#s......",  //
    "......###########s......",  //
    ".......sssssssssss......",  //
    "........................",  //
};

// The standard 16-colour palette, in its usual order.
constexpr std::array<vcl::TColor, 16> kPalette = {
    vcl::clBlack, vcl::clMaroon,  vcl::clGreen,  vcl::clOlive, vcl::clNavy, vcl::clPurple,
    vcl::clTeal,  vcl::clGray,    vcl::clSilver, vcl::clRed,   vcl::clLime, vcl::clYellow,
    vcl::clBlue,  vcl::clFuchsia, vcl::clAqua,   vcl::clWhite};

constexpr std::uint8_t PaletteIndex(char c) {
  switch (c) {
    case '#':
      return 0;
    case 's':
      return 7;
    case '.':
      return 8;
    case 'r':
      return 9;
    case 'y':
      return 11;
    default:
      throw "a picture holds a character that names no colour";
  }
}

constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kRowStride = kSide / 2;  // 12 bytes: already a whole number of words
constexpr std::size_t kDibSize = kHeaderSize + 4 * kPalette.size() + kRowStride * kSide;

using TDib = std::array<std::uint8_t, kDibSize>;

constexpr void PutU32(TDib& dib, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) dib[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A device-independent bitmap as a bitmap resource holds it: header, colour
// table, rows from the bottom up, two pixels a byte (the left one high).
constexpr TDib MakeDib(const TArt& art) {
  TDib dib{};
  PutU32(dib, 0, kHeaderSize);
  PutU32(dib, 4, kSide);
  PutU32(dib, 8, kSide);
  dib[12] = 1;  // planes
  dib[14] = 4;  // bits per pixel
  PutU32(dib, 20, kRowStride * kSide);
  PutU32(dib, 32, kPalette.size());
  std::size_t at = kHeaderSize;
  for (vcl::TColor c : kPalette) {
    dib[at++] = static_cast<std::uint8_t>(vcl::GetBValue(c));
    dib[at++] = static_cast<std::uint8_t>(vcl::GetGValue(c));
    dib[at++] = static_cast<std::uint8_t>(vcl::GetRValue(c));
    dib[at++] = 0;
  }
  for (int row = kSide - 1; row >= 0; --row) {
    const std::string_view line = art[static_cast<std::size_t>(row)];
    if (line.size() != kSide) throw "a picture row is not 24 pixels wide";
    for (std::size_t x = 0; x < kSide; x += 2) {
      dib[at++] =
          static_cast<std::uint8_t>((PaletteIndex(line[x]) << 4) | PaletteIndex(line[x + 1]));
    }
  }
  return dib;
}

constexpr TDib kHRulerDib = MakeDib(kHRulerArt);
constexpr TDib kVRulerDib = MakeDib(kVRulerArt);

constexpr vcl::TPackageResource kResources[] = {
    {vcl::rtBitmap, "THRULER", kHRulerDib.data(), static_cast<std::uint32_t>(kHRulerDib.size())},
    {vcl::rtBitmap, "TVRULER", kVRulerDib.data(), static_cast<std::uint32_t>(kVRulerDib.size())},
};
constexpr vcl::TPackageResourceTable kResourceTable = {2, kResources};

constexpr vcl::TPackageVersionString kVersionStrings[] = {
    {"CompanyName", ""},    {"FileDescription", ""}, {"FileVersion", ""},      {"InternalName", ""},
    {"LegalCopyright", ""}, {"LegalTrademarks", ""}, {"OriginalFilename", ""}, {"ProductName", ""},
    {"ProductVersion", ""}, {"Comments", ""},
};

constexpr vcl::TPackageVersionResource kVersion = {{1, 0, 0, 0}, {1, 0, 0, 0}, 0x0409,
                                                   1252,         10,           kVersionStrings};

}  // namespace

const vcl::TPackageResourceTable& ResourceTable() {
  return kResourceTable;
}
const vcl::TPackageVersionResource& VersionResource() {
  return kVersion;
}

}  // namespace vkrulerspkg
