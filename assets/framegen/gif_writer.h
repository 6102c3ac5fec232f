#pragma once

#include <cstdint>
#include <vector>

#include "dialog_art.h"

namespace framegen {

// The picture as a GIF89a file (giflib). Pixels with alpha below one half become the transparent
// colour; the others are matted on white, the background of the windows that show them. A
// picture of at most 256 colours keeps them exactly; a richer one is reduced by median cut.
std::vector<std::uint8_t> EncodeGif(const RgbaImage& image);

}  // namespace framegen
