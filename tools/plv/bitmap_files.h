#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plv::tool {

// A picture as rows of red, green, blue bytes, top row first, no padding.
struct TRgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Reads a PNG file of any colour type and depth as 8-bit RGB; alpha is dropped (the colour
// channels stay as stored). Raises plv::Error with a message naming the file.
TRgbImage ReadPngAsRgb(const std::string& path);

// A Windows bitmap file of the picture: 24 bits per pixel, bottom-up rows padded to 4 bytes.
std::vector<std::uint8_t> EncodeBmp24(const TRgbImage& image);

struct TBmpSize {
  int width = 0;
  int height = 0;  // always positive; top-down files give their absolute height
};

// The size a BMP file states in its header; nothing when the bytes are not a BMP file.
std::optional<TBmpSize> BmpSize(std::span<const std::uint8_t> bytes);

}  // namespace plv::tool
