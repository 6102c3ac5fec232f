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
  try {
    const auto picture = DecodePicture(decoder, std::span<const std::uint8_t>(data, size));
    TBitmap32 bitmap;
    bitmap.Assign(*picture);
  } catch (const plv::Error&) {
  }
}

}  // namespace plv::fuzz
