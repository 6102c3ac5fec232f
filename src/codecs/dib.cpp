#include "codecs/dib.h"

#include <algorithm>
#include <array>
#include <bit>

#include "codecs/byte_reader.h"
#include "codecs/decode_limits.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr std::size_t kMaxRlePixelsPerByte = 4096;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One channel of a bit-field pixel: where it sits and how to widen it to 8 bits.
struct TChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;  // width of the field; 0 when the mask is empty

  static bool Make(std::uint32_t mask, TChannel& out) {
    out = {};
    out.mask = mask;
    if (mask == 0) return true;
    out.shift = std::countr_zero(mask);
    const std::uint32_t field = mask >> out.shift;
    if ((field & (field + 1)) != 0) return false;  // not one contiguous run of bits
    out.bits = std::popcount(field);
    return true;
  }
  // The field widened to 8 bits by repeating its bits (5-bit 0b00011 gives 0b00011000), as the
  // usual readers do, so that a full field gives 255; wider fields keep their top 8 bits.
  std::uint32_t Get(std::uint32_t pixel, std::uint32_t if_empty) const {
    if (bits == 0) return if_empty;
    const std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    std::uint32_t wide = 0;
    int have = 0;
    while (have < 8) {
      wide = (wide << bits) | v;
      have += bits;
    }
    return wide >> (have - 8);
  }
};

struct THeader {
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative for top-down rows
  int bit_count = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colors_used = 0;
  std::size_t palette_entry_size = 4;
  std::size_t end = 0;  // offset just past the header and any bit-field masks
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  bool has_masks = false;
  bool has_alpha_mask = false;
};

[[noreturn]] void Fail(const TDibRequest& request) { throw Error(request.error_text); }

THeader ReadHeader(std::span<const std::uint8_t> data, const TDibRequest& request) {
  TByteReader r(data, request.header_offset);
  THeader h;
  const std::uint32_t size = r.U32();
  if (!r.Ok()) Fail(request);
  const bool os2_v2 = size >= 16 && size <= 64 && size != 40 && size != 52 && size != 56;
  if (size == 12) {  // the OS/2 1.x core header: 16-bit sizes, 3-byte colour table entries
    h.width = r.U16();
    h.height = r.U16();
    if (r.U16() != 1) Fail(request);
    h.bit_count = r.U16();
    h.palette_entry_size = 3;
  } else if (os2_v2 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124) {
    // Fields beyond a short OS/2 2.x header count as 0.
    std::array<std::uint8_t, 124> fields{};
    const auto stored = r.Bytes(size - 4);
    if (!r.Ok()) Fail(request);
    std::copy(stored.begin(), stored.end(), fields.begin());
    TByteReader f(fields);
    h.width = f.I32();
    h.height = f.I32();
    if (f.U16() != 1) Fail(request);
    h.bit_count = f.U16();
    h.compression = f.U32();
    f.Skip(12);  // image size, resolution
    h.colors_used = f.U32();
    f.Skip(4);  // important colours
    if (os2_v2 && h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4) Fail(request);
    if (size >= 52 && !os2_v2) {
      for (int i = 0; i < 3; ++i) h.masks[i] = f.U32();
      h.has_masks = true;
    }
    if (size >= 56 && !os2_v2) {
      h.masks[3] = f.U32();
      h.has_alpha_mask = true;
    }
  } else {
    Fail(request);
  }
  h.end = r.Position();
  if ((h.compression == kBitFields || h.compression == kAlphaBitFields) && !h.has_masks) {
    // An info header carries its masks right behind it.
    for (int i = 0; i < 3; ++i) h.masks[i] = r.U32();
    if (h.compression == kAlphaBitFields) {
      h.masks[3] = r.U32();
      h.has_alpha_mask = true;
    }
    h.has_masks = true;
    if (!r.Ok()) Fail(request);
    h.end = r.Position();
  }
  return h;
}

void CheckHeader(const THeader& h, const TDibRequest& request) {
  const std::int64_t rows = std::abs(h.height) / (request.icon_height ? 2 : 1);
  if (!PictureSizeAllowed(h.width, rows)) Fail(request);
  switch (h.compression) {
    case kRgb:
      if (h.bit_count != 1 && h.bit_count != 2 && h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 16 &&
          h.bit_count != 24 && h.bit_count != 32) {
        Fail(request);
      }
      break;
    case kRle8:
    case kRle4:
      if (h.bit_count != (h.compression == kRle8 ? 8 : 4) || h.height < 0) Fail(request);
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bit_count != 16 && h.bit_count != 32) Fail(request);
      break;
    default:
      Fail(request);
  }
}

