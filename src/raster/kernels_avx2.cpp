// The row kernels with AVX2, built with -mavx2 for this file alone and used only when the processor
// and the operating system support it. Pixels are widened to 16-bit lanes, four lanes per pixel in
// memory order (blue, green, red, alpha); most instructions work within each 128-bit half, so
// unpacking and packing keep the pixel order.

#include <immintrin.h>

#include "raster/blend_scalar.h"
#include "raster/kernels.h"

namespace plv::detail {

namespace {

inline __m256i BroadcastAlpha(__m256i wide) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, 0xFF), 0xFF);
}

// (F - B) * w + (B << 8) + bias, >> 8, on 16-bit lanes; exact although the lanes wrap, because the
// true value F * w + B * (256 - w) + bias lies in 0 .. 65408.
inline __m256i Mix16(__m256i f, __m256i b, __m256i w, __m256i bias) {
  const __m256i d = _mm256_mullo_epi16(_mm256_sub_epi16(f, b), w);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(d, _mm256_slli_epi16(b, 8)), bias), 8);
}

inline __m256i AlphaMask() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

// Per-pixel weights (0..255, one per 32-bit lane) spread over the four 16-bit lanes of their pixel,
// in the layouts of unpacklo (pixels 0, 1 | 4, 5) and unpackhi (pixels 2, 3 | 6, 7).
inline __m256i SpreadLow(__m256i w32) {
  const __m256i m = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1,  //
                                     0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
  return _mm256_shuffle_epi8(w32, m);
}
inline __m256i SpreadHigh(__m256i w32) {
  const __m256i m = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1,  //
                                     8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
  return _mm256_shuffle_epi8(w32, m);
}

// Eight pixels blended with per-pixel weights w32: each channel (F*w + B*(256 - w) + 128) >> 8.
inline __m256i Blend8(__m256i f, __m256i b, __m256i w32) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bias = _mm256_set1_epi16(128);
  const __m256i rl = Mix16(_mm256_unpacklo_epi8(f, zero), _mm256_unpacklo_epi8(b, zero), SpreadLow(w32), bias);
  const __m256i rh = Mix16(_mm256_unpackhi_epi8(f, zero), _mm256_unpackhi_epi8(b, zero), SpreadHigh(w32), bias);
  return _mm256_packus_epi16(rl, rh);
}

// The weights of the three blends from the source alpha, in 32-bit lanes. The products stay below
// 2^16 and the upper halves of the lanes are 0, so 16-bit multiplies are exact.
inline __m256i AlphaOf(__m256i f) { return _mm256_srli_epi32(f, 24); }
inline __m256i RowMasterWeight(__m256i f, __m256i master) {
  return _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(AlphaOf(f), _mm256_set1_epi32(1)), master), 8);
}
inline __m256i PixelMasterWeight(__m256i f, __m256i master_plus_one) {
  return _mm256_srli_epi32(_mm256_mullo_epi16(AlphaOf(f), master_plus_one), 8);
}

inline bool AllTransparent(__m256i f) {
  return _mm256_testz_si256(f, AlphaMask()) != 0;
}

void BlendRow(const TColor32* src, TColor32* dst, int count) {
  const __m256i amask = AlphaMask();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (_mm256_testz_si256(f, amask)) continue;
    const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(f, amask), amask);
    if (_mm256_movemask_epi8(opaque) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), f);
      continue;
    }
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i r = Blend8(f, b, AlphaOf(f));
    // Alpha 255 copies; alpha 0 needs nothing, as weight 0 gives B back.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(r, f, opaque));
  }
  for (; i < count; ++i) dst[i] = scalar::BlendRowPixel(src[i], dst[i]);
}

void BlendRowMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  const __m256i m = _mm256_set1_epi32(static_cast<int>(master));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (AllTransparent(f)) continue;
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Blend8(f, b, RowMasterWeight(f, m)));
  }
  for (; i < count; ++i) dst[i] = scalar::BlendRowMasterPixel(src[i], dst[i], master);
}

void BlendPixelMasterRow(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  const __m256i m1 = _mm256_set1_epi32(static_cast<int>(master + 1));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (AllTransparent(f)) continue;
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Blend8(f, b, PixelMasterWeight(f, m1)));
  }
  for (; i < count; ++i) dst[i] = scalar::BlendPixelMasterPixel(src[i], dst[i], master);
}

void BlendPixelMasterOnColor(const TColor32* src, TColor32 below, TColor32* dst, int count, std::uint32_t master) {
  const __m256i m1 = _mm256_set1_epi32(static_cast<int>(master + 1));
  const __m256i b = _mm256_set1_epi32(static_cast<int>(below));
  // The background's half of the mix, (B << 8) + 128, is the same for every pixel.
  const __m256i b16 = _mm256_unpacklo_epi8(b, _mm256_setzero_si256());
  const __m256i base = _mm256_add_epi16(_mm256_slli_epi16(b16, 8), _mm256_set1_epi16(128));
  // Opaque pixels, the whole of a photograph, all have the weight ((M + 1) * 255) >> 8.
  const __m256i opaque_w = SpreadLow(PixelMasterWeight(AlphaMask(), m1));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i wl = opaque_w;
    __m256i wh = opaque_w;
    if (!_mm256_testc_si256(f, AlphaMask())) {
      const __m256i w32 = PixelMasterWeight(f, m1);
      wl = SpreadLow(w32);
      wh = SpreadHigh(w32);
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i dl = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(f, zero), b16), wl);
    const __m256i dh = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(f, zero), b16), wh);
    const __m256i r = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(dl, base), 8),
                                          _mm256_srli_epi16(_mm256_add_epi16(dh, base), 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), r);
  }
  for (; i < count; ++i) dst[i] = scalar::BlendPixelMasterPixel(src[i], below, master);
}

