#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "codecs/dib.h"

namespace plv {

// The largest bitmap of one record; a larger one is skipped. All the bitmaps of one playback
// together may have kMaxPictureSize pixels.
constexpr std::int64_t kMaxDibPixels = std::int64_t{1} << 26;

// The colour table's meaning from a record's usage field: DIB_PAL_COLORS (1) makes it indices
// into the palette, anything else RGB values.
constexpr TDibColors DibColorsFromUsage(std::uint32_t usage) {
  return usage == 1 ? TDibColors::PaletteIndices : TDibColors::Rgb;
}

// Decodes the BITMAPINFO (header and colour table) and the bits of a metafile record as GDI draws
// them. Nothing for anything malformed, unsupported (JPEG or PNG inside) or larger than the
// limits; budget is the number of pixels the playback may still decode and is reduced on success.
std::optional<TDib> DecodeMetafileDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                      TDibColors colors, std::int64_t& budget);

// A packed DIB: BITMAPINFO immediately followed by the bits, as WMF records carry them.
std::optional<TDib> DecodePackedMetafileDib(std::span<const std::uint8_t> packed, TDibColors colors,
                                            std::int64_t& budget);

}  // namespace plv
