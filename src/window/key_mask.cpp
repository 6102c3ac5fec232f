/*
 * Builds colour-key bit masks of pixel rows, one bit per pixel in 64-bit words, with the kernel
 * chosen at call time.
 */
#include "window/key_mask.h"

#include <algorithm>

#include "raster/simd.h"

namespace plv::detail {

void KeyMaskRowScalar(const TColor32* row, int width, TColor32 key, std::uint64_t* words) {
  for (int base = 0; base < width; base += 64) {
    // The last word covers only the remaining pixels, so its higher bits stay 0.
    const int n = std::min(64, width - base);
    std::uint64_t bits = 0;
    for (int i = 0; i < n; ++i) bits |= std::uint64_t{(row[base + i] & 0x00FFFFFFu) == key} << i;
    words[base / 64] = bits;
  }
}

KeyMaskRowFn KeyMaskRow() {
  if (SimdTier() >= TSimdTier::Sse2) {
    if (const KeyMaskRowFn sse2 = KeyMaskRowSse2()) return sse2;
  }
  return KeyMaskRowScalar;
}

}  // namespace plv::detail