void StepMap(const TColor32* x, const TColor32* lo, const TColor32* threshold, TColor32* out, int count) {
  // Unsigned byte comparison as signed, both sides moved by 0x80; a true lane is -1, so lo - mask
  // adds the step.
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i)), flip);
    const __m256i t = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(threshold + i)), flip);
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_sub_epi8(l, _mm256_cmpgt_epi8(v, t)));
  }
  for (; i < count; ++i) out[i] = scalar::StepMapPixel(x[i], lo[i], threshold[i]);
}

void InterpolateHorizontal(const TColor32* row, const std::int32_t* positions, const std::uint64_t* weights,
                           int count, TColor32* out) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // Four 64-bit loads, each a pixel a and its right neighbour b, sorted into [a0 a1 a2 a3] and
    // [b0 b1 b2 b3].
    const __m128i q0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + positions[i]));
    const __m128i q1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + positions[i + 1]));
    const __m128i q2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + positions[i + 2]));
    const __m128i q3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + positions[i + 3]));
    const __m128i x = _mm_shuffle_epi32(_mm_unpacklo_epi64(q0, q1), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i y = _mm_shuffle_epi32(_mm_unpacklo_epi64(q2, q3), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i a = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(x, y));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_unpackhi_epi64(x, y));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    const __m256i r = Mix16(a, b, w, _mm256_setzero_si256());
    // Packing within the halves gives [r0 r1 r0 r1 | r2 r3 r2 r3]; gather the first quarter of each.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
  }
  for (; i < count; ++i) {
    const TColor32* p = row + positions[i];
    out[i] = scalar::LerpChannels(p[0], p[1], static_cast<std::uint32_t>(weights[i] & 0xFFFF));
  }
}

void InterpolateVertical(const TColor32* top, const TColor32* bottom, std::uint32_t wy, int count, TColor32* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i w = _mm256_set1_epi16(static_cast<short>(wy));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
    const __m256i rl = Mix16(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero), w, zero);
    const __m256i rh = Mix16(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero), w, zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(rl, rh));
  }
  for (; i < count; ++i) out[i] = scalar::LerpChannels(top[i], bottom[i], wy);
}

inline __m256i WidenFour(const TColor32* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Whether the taps, taken in pairs (t, t + 1), suit the byte multiplies of ResampleVerticalPairs:
// every weight fits a signed byte and each pair's weights add up to at most 128, so that the sum
// of a pair, 255 * 128 at the most, fits the signed 16 bits that _mm256_maddubs_epi16 saturates
// to. A shrink by 4 or more gives such weights.
bool FitBytePairs(const ResampleTap* taps, int tap_count) {
  if (tap_count > 64) return false;  // more pairs than ResampleVerticalPairs keeps
  for (int t = 0; t < tap_count; t += 2) {
    const std::int32_t a = taps[t].Weight;
    const std::int32_t b = t + 1 < tap_count ? taps[t + 1].Weight : 0;
    if (a < 0 || b < 0 || a > 127 || b > 127 || a + b > 128) return false;
  }
  return true;
}

// The vertical pass with a pair of taps per multiply: the bytes of the two rows interleaved
// (unpacklo: pixels 0, 1 | 4, 5; unpackhi: 2, 3 | 6, 7, as [a.c b.c] per channel) times the pair's
// weights [wa wb] give wa * a.c + wb * b.c in each 16-bit lane, exactly. The sums add up in 16-bit
// lanes as in ResampleVertical; the two halves are put back in pixel order when stored. A lone
// last tap is paired with itself at weight 0.
struct TapPair {
  const TColor32* A;
  const TColor32* B;
  __m256i Weights;
};

// Eight columns from x + offset: the pairs' sums in pixel order, flipped as the buffer holds them.
template <int kGroups>
inline void SumPairs(const TapPair* pairs, int pair_count, int x, std::uint16_t* out) {
  __m256i lo[kGroups], hi[kGroups];
  for (int g = 0; g < kGroups; ++g) lo[g] = hi[g] = _mm256_setzero_si256();
  for (int p = 0; p < pair_count; ++p) {
    const TapPair& pair = pairs[p];
    for (int g = 0; g < kGroups; ++g) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair.A + x + 8 * g));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair.B + x + 8 * g));
      lo[g] = _mm256_add_epi16(lo[g], _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), pair.Weights));
      hi[g] = _mm256_add_epi16(hi[g], _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), pair.Weights));
    }
  }
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  auto* o = reinterpret_cast<__m256i*>(out + 4 * x);
  for (int g = 0; g < kGroups; ++g) {
    _mm256_storeu_si256(o + 2 * g, _mm256_xor_si256(_mm256_permute2x128_si256(lo[g], hi[g], 0x20), flip));
    _mm256_storeu_si256(o + 2 * g + 1, _mm256_xor_si256(_mm256_permute2x128_si256(lo[g], hi[g], 0x31), flip));
  }
}

