// The row kernels with SSE2 (every x86-64 processor has it). Pixels are widened to 16-bit lanes,
// four lanes per pixel in memory order: blue, green, red, alpha.

#include <emmintrin.h>

#include <cstring>

#include "raster/blend_scalar.h"
#include "raster/kernels.h"

namespace plv::detail {

namespace {

// Each lane of the pixel gets the pixel's alpha lane.
inline __m128i BroadcastAlpha(__m128i wide) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
}

// (F - B) * w + (B << 8) + bias, >> 8, on 16-bit lanes. The arithmetic wraps at 2^16, but the true
// value F * w + B * (256 - w) + bias lies in 0 .. 65408, so the wrapped one is exact.
inline __m128i Mix16(__m128i f, __m128i b, __m128i w, __m128i bias) {
  const __m128i d = _mm_mullo_epi16(_mm_sub_epi16(f, b), w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(d, _mm_slli_epi16(b, 8)), bias), 8);
}

const __m128i kAlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));

// Blends four pixels with the weight that weight_of computes from the broadcast alpha.
template <typename WeightOf>
inline __m128i Blend4(__m128i f, __m128i b, WeightOf weight_of) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(128);
  const __m128i fl = _mm_unpacklo_epi8(f, zero);
  const __m128i fh = _mm_unpackhi_epi8(f, zero);
  const __m128i bl = _mm_unpacklo_epi8(b, zero);
  const __m128i bh = _mm_unpackhi_epi8(b, zero);
  const __m128i rl = Mix16(fl, bl, weight_of(BroadcastAlpha(fl)), bias);
  const __m128i rh = Mix16(fh, bh, weight_of(BroadcastAlpha(fh)), bias);
  return _mm_packus_epi16(rl, rh);
}

inline bool AllTransparent(__m128i f) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(f, kAlphaMask), _mm_setzero_si128())) == 0xFFFF;
}

void BlendRow(const TColor32* src, TColor32* dst, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i alpha = _mm_and_si128(f, kAlphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) continue;
    const __m128i opaque = _mm_cmpeq_epi32(alpha, kAlphaMask);
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), f);
      continue;
    }
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i r = Blend4(f, b, [](__m128i a) { return a; });
    // Alpha 255 copies; alpha 0 needs nothing, as weight 0 gives B back.
    const __m128i out = _mm_or_si128(_mm_and_si128(opaque, f), _mm_andnot_si128(opaque, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
  for (; i < count; ++i) dst[i] = scalar::BlendRowPixel(src[i], dst[i]);
}

void BlendRowMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  const __m128i m = _mm_set1_epi16(static_cast<short>(master));
  const __m128i one = _mm_set1_epi16(1);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (AllTransparent(f)) continue;
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // w = ((Fa + 1) * M) >> 8; at most 256 * 255, so the 16-bit product is exact.
    const __m128i r = Blend4(f, b, [&](__m128i a) { return _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(a, one), m), 8); });
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
  }
  for (; i < count; ++i) dst[i] = scalar::BlendRowMasterPixel(src[i], dst[i], master);
}

void BlendPixelMasterRow(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  const __m128i m1 = _mm_set1_epi16(static_cast<short>(master + 1));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (AllTransparent(f)) continue;
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // w = ((M + 1) * Fa) >> 8.
    const __m128i r = Blend4(f, b, [&](__m128i a) { return _mm_srli_epi16(_mm_mullo_epi16(a, m1), 8); });
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
  }
  for (; i < count; ++i) dst[i] = scalar::BlendPixelMasterPixel(src[i], dst[i], master);
}

void BlendPixelMasterOnColor(const TColor32* src, TColor32 below, TColor32* dst, int count, std::uint32_t master) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i m1 = _mm_set1_epi16(static_cast<short>(master + 1));
  // The background's half of the mix, (B << 8) + 128, is the same for every pixel, and opaque
  // pixels all have the weight ((M + 1) * 255) >> 8.
  const __m128i b16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(below)), zero);
  const __m128i base = _mm_add_epi16(_mm_slli_epi16(b16, 8), _mm_set1_epi16(128));
  const __m128i opaque_w = _mm_set1_epi16(static_cast<short>(((master + 1) * 255) >> 8));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i fl = _mm_unpacklo_epi8(f, zero);
    const __m128i fh = _mm_unpackhi_epi8(f, zero);
    __m128i wl = opaque_w;
    __m128i wh = opaque_w;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(f, kAlphaMask), kAlphaMask)) != 0xFFFF) {
      wl = _mm_srli_epi16(_mm_mullo_epi16(BroadcastAlpha(fl), m1), 8);
      wh = _mm_srli_epi16(_mm_mullo_epi16(BroadcastAlpha(fh), m1), 8);
    }
    const __m128i rl = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(fl, b16), wl), base), 8);
    const __m128i rh = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(fh, b16), wh), base), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(rl, rh));
  }
  for (; i < count; ++i) dst[i] = scalar::BlendPixelMasterPixel(src[i], below, master);
}

