#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/picture_formats.h"
#include "platform/error.h"
#include "raster/bitmap32.h"

namespace plv::fuzz {

// Decodes data with one decoder and copies a success into a bitmap, as loading a file does.
// The decoder's own error is an expected outcome; anything else (a crash, a read out of bounds,
// another exception) is a finding.
inline void DecodeAndCopy(const TPictureDecoder& decoder, const std::uint8_t* data, std::size_t size) {
  // Some formats make a large picture of a few bytes by right (a blank fax page of 65000 x 400
  // pixels in 200 bytes); copying it is the same loop as for a small one and would only make the
  // target time out under the sanitizers.
  constexpr std::int64_t kMaxCopiedPixels = std::int64_t{1} << 22;
  try {
    const auto picture = DecodePicture(decoder, std::span<const std::uint8_t>(data, size));
    if (static_cast<std::int64_t>(picture->Width()) * picture->Height() > kMaxCopiedPixels) return;
    TBitmap32 bitmap;
    bitmap.Assign(*picture);
  } catch (const plv::Error&) {
  }
}

}  // namespace plv::fuzz
