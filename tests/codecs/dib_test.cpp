/*
 * Checks that the picture-file DIB reader and the metafile DIB reader keep their own readings of
 * the same packed bytes. TDibLayout describes a DIB field by field, and Packed lays it out
 * little-endian. Outcome reduces a decode to "refused" or the first pixel in hex, so each case is
 * one row with two expected texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "codecs/dib.h"
#include "codecs/metafile/metafile_dib.h"

namespace plv {
namespace {

// A packed DIB: a header of header_size bytes (zero past the info header's fields), the 32-bit
// words behind it (masks, colour table) and the bits.
struct TDibLayout {
  // Packed writes fields up to byte 35, so this must be at least 36.
  std::uint32_t header_size = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bit_count = 24;
  std::uint32_t compression = 0;
  std::uint32_t colors_used = 0;
  // Words written little-endian after the header, read as masks or colour entries. 0x445566 is
  // stored as 66 55 44 00, that is, blue, green, red.
  std::vector<std::uint32_t> after_header{};
  std::vector<std::uint8_t> bits{};
};

std::vector<std::uint8_t> Packed(const TDibLayout& s) {
  // Zero-filled, so image size, resolution and other unset fields stay 0.
  std::vector<std::uint8_t> out(s.header_size);
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, s.header_size, 4);
  put(4, static_cast<std::uint32_t>(s.width), 4);
  put(8, static_cast<std::uint32_t>(s.height), 4);
  put(12, s.planes, 2);
  put(14, s.bit_count, 2);
  put(16, s.compression, 4);
  put(32, s.colors_used, 4);
  for (std::uint32_t word : s.after_header) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  out.insert(out.end(), s.bits.begin(), s.bits.end());
  return out;
}

std::string Outcome(const std::optional<TDib>& dib) {
  if (!dib) return "refused";
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", dib->At(0, 0));
  return text;
}

// Where the readers of picture files (BMP, ICO) and GDI (metafile bitmaps) read a DIB differently,
// each keeps its own reading: the first pixel, or "refused".
TEST(Dib, FilesAndMetafilesKeepTheirOwnConventions) {
  // BI_BITFIELDS and BI_RLE8. In the first case the bytes 00 0C give a 5-bit red of 3: repeating
  // bits gives (3 << 3) | (3 >> 2) = 0x18, and scaling gives 3 * 255 / 31 ≈ 24.7, rounded to 0x19.
  constexpr std::uint32_t kBitFields = 3, kRle8 = 1;
  struct TCase {
    const char* name;
    TDibLayout dib;
    const char* file;
    const char* metafile;
  } cases[] = {
      {"5-bit fields widen by repeating bits, or by scaling",
       {.bit_count = 16, .bits = {0x00, 0x0C, 0, 0}}, "0xFF180000", "0xFF190000"},
      {"32-bit alpha 0 everywhere", {.bit_count = 32, .bits = {0x33, 0x22, 0x11, 0x00}}, "0x00112233", "0xFF112233"},
      {"32-bit bit fields without an alpha mask",
       {.bit_count = 32, .compression = kBitFields, .after_header = {0xFF0000, 0xFF00, 0xFF}, .bits = {0x33, 0x22, 0x11, 0x80}},
       "0x80112233", "0xFF112233"},
      {"a mask that is not one run of bits",
       {.bit_count = 16, .compression = kBitFields, .after_header = {0x7C01, 0x03E0, 0x001E}, .bits = {0, 0, 0, 0}},
       "refused", "0xFF000000"},
      {"2 bits per pixel",
       {.bit_count = 2, .after_header = {0, 0x445566, 0, 0}, .bits = {0x40, 0, 0, 0}}, "0xFF445566", "refused"},
      {"planes other than 1", {.planes = 2, .bits = {0x33, 0x22, 0x11, 0}}, "refused", "0xFF112233"},
      {"257 colours in the table",
       {.bit_count = 8, .colors_used = 257, .after_header = std::vector<std::uint32_t>(257, 0x445566), .bits = {0, 0, 0, 0}},
       "0xFF445566", "refused"},
      {"a 64-byte header: OS/2 2.x, or an info header with masks",
       {.header_size = 64, .bit_count = 16, .compression = kBitFields, .bits = {0, 0, 0, 0}}, "refused", "0xFF000000"},
      {"the colour table of a 24-bit DIB",
       {.colors_used = 1, .after_header = {0x445566}, .bits = {0x33, 0x22, 0x11, 0}}, "0xFF445566", "0xFF112233"},
      {"an RLE run without its pad byte at the end",
       {.width = 3, .bit_count = 8, .compression = kRle8, .colors_used = 2, .after_header = {0, 0xFFFFFF},
        .bits = {0x00, 0x03, 0x01, 0x01, 0x01}},
       "0xFF000000", "0xFFFFFFFF"},
      {"RLE pixels beyond 4096 a byte",
       {.width = 10000, .bit_count = 8, .compression = kRle8, .colors_used = 2, .after_header = {0, 0xFFFFFF},
        .bits = {0x00, 0x01}},
       "refused", "0xFF000000"},
  };
  for (const TCase& c : cases) {
    const auto packed = Packed(c.dib);
    std::int64_t budget = kMaxPictureSize;
    EXPECT_EQ(Outcome(DecodePackedDib(packed, TDibOptions{})), c.file) << c.name << " (file)";
    EXPECT_EQ(Outcome(DecodePackedMetafileDib(packed, TDibColors::Rgb, budget)), c.metafile) << c.name << " (metafile)";
  }
}

// Without bit fields (BI_RGB) a 32-bit pixel's fourth byte is its alpha whatever the header's
// length: the masks of a V3, V4 or V5 header count only with bit fields.
TEST(Dib, PlainThirtyTwoBitPixelsKeepTheirFourthByteWithAnyHeader) {
  // The info, V3, V4 and V5 header lengths. Packed leaves their mask fields zero.
  for (std::uint32_t header_size : {40u, 56u, 108u, 124u}) {
    const auto packed = Packed({.header_size = header_size, .bit_count = 32, .bits = {0x33, 0x22, 0x11, 0x80}});
    std::int64_t budget = kMaxPictureSize;
    EXPECT_EQ(Outcome(DecodePackedDib(packed, TDibOptions{})), "0x80112233") << header_size << " (file)";
    EXPECT_EQ(Outcome(DecodePackedMetafileDib(packed, TDibColors::Rgb, budget)), "0x80112233") << header_size << " (metafile)";
  }
}

}  // namespace
}  // namespace plv
