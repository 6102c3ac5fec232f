#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/pixels.h"

namespace plv {

// A device-independent bitmap taken out of a metafile record, decoded to straight ARGB rows from
// top to bottom.
struct TDib {
  int Width = 0;
  int Height = 0;
  std::vector<TColor32> Pixels;  // alpha is 255 except for 32-bit images, which keep their 4th byte
  bool BottomUp = true;          // how the rows were stored: source rectangles of StretchDIBits count from the bottom
  bool Monochrome = false;       // 1 bit per pixel: a mono pattern brush takes its colours from the DC
  bool HasAlpha = false;         // 32 bits per pixel with at least one alpha byte other than 0

  TColor32 At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Limits on the bitmaps of one playback: a bitmap record larger than either is skipped.
constexpr std::int64_t kMaxDibPixels = std::int64_t{1} << 26;
constexpr std::int64_t kDibPixelBudget = std::int64_t{1} << 28;

// How the colour table of a DIB is meant: DIB_RGB_COLORS (0) or DIB_PAL_COLORS (1).
enum class TDibColors { Rgb = 0, PaletteIndices = 1 };

// Decodes a BITMAPINFO (core, info, V4 or V5 header with its colour table) and its pixel bits.
// Returns nothing for anything malformed, unsupported (JPEG or PNG inside) or larger than the
// limits; budget is the number of pixels the playback may still decode and is reduced on success.
std::optional<TDib> DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                              TDibColors colors, std::int64_t& budget);

// A packed DIB: BITMAPINFO immediately followed by the bits, as WMF records carry them.
std::optional<TDib> DecodePackedDib(std::span<const std::uint8_t> packed, TDibColors colors, std::int64_t& budget);

}  // namespace plv
