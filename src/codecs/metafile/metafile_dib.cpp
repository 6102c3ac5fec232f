/*
 * Decodes the bitmaps carried by metafile records through the shared DIB decoder with one fixed
 * set of options. Each decoded bitmap's pixel count is charged against the playback's running
 * budget, so later records have less room.
 */
#include "codecs/metafile/metafile_dib.h"

#include <algorithm>

namespace plv {
namespace {

// The per-bitmap pixel limit is the smaller of kMaxDibPixels and what the budget still holds. With
// 1000 pixels left, for example, a 40 by 30 bitmap (1200 pixels) is over the limit even though it
// is far under kMaxDibPixels.
TDibOptions MetafileOptions(TDibColors colors, std::int64_t budget) {
  TDibOptions options;
  options.colors = colors;
  options.max_side = 65535;
  options.max_pixels = std::min(kMaxDibPixels, budget);
  options.os2_headers = false;
  options.planes_must_be_one = false;
  options.two_bit_pixels = false;
  options.max_table_entries = 256;
  options.true_color_table = true;
  options.rle_run_needs_pad = false;
  options.rle_density_limit = false;
  options.bit_fields = TDibBitFields::Gdi;
  return options;
}

// Only a successful decode is charged, and width times height is computed in 64 bits.
std::optional<TDib> Spend(std::optional<TDib> dib, std::int64_t& budget) {
  if (dib) budget -= static_cast<std::int64_t>(dib->width) * dib->height;
  return dib;
}

}  // namespace

std::optional<TDib> DecodeMetafileDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                      TDibColors colors, std::int64_t& budget) {
  return Spend(DecodeDib(info, bits, MetafileOptions(colors, budget)), budget);
}

std::optional<TDib> DecodePackedMetafileDib(std::span<const std::uint8_t> packed, TDibColors colors,
                                            std::int64_t& budget) {
  return Spend(DecodePackedDib(packed, MetafileOptions(colors, budget)), budget);
}

}  // namespace plv