std::vector<TColor32> ReadPalette(std::span<const std::uint8_t> data, const THeader& h, const TDibRequest& request,
                                  std::size_t& end) {
  std::vector<TColor32> palette(256, 0xFF000000u);  // indices past the table show black
  end = h.end;
  if (h.bit_count > 8) return palette;
  const std::uint32_t full = 1u << h.bit_count;
  const std::uint32_t stored = h.colors_used == 0 ? full : h.colors_used;
  if (stored > 65536) Fail(request);
  TByteReader r(data, h.end);
  for (std::uint32_t i = 0; i < stored; ++i) {
    const std::uint8_t blue = r.U8();
    const std::uint8_t green = r.U8();
    const std::uint8_t red = r.U8();
    if (h.palette_entry_size == 4) r.U8();
    if (i < 256) palette[i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
  }
  if (!r.Ok()) Fail(request);
  end = r.Position();
  return palette;
}

// Run-length bits of RLE8 and RLE4 into one palette index per pixel, rows bottom-up as stored.
// Pixels the data skips (by a delta, an early end of line or of the bitmap) keep index 0; runs
// that pass the end of a row are cut there. Data that ends without an end-of-bitmap mark ends
// the picture where it stops.
std::vector<std::uint8_t> DecodeRle(std::span<const std::uint8_t> data, std::size_t offset, int width, int height,
                                    bool rle4, std::size_t& end) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  TByteReader r(data, offset);
  int x = 0;
  int y = 0;  // counted from the bottom row
  auto put = [&](std::uint8_t index) {
    if (x < width && y < height) indices[static_cast<std::size_t>(y) * width + x] = index;
    ++x;
  };
  while (y < height) {
    const std::uint8_t count = r.U8();
    const std::uint8_t value = r.U8();
    if (!r.Ok()) break;
    if (count > 0) {
      for (int i = 0; i < count && x < width; ++i) put(rle4 ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      x += r.U8();
      y += r.U8();
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
      const auto run = r.Bytes(bytes + (bytes & 1));
      if (!r.Ok()) break;
      for (int i = 0; i < value; ++i) {
        const std::uint8_t b = run[rle4 ? i / 2 : i];
        put(rle4 ? ((i & 1) ? b & 0x0F : b >> 4) : b);
      }
    }
  }
  end = r.Position();
  return indices;
}

}  // namespace

TDib DecodeDib(std::span<const std::uint8_t> data, const TDibRequest& request) {
  const THeader h = ReadHeader(data, request);
  CheckHeader(h, request);
  std::size_t palette_end = 0;
  const std::vector<TColor32> palette = ReadPalette(data, h, request, palette_end);

  TDib dib;
  dib.width = static_cast<int>(h.width);
  dib.height = static_cast<int>(std::abs(h.height) / (request.icon_height ? 2 : 1));
  dib.bit_count = h.bit_count;
  dib.has_alpha_channel = h.bit_count == 32;
  const bool top_down = h.height < 0;
  const std::size_t bits = request.bits_offset != 0 ? request.bits_offset : palette_end;
  if (bits > data.size()) Fail(request);
  const std::size_t width = static_cast<std::size_t>(dib.width);
  const std::size_t height = static_cast<std::size_t>(dib.height);
  dib.pixels.resize(width * height);
  auto out_row = [&](std::size_t stored_row) {
    const std::size_t y = top_down ? stored_row : height - 1 - stored_row;
    return dib.pixels.data() + y * width;
  };

  if (h.compression == kRle8 || h.compression == kRle4) {
    // A run codes at most 255 pixels in 2 bytes and an end of line finishes a row in 2; writers
    // spend far more than a byte per 4096 pixels. Only skips (deltas, an early end of the bitmap)
    // could cover more, and a header that leans on them for a huge picture is refused.
    if (width * height > (data.size() - bits) * kMaxRlePixelsPerByte) Fail(request);
    const auto indices = DecodeRle(data, bits, dib.width, dib.height, h.compression == kRle4, dib.end_of_bits);
    for (std::size_t row = 0; row < height; ++row) {
      TColor32* out = out_row(row);
      for (std::size_t x = 0; x < width; ++x) out[x] = palette[indices[row * width + x]];
    }
    return dib;
  }

  const std::size_t row_bytes = (width * h.bit_count + 31) / 32 * 4;
  if (row_bytes > (data.size() - bits) / height) Fail(request);  // more rows than the data holds
  dib.end_of_bits = bits + row_bytes * height;

  std::array<TChannel, 4> channels;
  if (h.bit_count == 16 || h.bit_count == 32) {
    std::array<std::uint32_t, 4> masks = h.masks;
    if (h.compression == kRgb) {
      masks = h.bit_count == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                : std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    if (h.bit_count == 32 && !h.has_alpha_mask) {
      // Without an alpha mask the bits no colour mask uses (the fourth byte) carry the alpha.
      masks[3] = ~(masks[0] | masks[1] | masks[2]);
      if (!TChannel::Make(masks[3], channels[3])) masks[3] = 0;
    }
    if (h.bit_count == 16) {
      for (auto& m : masks) m &= 0xFFFF;
    }
    for (int i = 0; i < 4; ++i) {
      if (!TChannel::Make(masks[i], channels[i])) Fail(request);
    }
  }

  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* in = data.data() + bits + row * row_bytes;
    TColor32* out = out_row(row);
    switch (h.bit_count) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const int bpp = h.bit_count;
        const int per_byte = 8 / bpp;
        const std::uint8_t value_mask = static_cast<std::uint8_t>((1 << bpp) - 1);
        for (std::size_t x = 0; x < width; ++x) {
          const int shift = 8 - bpp * (static_cast<int>(x % per_byte) + 1);
          out[x] = palette[(in[x / per_byte] >> shift) & value_mask];
        }
        break;
      }
      case 24:
        for (std::size_t x = 0; x < width; ++x, in += 3) {
          out[x] = 0xFF000000u | (in[2] << 16) | (in[1] << 8) | in[0];
        }
        break;
      default: {  // 16 or 32 bits through the masks
        const std::size_t step = static_cast<std::size_t>(h.bit_count) / 8;
        for (std::size_t x = 0; x < width; ++x, in += step) {
          std::uint32_t v = in[0] | (in[1] << 8);
          if (step == 4) v |= (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
          out[x] = (channels[3].Get(v, 255) << 24) | (channels[0].Get(v, 0) << 16) | (channels[1].Get(v, 0) << 8) |
                   channels[2].Get(v, 0);
        }
      }
    }
  }
  return dib;
}

}  // namespace plv
