// The scalar row kernels: the packed variant (the tier "none") and the plain variant.

#include <cstring>

#include "raster/blend_scalar.h"
#include "raster/kernels.h"

namespace plv::detail {

namespace {

// Each kernel here walks the row one pixel at a time with the per-pixel functions of
// blend_scalar.h; the SSE2 and AVX2 tiers call the same functions for the pixels left after their
// last full vector, so every tier agrees on those tail pixels.
void BlendRow(const TColor32* src, TColor32* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::BlendRowPixel(src[i], dst[i]);
}

void BlendRowMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::BlendRowMasterPixel(src[i], dst[i], master);
}

void BlendPixelMasterRow(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::BlendPixelMasterPixel(src[i], dst[i], master);
}

// Every pixel is mixed over the same colour below and dst is only written, so dst need not hold
// anything beforehand.
void BlendPixelMasterOnColor(const TColor32* src, TColor32 below, TColor32* dst, int count, std::uint32_t master) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::BlendPixelMasterPixel(src[i], below, master);
}

void StepMap(const TColor32* x, const TColor32* lo, const TColor32* threshold, TColor32* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = scalar::StepMapPixel(x[i], lo[i], threshold[i]);
}

// Reads p[0] and p[1], so each position must leave one more pixel to its right in the row. Only
// the low 16 bits of each weight are used; the vector tiers read all four copied lanes instead.
void InterpolateHorizontal(const TColor32* row, const std::int32_t* positions, const std::uint64_t* weights,
                           int count, TColor32* out) {
  for (int i = 0; i < count; ++i) {
    const TColor32* p = row + positions[i];
    out[i] = scalar::LerpChannels(p[0], p[1], static_cast<std::uint32_t>(weights[i] & 0xFFFF));
  }
}

void InterpolateVertical(const TColor32* top, const TColor32* bottom, std::uint32_t wy, int count, TColor32* out) {
  for (int i = 0; i < count; ++i) out[i] = scalar::LerpChannels(top[i], bottom[i], wy);
}

// Column x takes four uint16 entries of out, written by ResampleVerticalColumn from all the taps.
void ResampleVertical(const ResampleTap* taps, int tap_count, int count, std::uint16_t* out) {
  for (int x = 0; x < count; ++x) scalar::ResampleVerticalColumn(taps, tap_count, x, out);
}

void ResampleHorizontal(const std::uint16_t* buffer, const ContiguousCluster* clusters, const std::int16_t* weights,
                        int count, TColor32* out) {
  for (int i = 0; i < count; ++i) {
    const ContiguousCluster& cl = clusters[i];
    const std::uint16_t* p = buffer + 4 * cl.First;
    const std::int16_t* w = weights + cl.Weights;
    // Starting each channel at Bias undoes the -32768 offset of the buffer values. With two taps
    // of weight 128 that both hold 51200 (stored as 18432), the sum is 32768 * 256 + 2 * 128 *
    // 18432 = 13107200 = 200 << 16, so the channel comes out as 200.
    std::int32_t sum[4] = {cl.Bias, cl.Bias, cl.Bias, cl.Bias};
    for (int t = 0; t < cl.Count; ++t) {
      // Tap t's weight sits in lane (t % 2) of its pair's block of eight.
      const std::int32_t weight = w[(t / 2) * 8 + (t % 2)];
      for (int ch = 0; ch < 4; ++ch) sum[ch] += weight * static_cast<std::int16_t>(p[4 * t + ch]);
    }
    TColor32 c = 0;
    // The unsigned cast makes the shift logical; channel ch goes to bits 8 * ch .. 8 * ch + 7, the
    // same place the vector tiers pack it.
    for (int ch = 0; ch < 4; ++ch) c |= ((static_cast<std::uint32_t>(sum[ch]) >> 16) & 0xFF) << (8 * ch);
    out[i] = c;
  }
}

// The plain variant swaps in the Plain per-pixel functions for blending and interpolation only.
void PlainBlendRow(const TColor32* src, TColor32* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::PlainBlendRowPixel(src[i], dst[i]);
}

void PlainBlendPixelMasterRow(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::PlainBlendPixelMasterPixel(src[i], dst[i], master);
}

void PlainBlendPixelMasterOnColor(const TColor32* src, TColor32 below, TColor32* dst, int count,
                                  std::uint32_t master) {
  for (int i = 0; i < count; ++i) dst[i] = scalar::PlainBlendPixelMasterPixel(src[i], below, master);
}

void PlainInterpolateHorizontal(const TColor32* row, const std::int32_t* positions, const std::uint64_t* weights,
                                int count, TColor32* out) {
  for (int i = 0; i < count; ++i) {
    const TColor32* p = row + positions[i];
    out[i] = scalar::PlainMix(p[0], p[1], static_cast<std::uint32_t>(weights[i] & 0xFFFF));
  }
}

void PlainInterpolateVertical(const TColor32* top, const TColor32* bottom, std::uint32_t wy, int count,
                              TColor32* out) {
  for (int i = 0; i < count; ++i) out[i] = scalar::PlainMix(top[i], bottom[i], wy);
}

// The initialisers follow the field order of RasterKernels: Tier, the four blends, StepMap, the
// two interpolations, then the two resample passes. kPlain shares StepMap and both resample
// kernels with this table.
constexpr RasterKernels kScalar = {
    TSimdTier::None,     BlendRow,          BlendRowMaster,    BlendPixelMasterRow, BlendPixelMasterOnColor,
    StepMap, InterpolateHorizontal, InterpolateVertical, ResampleVertical, ResampleHorizontal,
};

// The plain variant's BlendRowMaster is its BlendPixelMaster on every pixel.
constexpr RasterKernels kPlain = {
    TSimdTier::None,          PlainBlendRow,    PlainBlendPixelMasterRow, PlainBlendPixelMasterRow,
    PlainBlendPixelMasterOnColor, StepMap, PlainInterpolateHorizontal, PlainInterpolateVertical, ResampleVertical,
    ResampleHorizontal,
};

}  // namespace

// Both tables are constexpr with static storage, so the references stay valid for the whole
// program; unlike Sse2Kernels and Avx2Kernels these never return null.
const RasterKernels& ScalarKernels() { return kScalar; }
const RasterKernels& PlainKernels() { return kPlain; }

}  // namespace plv::detail
