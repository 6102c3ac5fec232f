#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/graphic.h"

namespace plv {

// Windows metafiles. Both return a picture of class Metafile whose size follows the file's own
// header, and raise plv::Error("Metafile is not valid") for anything that is not such a file.
//
// WMF: only placeable metafiles (the 22-byte header with its key and checksum); the size is the
// header's bounding box at its units per inch, in screen pixels at 96 per inch.
std::unique_ptr<TGraphic> DecodeWmf(std::span<const std::uint8_t> bytes);
// EMF: the size is the header's frame (0.01 mm units) at the reference device's resolution.
std::unique_ptr<TGraphic> DecodeEmf(std::span<const std::uint8_t> bytes);

}  // namespace plv