void StepMap(const TColor32* x, const TColor32* lo, const TColor32* threshold, TColor32* out, int count) {
  // Unsigned byte comparison as signed, both sides moved by 0x80; a true lane is -1, so lo - mask
  // adds the step.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)), flip);
    const __m128i t = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(threshold + i)), flip);
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(l, _mm_cmpgt_epi8(v, t)));
  }
  for (; i < count; ++i) out[i] = scalar::StepMapPixel(x[i], lo[i], threshold[i]);
}

void InterpolateHorizontal(const TColor32* row, const std::int32_t* positions, const std::uint64_t* weights,
                           int count, TColor32* out) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    // Each 64-bit load holds a pixel (a) and its right neighbour (b).
    const __m128i x0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + positions[i])), zero);
    const __m128i x1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + positions[i + 1])), zero);
    const __m128i a = _mm_unpacklo_epi64(x0, x1);
    const __m128i b = _mm_unpackhi_epi64(x0, x1);
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
    const __m128i r = Mix16(a, b, w, zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r, r));
  }
  for (; i < count; ++i) {
    const TColor32* p = row + positions[i];
    out[i] = scalar::LerpChannels(p[0], p[1], static_cast<std::uint32_t>(weights[i] & 0xFFFF));
  }
}

void InterpolateVertical(const TColor32* top, const TColor32* bottom, std::uint32_t wy, int count, TColor32* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<short>(wy));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    const __m128i rl = Mix16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), w, zero);
    const __m128i rh = Mix16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), w, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(rl, rh));
  }
  for (; i < count; ++i) out[i] = scalar::LerpChannels(top[i], bottom[i], wy);
}

void ResampleVertical(const ResampleTap* taps, int tap_count, int count, std::uint16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  int x = 0;
  // Eight columns at a time: four accumulators of two columns, 16-bit lanes. The weights are at
  // least 0 and add up to 256, so no sum leaves 0 .. 65280 and the wrapping adds are exact.
  for (; x + 8 <= count; x += 8) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (int t = 0; t < tap_count; ++t) {
      const __m128i w = _mm_set1_epi16(static_cast<short>(taps[t].Weight));
      const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t].Row + x));
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t].Row + x + 4));
      a0 = _mm_add_epi16(a0, _mm_mullo_epi16(_mm_unpacklo_epi8(v0, zero), w));
      a1 = _mm_add_epi16(a1, _mm_mullo_epi16(_mm_unpackhi_epi8(v0, zero), w));
      a2 = _mm_add_epi16(a2, _mm_mullo_epi16(_mm_unpacklo_epi8(v1, zero), w));
      a3 = _mm_add_epi16(a3, _mm_mullo_epi16(_mm_unpackhi_epi8(v1, zero), w));
    }
    auto* o = reinterpret_cast<__m128i*>(out + 4 * x);
    _mm_storeu_si128(o + 0, _mm_xor_si128(a0, flip));
    _mm_storeu_si128(o + 1, _mm_xor_si128(a1, flip));
    _mm_storeu_si128(o + 2, _mm_xor_si128(a2, flip));
    _mm_storeu_si128(o + 3, _mm_xor_si128(a3, flip));
  }
  for (; x < count; ++x) scalar::ResampleVerticalColumn(taps, tap_count, x, out);
}

void ResampleHorizontal(const std::uint16_t* buffer, const ContiguousCluster* clusters, const std::int16_t* weights,
                        int count, TColor32* out) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  for (int i = 0; i < count; ++i) {
    const ContiguousCluster& cl = clusters[i];
    const std::uint16_t* p = buffer + 4 * cl.First;
    const std::int16_t* w = weights + cl.Weights;
    __m128i acc = _mm_set1_epi32(cl.Bias);
    for (int t = 0; t < cl.Count; t += 2) {
      // Two pixels [P0c0..P0c3 P1c0..P1c3] become [P0c0 P1c0 P0c1 P1c1 ...]; the multiply-add with
      // [w0 w1 ...] then gives the four channel sums of the pair as 32-bit lanes.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * t));
      const __m128i pairs = _mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * t))));
    }
    const __m128i c = _mm_and_si128(_mm_srai_epi32(acc, 16), low_byte);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(c, c), _mm_setzero_si128());
    out[i] = static_cast<TColor32>(_mm_cvtsi128_si32(packed));
  }
}

constexpr RasterKernels kSse2 = {
    TSimdTier::Sse2,     BlendRow,          BlendRowMaster,    BlendPixelMasterRow, BlendPixelMasterOnColor,
    StepMap, InterpolateHorizontal, InterpolateVertical, ResampleVertical, ResampleHorizontal,
};

}  // namespace

const RasterKernels* Sse2Kernels() { return &kSse2; }

}  // namespace plv::detail