void ResampleVerticalPairs(const ResampleTap* taps, int tap_count, int count, std::uint16_t* out) {
  constexpr int kMaxPairs = 32;
  TapPair pairs[kMaxPairs];
  int pair_count = 0;
  for (int t = 0; t < tap_count; t += 2, ++pair_count) {
    const bool lone = t + 1 == tap_count;
    const auto wa = static_cast<std::uint8_t>(taps[t].Weight);
    const auto wb = static_cast<std::uint8_t>(lone ? 0 : taps[t + 1].Weight);
    pairs[pair_count] = {taps[t].Row, lone ? taps[t].Row : taps[t + 1].Row,
                         _mm256_set1_epi16(static_cast<short>(wa | (wb << 8)))};
  }
  int x = 0;
  for (; x + 32 <= count; x += 32) SumPairs<4>(pairs, pair_count, x, out);
  for (; x + 8 <= count; x += 8) SumPairs<1>(pairs, pair_count, x, out);
  for (; x < count; ++x) scalar::ResampleVerticalColumn(taps, tap_count, x, out);
}

void ResampleVertical(const ResampleTap* taps, int tap_count, int count, std::uint16_t* out) {
  if (FitBytePairs(taps, tap_count)) return ResampleVerticalPairs(taps, tap_count, count, out);
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  int x = 0;
  // Sixteen columns at a time in four accumulators of four columns (16-bit lanes). The weights are
  // at least 0 and add up to 256, so every sum stays in 0 .. 65280 and the wrapping adds are exact.
  for (; x + 16 <= count; x += 16) {
    __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
    for (int t = 0; t < tap_count; ++t) {
      const __m256i w = _mm256_set1_epi16(static_cast<short>(taps[t].Weight));
      const TColor32* row = taps[t].Row + x;
      a0 = _mm256_add_epi16(a0, _mm256_mullo_epi16(WidenFour(row), w));
      a1 = _mm256_add_epi16(a1, _mm256_mullo_epi16(WidenFour(row + 4), w));
      a2 = _mm256_add_epi16(a2, _mm256_mullo_epi16(WidenFour(row + 8), w));
      a3 = _mm256_add_epi16(a3, _mm256_mullo_epi16(WidenFour(row + 12), w));
    }
    auto* o = reinterpret_cast<__m256i*>(out + 4 * x);
    _mm256_storeu_si256(o + 0, _mm256_xor_si256(a0, flip));
    _mm256_storeu_si256(o + 1, _mm256_xor_si256(a1, flip));
    _mm256_storeu_si256(o + 2, _mm256_xor_si256(a2, flip));
    _mm256_storeu_si256(o + 3, _mm256_xor_si256(a3, flip));
  }
  for (; x + 4 <= count; x += 4) {
    __m256i a = _mm256_setzero_si256();
    for (int t = 0; t < tap_count; ++t) {
      a = _mm256_add_epi16(a, _mm256_mullo_epi16(WidenFour(taps[t].Row + x), _mm256_set1_epi16(static_cast<short>(taps[t].Weight))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_xor_si256(a, flip));
  }
  for (; x < count; ++x) scalar::ResampleVerticalColumn(taps, tap_count, x, out);
}

void ResampleHorizontal(const std::uint16_t* buffer, const ContiguousCluster* clusters, const std::int16_t* weights,
                        int count, TColor32* out) {
  // Within each half: [P0c0..P0c3 P1c0..P1c3] -> [P0c0 P1c0 P0c1 P1c1 P0c2 P1c2 P0c3 P1c3].
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  for (int i = 0; i < count; ++i) {
    const ContiguousCluster& cl = clusters[i];
    const std::uint16_t* p = buffer + 4 * cl.First;
    const std::int16_t* w = weights + cl.Weights;
    __m256i acc = _mm256_setzero_si256();
    for (int t = 0; t < cl.Count; t += 4) {
      const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * t)), interleave);
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * t))));
    }
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    sum = _mm_add_epi32(sum, _mm_set1_epi32(cl.Bias));
    const __m128i c = _mm_and_si128(_mm_srai_epi32(sum, 16), low_byte);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(c, c), _mm_setzero_si128());
    out[i] = static_cast<TColor32>(_mm_cvtsi128_si32(packed));
  }
}

constexpr RasterKernels kAvx2 = {
    TSimdTier::Avx2,     BlendRow,          BlendRowMaster,    BlendPixelMasterRow, BlendPixelMasterOnColor,
    StepMap, InterpolateHorizontal, InterpolateVertical, ResampleVertical, ResampleHorizontal,
};

}  // namespace

const RasterKernels* Avx2Kernels() { return &kAvx2; }

}  // namespace plv::detail
