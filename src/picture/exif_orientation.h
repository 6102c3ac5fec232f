#pragma once

#include <cstdint>
#include <span>

namespace plv {

// How a camera says its picture is to be turned for showing: the Exif orientation values 1 to 8.
enum class TOrientation : std::uint8_t {
  Normal = 1,
  MirrorHorizontal = 2,
  Rotate180 = 3,
  MirrorVertical = 4,
  Transpose = 5,  // mirrored along the top-left to bottom-right diagonal
  Rotate90 = 6,   // turned a quarter clockwise for showing
  Transverse = 7,
  Rotate270 = 8,  // turned a quarter anticlockwise for showing
};

// The orientation an Exif block states (the APP1 content after "Exif\0\0": a TIFF header in
// either byte order and its first directory): the Orientation entry (tag 0x0112, one SHORT) of
// the first directory. Normal when the block has none, or holds anything out of range or of
// another shape: every offset and count is checked against the block first.
TOrientation ExifOrientation(std::span<const std::uint8_t> tiff);

}  // namespace plv
