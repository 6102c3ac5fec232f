#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/graphic.h"

namespace plv {

// Decoders of the two metafile formats. Each takes the whole file's bytes and returns a picture of
// class Metafile (its size and Draw as TGraphic describes), or raises plv::Error("Metafile is not
// valid").
std::unique_ptr<TGraphic> DecodeWmf(std::span<const std::uint8_t> data);
std::unique_ptr<TGraphic> DecodeEmf(std::span<const std::uint8_t> data);

}  // namespace plv
