#include "codecs/dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "codecs/byte_reader.h"

namespace plv {

namespace {

constexpr std::size_t kMaxRlePixelsPerByte = 4096;
constexpr std::uint32_t kMaxTrueColorTableEntries = 65536;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

using TPalette = std::array<TColor32, 256>;

struct THeader {
  std::uint32_t size = 0;  // of the header itself
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative for top-down rows
  int bit_count = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colors_used = 0;
  bool core = false;  // the OS/2 1.x header: 16-bit sizes, 3-byte colour table entries
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  bool has_alpha_mask = false;
};

// One channel of a bit-field pixel: where it sits and how it widens to 8 bits (see TDibBitFields).
class TChannel {
 public:
  TChannel() = default;
  explicit TChannel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    max_ = mask >> shift_;
    bits_ = std::popcount(max_);
  }

  bool Empty() const { return mask_ == 0; }
  bool Contiguous() const { return (max_ & (max_ + 1)) == 0; }

  template <TDibBitFields kRule>
  std::uint32_t Get(std::uint32_t pixel, std::uint32_t if_empty) const {
    if (mask_ == 0) return if_empty;
    const std::uint32_t v = (pixel & mask_) >> shift_;
    if constexpr (kRule == TDibBitFields::Gdi) {
      return (v * 255 + max_ / 2) / max_;
    } else {
      // Repeating the bits (5-bit 0b00011 gives 0b00011000) makes a full field 255.
      if (bits_ >= 8) return v >> (bits_ - 8);
      std::uint32_t wide = 0;
      int have = 0;
      while (have < 8) {
        wide = (wide << bits_) | v;
        have += bits_;
      }
      return wide >> (have - 8);
    }
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint32_t max_ = 0;  // the field's largest value
  int bits_ = 0;
};

using TChannels = std::array<TChannel, 4>;  // red, green, blue, alpha

bool IsBitFields(std::uint32_t compression) { return compression == kBitFields || compression == kAlphaBitFields; }

bool ReadHeader(TByteReader& r, const TDibOptions& options, THeader& h) {
  h.size = r.U32();
  if (!r.Ok()) return false;
  if (h.size == 12) {
    h.core = true;
    h.width = r.U16();
    h.height = r.U16();
    const std::uint16_t planes = r.U16();
    h.bit_count = r.U16();
    return r.Ok() && (planes == 1 || !options.planes_must_be_one);
  }
  const bool info = h.size == 40 || h.size == 52 || h.size == 56 || h.size == 108 || h.size == 124;
  const bool os2_v2 = options.os2_headers && !info && h.size >= 16 && h.size <= 64;
  const bool other_info = !options.os2_headers && h.size > 40;
  if (!info && !os2_v2 && !other_info) return false;

  // Fields past the end of a short OS/2 2.x header count as 0; those past a V5 header are unused.
  std::array<std::uint8_t, 120> fields{};
  const auto stored = r.Bytes(h.size - 4);
  if (!r.Ok()) return false;
  std::copy_n(stored.begin(), std::min(stored.size(), fields.size()), fields.begin());
  TByteReader f(fields);
  h.width = f.I32();
  h.height = f.I32();
  const std::uint16_t planes = f.U16();
  h.bit_count = f.U16();
  h.compression = f.U32();
  f.Skip(12);  // image size, resolution
  h.colors_used = f.U32();
  f.Skip(4);  // important colours
  if (planes != 1 && options.planes_must_be_one) return false;
  if (os2_v2 && h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4) return false;
  if (h.size >= 52 && !os2_v2) {
    for (int i = 0; i < 3; ++i) h.masks[i] = f.U32();
  }
  if (h.size >= 56 && !os2_v2) {
    h.masks[3] = f.U32();
    h.has_alpha_mask = true;
  }
  if (h.size == 40 && IsBitFields(h.compression)) {
    // An info header carries its masks right behind it.
    for (int i = 0; i < 3; ++i) h.masks[i] = r.U32();
    if (h.compression == kAlphaBitFields) {
      h.masks[3] = r.U32();
      h.has_alpha_mask = true;
    }
  }
  return r.Ok();
}

std::int64_t Rows(const THeader& h, const TDibOptions& options) {
  return std::abs(h.height) / (options.icon_height ? 2 : 1);
}

bool HeaderAllowed(const THeader& h, const TDibOptions& options) {
  const std::int64_t rows = Rows(h, options);
  if (!PictureSizeAllowed(h.width, rows) || h.width > options.max_side || rows > options.max_side ||
      h.width * rows > options.max_pixels) {
    return false;
  }
  switch (h.compression) {
    case kRgb:
      return h.bit_count == 1 || (h.bit_count == 2 && options.two_bit_pixels) || h.bit_count == 4 ||
             h.bit_count == 8 || h.bit_count == 16 || h.bit_count == 24 || h.bit_count == 32;
    case kRle8:
    case kRle4:
      return h.bit_count == (h.compression == kRle8 ? 8 : 4) && h.height >= 0;
    case kBitFields:
    case kAlphaBitFields:
      return h.bit_count == 16 || h.bit_count == 32;
    default:
      return false;
  }
}

// The grey of a DIB_PAL_COLORS entry, whose logical palette is not kept.
TColor32 PaletteIndexColor(std::uint32_t index, std::uint32_t entries) {
  const std::uint32_t v = entries <= 1 ? 0 : (index * 255) / (entries - 1);
  return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// Reads the colour table behind the header into palette; indices past the table show black.
bool ReadColorTable(TByteReader& r, const THeader& h, const TDibOptions& options, TPalette& palette) {
  palette.fill(0xFF000000u);
  if (h.bit_count > 8) {
    if (!options.true_color_table || h.core || h.colors_used == 0) return true;
    if (h.colors_used > kMaxTrueColorTableEntries) return false;
    r.Skip(std::size_t{h.colors_used} * 4);
    return r.Ok();
  }
  const std::uint32_t entries = h.colors_used == 0 ? 1u << h.bit_count : h.colors_used;
  if (entries > options.max_table_entries) return false;
  for (std::uint32_t i = 0; i < entries; ++i) {
    TColor32 color;
    if (options.colors == TDibColors::PaletteIndices) {
      color = PaletteIndexColor(r.U16(), entries);
    } else {
      const std::uint8_t blue = r.U8();
      const std::uint8_t green = r.U8();
      const std::uint8_t red = r.U8();
      if (!h.core) r.U8();
      color = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
    if (i < palette.size()) palette[i] = color;
  }
  return r.Ok();
}

// The channels of 16- and 32-bit pixels; nothing when the masks are not allowed.
std::optional<TChannels> Channels(const THeader& h, TDibBitFields rule) {
  std::array<std::uint32_t, 4> masks = h.masks;
  if (h.compression == kRgb) {  // 5-5-5, or 8-8-8 with the fourth byte as alpha; a header's masks do not count
    masks = h.bit_count == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                              : std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  }
  if (rule == TDibBitFields::Gdi) {
    return TChannels{TChannel(masks[0]), TChannel(masks[1]), TChannel(masks[2]), TChannel(masks[3])};
  }
  if (h.bit_count == 32 && !h.has_alpha_mask) {
    masks[3] = ~(masks[0] | masks[1] | masks[2]);
    if (!TChannel(masks[3]).Contiguous()) masks[3] = 0;
  }
  if (h.bit_count == 16) {
    for (auto& m : masks) m &= 0xFFFF;
  }
  TChannels channels;
  for (int i = 0; i < 4; ++i) {
    channels[i] = TChannel(masks[i]);
    if (!channels[i].Contiguous()) return std::nullopt;
  }
  return channels;
}

// Run-length bits of RLE8 and RLE4 into one palette index per pixel, rows bottom-up as stored.
// Pixels the data skips (by a delta, an early end of line or of the bitmap) keep index 0; runs
// that pass the end of a row are cut there. Data that ends without an end-of-bitmap mark ends
// the picture where it stops.
std::vector<std::uint8_t> DecodeRle(std::span<const std::uint8_t> bits, int width, int height, bool rle4,
                                    bool run_needs_pad, std::size_t& end) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  TByteReader r(bits);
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
      const std::size_t pad = bytes & 1;
      const auto run = r.Bytes(run_needs_pad ? bytes + pad : bytes);
      if (!r.Ok()) break;
      for (int i = 0; i < value; ++i) {
        const std::uint8_t b = run[rle4 ? i / 2 : i];
        put(rle4 ? ((i & 1) ? b & 0x0F : b >> 4) : b);
      }
      if (!run_needs_pad) r.Skip(pad);
    }
  }
  end = r.Position();
  return indices;
}

bool DecodeRlePixels(const THeader& h, const TPalette& palette, std::span<const std::uint8_t> bits,
                     const TDibOptions& options, TDib& dib) {
  const std::size_t width = static_cast<std::size_t>(dib.width);
  const std::size_t height = static_cast<std::size_t>(dib.height);
  // A run codes at most 255 pixels in 2 bytes and an end of line finishes a row in 2; writers
  // spend far more than a byte per 4096 pixels. Only skips (deltas, an early end of the bitmap)
  // could cover more, and a header that leans on them for a huge picture is refused.
  if (options.rle_density_limit && width * height > bits.size() * kMaxRlePixelsPerByte) return false;
  const auto indices =
      DecodeRle(bits, dib.width, dib.height, h.compression == kRle4, options.rle_run_needs_pad, dib.end_of_bits);
  dib.pixels.resize(width * height);
  for (std::size_t row = 0; row < height; ++row) {
    TColor32* out = dib.pixels.data() + (height - 1 - row) * width;
    for (std::size_t x = 0; x < width; ++x) out[x] = palette[indices[row * width + x]];
  }
  return true;
}

// One row of 16- or 32-bit pixels through their channels; returns their alphas or-ed together.
template <TDibBitFields kRule>
std::uint32_t MaskedRow(const std::uint8_t* in, int bit_count, std::size_t width, TChannels channels,
                        TColor32* out) {
  // channels is a copy: stores to out cannot change it, so its fields stay in registers.
  const std::size_t step = static_cast<std::size_t>(bit_count) / 8;
  std::uint32_t any_alpha = 0;
  for (std::size_t x = 0; x < width; ++x, in += step) {
    std::uint32_t v = in[0] | (in[1] << 8);
    if (step == 4) v |= (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    const std::uint32_t alpha = channels[3].Get<kRule>(v, 255);
    any_alpha |= alpha;
    out[x] = (alpha << 24) | (channels[0].Get<kRule>(v, 0) << 16) | (channels[1].Get<kRule>(v, 0) << 8) |
             channels[2].Get<kRule>(v, 0);
  }
  return any_alpha;
}

bool DecodeRowPixels(const THeader& h, const TPalette& palette, std::span<const std::uint8_t> bits,
                     const TDibOptions& options, TDib& dib) {
  const std::size_t width = static_cast<std::size_t>(dib.width);
  const std::size_t height = static_cast<std::size_t>(dib.height);
  const std::size_t row_bytes = (width * h.bit_count + 31) / 32 * 4;
  if (row_bytes > bits.size() / height) return false;  // more rows than the data holds
  dib.end_of_bits = row_bytes * height;

  TChannels channels;
  if (h.bit_count == 16 || h.bit_count == 32) {
    const auto allowed = Channels(h, options.bit_fields);
    if (!allowed) return false;
    channels = *allowed;
  }
  dib.has_alpha_channel = options.bit_fields == TDibBitFields::Gdi ? !channels[3].Empty() : h.bit_count == 32;

  dib.pixels.resize(width * height);
  std::uint32_t any_alpha = 0;  // the alpha of 16- and 32-bit pixels, or-ed together
  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* in = bits.data() + row * row_bytes;
    TColor32* out = dib.pixels.data() + (dib.bottom_up ? height - 1 - row : row) * width;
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
      default:
        any_alpha |= options.bit_fields == TDibBitFields::Gdi
                         ? MaskedRow<TDibBitFields::Gdi>(in, h.bit_count, width, channels, out)
                         : MaskedRow<TDibBitFields::Files>(in, h.bit_count, width, channels, out);
    }
  }

