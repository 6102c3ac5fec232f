#pragma once

#include <cstdint>

#include "platform/pixels.h"

namespace plv::detail {

// The key mask of a row of pixels: bit x % 64 of words[x / 64] is set when the colour bytes of
// pixel x (its low 24 bits) equal key; the bits past width in the last word are 0. key has no
// fourth byte. The scalar kernel is the definition; the SSE2 twin gives the same words.
using KeyMaskRowFn = void (*)(const TColor32* row, int width, TColor32 key, std::uint64_t* words);

void KeyMaskRowScalar(const TColor32* row, int width, TColor32 key, std::uint64_t* words);
// nullptr where the processor family has no SSE2.
KeyMaskRowFn KeyMaskRowSse2();

// The kernel of the pixel kernels' instruction-set tier (PLV_SIMD=none forces the scalar one).
KeyMaskRowFn KeyMaskRow();

}  // namespace plv::detail
