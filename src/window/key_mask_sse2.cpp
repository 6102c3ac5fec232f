#include "window/key_mask.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plv::detail {

#if defined(__SSE2__)

namespace {

// 16 pixels to 16 bits: each 32-bit lane compares its colour bytes with the key (all ones when
// equal), two packs with signed saturation keep 0 and -1 as they are, down to one byte per pixel,
// and movemask collects the bytes' top bits.
inline std::uint32_t Mask16(const TColor32* p, __m128i colour_bytes, __m128i key) {
  const auto eq = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i));
    return _mm_cmpeq_epi32(_mm_and_si128(v, colour_bytes), key);
  };
  const __m128i lo = _mm_packs_epi32(eq(0), eq(1));
  const __m128i hi = _mm_packs_epi32(eq(2), eq(3));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}

void KeyMaskRowSse2Kernel(const TColor32* row, int width, TColor32 key, std::uint64_t* words) {
  const __m128i colour_bytes = _mm_set1_epi32(0x00FFFFFF);
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  int base = 0;
  for (; base + 64 <= width; base += 64) {
    const TColor32* p = row + base;
    words[base / 64] = std::uint64_t{Mask16(p, colour_bytes, k)} | std::uint64_t{Mask16(p + 16, colour_bytes, k)} << 16 |
                       std::uint64_t{Mask16(p + 32, colour_bytes, k)} << 32 |
                       std::uint64_t{Mask16(p + 48, colour_bytes, k)} << 48;
  }
  if (base < width) KeyMaskRowScalar(row + base, width - base, key, words + base / 64);
}

}  // namespace

KeyMaskRowFn KeyMaskRowSse2() { return KeyMaskRowSse2Kernel; }

#else

KeyMaskRowFn KeyMaskRowSse2() { return nullptr; }

#endif

}  // namespace plv::detail
