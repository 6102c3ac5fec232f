#pragma once

#include <cstdint>

namespace plv {

// The most pixels a decoder accepts: 2^28 (a gigabyte of TColor32). Larger headers are refused
// before anything is allocated.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;

// True when width x height is a picture size the decoders accept (both sides positive).
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  constexpr auto kMax = static_cast<std::int64_t>(kMaxPicturePixels);
  return width > 0 && height > 0 && width <= kMax && height <= kMax && width * height <= kMax;
}

}  // namespace plv
