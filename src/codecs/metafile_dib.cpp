/*
 * Decodes device-independent bitmaps from metafile records into top-down ARGB pixel arrays.
 * DecodeDib parses the header with ReadHeader, which leaves the cursor just past it, then reads
 * any separate bitfield masks and the colour table from that same cursor, so those steps must run
 * in that order. The pixel bits come as a second span: RLE data goes through DecodeRle into
 * palette indices, while other data is read row by row, with masks scaled through TMaskChannel.
 * DecodePackedDib only works out where the bits begin in a single buffer and hands both parts to
 * DecodeDib. The caller's pixel budget is reduced only when a bitmap is returned.
 */
#include "codecs/metafile_dib.h"

#include <algorithm>
#include <array>

#include "codecs/metafile_bytes.h"

namespace plv {
namespace {

// Values of the header's compression field; any other value makes DecodeDib return nothing.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Fields of either a 12-byte core header or a header of 40 bytes or more; core marks the former,
// which has no compression, colour count or masks and whose colour table entries are 3 bytes.
struct TDibHeader {
  std::uint32_t header_size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colors_used = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  bool core = false;
};

// One colour channel described by a bit mask, scaled to 0..255.
struct TMaskChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  // Finds the lowest set bit of the mask; max is the field value with every mask bit set, e.g.
  // 0x03E0 gives shift 5 and max 31. A zero mask keeps max 0, so Get returns 0.
  explicit TMaskChannel(std::uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1) == 0) ++shift;
    max = mask >> shift;
  }
  std::uint32_t Get(std::uint32_t value) const {
    if (max == 0) return 0;
    // Scales the field to 0..255 with rounding: a 5-bit field of 16 gives (16*255 + 15) / 31 =
    // 132.
    return (((value & mask) >> shift) * 255 + max / 2) / max;
  }
};

bool ReadHeader(TMetafileBytes& in, TDibHeader& h) {
  h.header_size = in.U32();
  // A core header has unsigned 16-bit sizes and ends exactly where the cursor already stands, so
  // no Seek is needed.
  if (h.header_size == 12) {
    h.core = true;
    h.width = in.U16();
    h.height = in.U16();
    in.U16();  // planes
    h.bit_count = in.U16();
    return in.Ok();
  }
  // The header must fit inside info; sizes below 40 other than 12 are refused.
  if (h.header_size < 40 || h.header_size > in.Size()) return false;
  h.width = in.I32();
  h.height = in.I32();
  in.U16();  // planes
  h.bit_count = in.U16();
  h.compression = in.U32();
  in.U32();  // image size
  in.I32();  // x pixels per metre
  in.I32();  // y pixels per metre
  h.colors_used = in.U32();
  in.U32();  // important colours
  // Headers of 52 bytes or more carry the masks themselves; a 40-byte header has them after the
  // header, where DecodeDib reads them.
  if (h.header_size >= 52) {
    for (int i = 0; i < 3; ++i) h.masks[i] = in.U32();
    if (h.header_size >= 56) h.masks[3] = in.U32();
  }
  // Skips the remaining fields of longer headers, so the cursor lands on the masks or the colour
  // table that follow.
  in.Seek(h.header_size);
  return in.Ok();
}

// Grey ramp for DIB_PAL_COLORS tables: the logical palette they index is not kept.
TColor32 PaletteIndexColour(std::uint32_t index, int entries) {
  // Spreads indices evenly over black to white: index 3 of 16 entries gives 3*255/15 = 51 in each
  // channel.
  const std::uint32_t v = entries <= 1 ? 0 : (index * 255) / static_cast<std::uint32_t>(entries - 1);
  return 0xFF000000u | (v << 16) | (v << 8) | v;
}

