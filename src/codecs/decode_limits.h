#pragma once

#include <cstdint>

namespace plv {

// The most pixels a decoder accepts: 2^28 (a gigabyte of TColor32). Larger headers are refused
// before anything is allocated.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;

// The same cap as a signed count, for size arithmetic in 64-bit integers.
constexpr std::int64_t kMaxPictureSize = static_cast<std::int64_t>(kMaxPicturePixels);

// True when width x height is a picture size the decoders accept (both sides positive).
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSize && height <= kMaxPictureSize &&
         width * height <= kMaxPictureSize;
}

// True when width x height stays within the cap; a side of 0 (an empty picture) is allowed.
constexpr bool PictureSizeWithinCap(std::int64_t width, std::int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxPictureSize && height <= kMaxPictureSize &&
         width * height <= kMaxPictureSize;
}

}  // namespace plv
