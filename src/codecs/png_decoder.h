#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/pixels.h"

namespace plv {

// A PNG decoded to straight-alpha 0xAARRGGBB at 8 bits per channel, before any flattening.
struct TPngImage {
  int width = 0;
  int height = 0;
  std::vector<TColor32> pixels;  // top row first
  std::optional<TColor32> background;  // the bKGD colour at 8 bits, opaque
};

// Decodes with libpng: 16-bit samples scaled to 8 bits (rounded), palettes and grey expanded, interlaced
// files assembled, the transparency chunk made alpha. Raises plv::Error with "PNG file is not
// valid or corrupted", "Invalid bit depth", "Invalid color type for bit depth" or "Interlace type
// not valid".
TPngImage DecodePngImage(std::span<const std::uint8_t> data);

}  // namespace plv