bool ReadColourTable(TMetafileBytes& in, const TDibHeader& h, TDibColors colors, std::vector<TColor32>& palette) {
  if (h.bit_count > 8) {
    // Truecolour images may carry an (unused) table; skip what the header announces.
    if (!h.core && h.colors_used > 0) {
      // Larger counts are refused before multiplying by 4 to keep the skip bounded.
      if (h.colors_used > (1u << 16)) return false;
      in.Skip(std::size_t{h.colors_used} * 4);
    }
    return in.Ok();
  }
  const std::uint32_t full = 1u << h.bit_count;
  // Core headers and a zero count use the full table for the depth; otherwise colors_used entries
  // are read, e.g. 20 for a 4-bit image, of which the check below keeps the first 16.
  std::uint32_t count = h.core || h.colors_used == 0 ? full : h.colors_used;
  if (count > 256) return false;
  // The palette always has 1 << bit_count entries, so any index the pixel bits can hold is in
  // range; entries not read stay opaque black.
  palette.assign(full, 0xFF000000u);
  for (std::uint32_t i = 0; i < count; ++i) {
    TColor32 c;
    if (colors == TDibColors::PaletteIndices) {
      // Palette indices are 16 bits each and become a grey ramp over count entries.
      c = PaletteIndexColour(in.U16(), static_cast<int>(count));
    } else {
      const std::uint32_t b = in.U8(), g = in.U8(), r = in.U8();
      // Info headers use 4-byte entries with a trailing reserved byte; core entries are 3 bytes.
      if (!h.core) in.U8();
      c = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    if (i < full) palette[i] = c;
  }
  return in.Ok();
}

// Expands RLE8 or RLE4 data (bottom-up) into one palette index per pixel; rows not reached stay 0.
void DecodeRle(std::span<const std::uint8_t> bits, bool four_bit, int width, int height,
               std::vector<std::uint8_t>& indices) {
  // Every pixel starts as index 0, which is what skipped or unreached pixels show.
  indices.assign(static_cast<std::size_t>(width) * height, 0);
  std::size_t pos = 0;
  int x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](std::uint8_t index) {
    // Writes outside the image are dropped, yet x still advances so the rest of the run stays in
    // place.
    if (x < width && y < height) indices[static_cast<std::size_t>(y) * width + x] = index;
    ++x;
  };
  while (pos + 2 <= bits.size() && y < height) {
    const std::uint8_t count = bits[pos], value = bits[pos + 1];
    pos += 2;
    if (count > 0) {
      // An encoded run repeats value; in RLE4 it alternates the high and low nibble, high first.
      for (int i = 0; i < count && x < width; ++i) put(four_bit ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // A delta needs two more bytes and moves right and up by unsigned amounts.
      if (pos + 2 > bits.size()) break;
      x += bits[pos];
      y += bits[pos + 1];
      pos += 2;
    } else {  // literal run of `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = four_bit ? (value + 1u) / 2u : value;
      if (pos + bytes > bits.size()) break;
      for (int i = 0; i < value; ++i) {
        const std::uint8_t b = bits[pos + (four_bit ? i / 2 : i)];
        put(four_bit ? ((i & 1) ? b & 0x0F : b >> 4) : b);
      }
      // Literal data is padded to an even byte count: 3 pixels take 2 bytes in RLE4, and 3 bytes
      // padded to 4 in RLE8.
      pos += (bytes + 1) & ~std::size_t{1};
    }
  }
}

}  // namespace