  dib.has_alpha = dib.has_alpha_channel && any_alpha != 0;
  if (options.bit_fields == TDibBitFields::Gdi && dib.has_alpha_channel && !dib.has_alpha) {
    for (TColor32& c : dib.pixels) c |= 0xFF000000u;
    dib.has_alpha_channel = false;
  }
  return true;
}

// Reads the header and the colour table; r stops just behind them.
bool ReadInfo(TByteReader& r, const TDibOptions& options, THeader& h, TPalette& palette) {
  return ReadHeader(r, options, h) && HeaderAllowed(h, options) && ReadColorTable(r, h, options, palette);
}

std::optional<TDib> DecodePixels(const THeader& h, const TPalette& palette, std::span<const std::uint8_t> bits,
                                 const TDibOptions& options) {
  TDib dib;
  dib.width = static_cast<int>(h.width);
  dib.height = static_cast<int>(Rows(h, options));
  dib.bit_count = h.bit_count;
  dib.bottom_up = h.height >= 0;
  dib.monochrome = h.bit_count == 1;
  const bool decoded = h.compression == kRle8 || h.compression == kRle4
                           ? DecodeRlePixels(h, palette, bits, options, dib)
                           : DecodeRowPixels(h, palette, bits, options, dib);
  if (!decoded) return std::nullopt;
  return dib;
}

}  // namespace

std::optional<TDib> DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                              const TDibOptions& options) {
  TByteReader r(info);
  THeader h;
  TPalette palette;
  if (!ReadInfo(r, options, h, palette)) return std::nullopt;
  return DecodePixels(h, palette, bits, options);
}

std::optional<TDib> DecodePackedDib(std::span<const std::uint8_t> packed, const TDibOptions& options) {
  TByteReader r(packed);
  THeader h;
  TPalette palette;
  if (!ReadInfo(r, options, h, palette)) return std::nullopt;
  auto dib = DecodePixels(h, palette, packed.subspan(r.Position()), options);
  if (dib) dib->end_of_bits += r.Position();
  return dib;
}

}  // namespace plv