std::optional<TDib> DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                              TDibColors colors, std::int64_t& budget) {
  TMetafileBytes in(info);
  TDibHeader h;
  if (!ReadHeader(in, h)) return std::nullopt;
  const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
  const bool bitfields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
  if (h.compression != kBiRgb && !rle && !bitfields) return std::nullopt;  // JPEG, PNG, CMYK
  if (h.compression == kBiRle8 && h.bit_count != 8) return std::nullopt;
  if (h.compression == kBiRle4 && h.bit_count != 4) return std::nullopt;
  if (bitfields && h.bit_count != 16 && h.bit_count != 32) return std::nullopt;
  switch (h.bit_count) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  const bool top_down = h.height < 0;
  // Width must be positive; a negative height means top-down rows, which RLE data may not have;
  // INT32_MIN is refused along with zero.
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN || (top_down && rle)) return std::nullopt;
  const std::int64_t width = h.width, height = top_down ? -std::int64_t{h.height} : h.height;
  const std::int64_t pixels = width * height;
  // Both sides are at most 65535, so pixels cannot overflow 64 bits; the budget is checked here
  // but reduced only on success.
  if (width > 65535 || height > 65535 || pixels > kMaxDibPixels || pixels > budget) return std::nullopt;

  // With a 40-byte header the three or four masks follow it directly, ahead of the colour table.
  if (bitfields && h.header_size == 40) {
    for (int i = 0; i < 3; ++i) h.masks[i] = in.U32();
    if (h.compression == kBiAlphaBitfields) h.masks[3] = in.U32();
  }
  std::vector<TColor32> palette;
  if (!ReadColourTable(in, h, colors, palette)) return std::nullopt;

  // Rows are padded to 4 bytes: width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes.
  const std::size_t stride = static_cast<std::size_t>((width * h.bit_count + 31) / 32 * 4);
  // Dividing rather than multiplying stride by height keeps the size check free of overflow; RLE
  // data has no fixed size.
  if (!rle && bits.size() / stride < static_cast<std::size_t>(height)) return std::nullopt;

  TDib dib;
  dib.Width = static_cast<int>(width);
  dib.Height = static_cast<int>(height);
  dib.BottomUp = !top_down;
  dib.Monochrome = h.bit_count == 1;
  dib.Pixels.resize(static_cast<std::size_t>(pixels));

  if (rle) {
    std::vector<std::uint8_t> indices;
    DecodeRle(bits, h.compression == kBiRle4, dib.Width, dib.Height, indices);
    for (int y = 0; y < dib.Height; ++y) {
      const std::uint8_t* src = indices.data() + static_cast<std::size_t>(y) * dib.Width;
      // DecodeRle fills rows bottom first, so index row y goes to pixel row Height - 1 - y.
      TColor32* dst = dib.Pixels.data() + static_cast<std::size_t>(dib.Height - 1 - y) * dib.Width;
      // palette.size() is 16 or 256 here, so the mask keeps each index in range.
      for (int x = 0; x < dib.Width; ++x) dst[x] = palette[src[x] & (palette.size() - 1)];
    }
    budget -= pixels;
    return dib;
  }

  // Plain 16-bit data is 5-5-5 with no alpha; plain 32-bit data takes its fourth byte as alpha.
  if (h.bit_count == 16 && !bitfields) h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (h.bit_count == 32 && !bitfields) h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const TMaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);

  bool any_alpha = false;
  for (int row = 0; row < dib.Height; ++row) {
    const std::uint8_t* src = bits.data() + stride * static_cast<std::size_t>(row);
    // Bottom-up rows are flipped so Pixels always runs top to bottom.
    const int y = top_down ? row : dib.Height - 1 - row;
    TColor32* dst = dib.Pixels.data() + static_cast<std::size_t>(y) * dib.Width;
    for (int x = 0; x < dib.Width; ++x) {
      TColor32 c;
      switch (h.bit_count) {
        case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: c = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
        case 8: c = palette[src[x]]; break;
        case 24: c = 0xFF000000u | (std::uint32_t{src[3 * x + 2]} << 16) | (std::uint32_t{src[3 * x + 1]} << 8) | src[3 * x]; break;
        default: {
          const std::uint32_t v = h.bit_count == 16 ? std::uint32_t{src[2 * x]} | (std::uint32_t{src[2 * x + 1]} << 8)
                                                    : std::uint32_t{src[4 * x]} | (std::uint32_t{src[4 * x + 1]} << 8) |
                                                          (std::uint32_t{src[4 * x + 2]} << 16) | (std::uint32_t{src[4 * x + 3]} << 24);
          const std::uint32_t a = alpha.max != 0 ? alpha.Get(v) : 255;
          // Only a non-zero alpha from a real alpha mask sets any_alpha.
          any_alpha = any_alpha || (alpha.max != 0 && a != 0);
          c = (a << 24) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
        }
      }
      dst[x] = c;
    }
  }
  dib.HasAlpha = any_alpha;
  if (!any_alpha) {
    // An alpha channel that is 0 everywhere means "no alpha", as GDI treats such bitmaps.
    for (TColor32& c : dib.Pixels) c |= 0xFF000000u;
  }
  budget -= pixels;
  return dib;
}

// Finds where the bits start: header, then any separate masks, then the colour table, whose
// entries are 2, 3 or 4 bytes by colors and header kind. An 8-bit info header with RGB colours and
// colors_used 0 gives 40 + 256*4 = 1064.
std::optional<TDib> DecodePackedDib(std::span<const std::uint8_t> packed, TDibColors colors, std::int64_t& budget) {
  TMetafileBytes in(packed);
  TDibHeader h;
  if (!ReadHeader(in, h)) return std::nullopt;
  std::size_t offset = h.header_size;
  if (h.header_size == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields))
    offset += h.compression == kBiBitfields ? 12 : 16;
  if (h.bit_count <= 8) {
    const std::size_t entries = h.core || h.colors_used == 0 ? (std::size_t{1} << std::min<int>(h.bit_count, 8)) : h.colors_used;
    if (entries > 256) return std::nullopt;
    offset += entries * (colors == TDibColors::PaletteIndices ? 2 : (h.core ? 3 : 4));
  } else if (!h.core && h.colors_used <= (1u << 16)) {
    offset += std::size_t{h.colors_used} * 4;
  }
  if (offset > packed.size()) return std::nullopt;
  return DecodeDib(packed.first(offset), packed.subspan(offset), colors, budget);
}

}  // namespace plv
