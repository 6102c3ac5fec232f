#pragma once

// The row kernels behind the pixel arithmetic, one table per instruction-set tier. Private to the
// raster library and its tests.

#include <cstdint>

#include "platform/pixels.h"
#include "raster/simd.h"

namespace plv::detail {

// One vertical tap of the resampler: a source row, already advanced to the first column of the
// accumulation buffer, and its weight.
struct ResampleTap {
  const TColor32* Row;
  std::int32_t Weight;
};

// One horizontal cluster of the resampler in contiguous form: Count taps (a multiple of 4, padded
// with weight 0) over the buffer pixels First .. First + Count - 1. Its weights are stored from
// Weights in pairs of taps as [w0 w1 w0 w1 w0 w1 w0 w1] (int16), the layout of a 16-bit
// multiply-add over two interleaved pixels. Bias is 32768 times the sum of its weights: the buffer
// holds every value v as the int16 v - 32768.
struct ContiguousCluster {
  std::int32_t First;
  std::int32_t Count;
  std::int32_t Weights;
  std::int32_t Bias;
};

struct RasterKernels {
  TSimdTier Tier;

  // The blend family over a row (see blend.h); BlendPixelMasterRow applies BlendPixelMaster to
  // each pixel.
  void (*BlendRow)(const TColor32* src, TColor32* dst, int count);
  void (*BlendRowMaster)(const TColor32* src, TColor32* dst, int count, std::uint32_t master);
  void (*BlendPixelMasterRow)(const TColor32* src, TColor32* dst, int count, std::uint32_t master);
  // dst[i] := BlendPixelMaster of src[i] over the colour `below` (dst is only written).
  void (*BlendPixelMasterOnColor)(const TColor32* src, TColor32 below, TColor32* dst, int count,
                                  std::uint32_t master);

  // A step map per channel: out.c := lo.c + (x.c > threshold.c ? 1 : 0). out may be x.
  void (*StepMap)(const TColor32* x, const TColor32* lo, const TColor32* threshold, TColor32* out, int count);

  // The horizontal half of InterpolatePixel over a row: out[i] mixes row[position[i]] (weight w)
  // and row[position[i] + 1] (weight 256 - w), where weights[i] holds w in all four 16-bit lanes.
  void (*InterpolateHorizontal)(const TColor32* row, const std::int32_t* positions, const std::uint64_t* weights,
                                int count, TColor32* out);
  // The vertical half: out[i] mixes top[i] (weight wy) and bottom[i] (weight 256 - wy).
  void (*InterpolateVertical)(const TColor32* top, const TColor32* bottom, std::uint32_t wy, int count,
                              TColor32* out);

  // First pass of the resampler for count source columns: out (4 x uint16 per column, channels in
  // memory order) := sum of tap weights times channel, stored as v ^ 0x8000. The weights are all
  // at least 0 and add up to 256, so every sum fits in 16 bits.
  void (*ResampleVertical)(const ResampleTap* taps, int tap_count, int count, std::uint16_t* out);
  // Second pass: out[i] channel c := ((sum over cluster i of weight * buffer value) >> 16) & 0xFF.
  void (*ResampleHorizontal)(const std::uint16_t* buffer, const ContiguousCluster* clusters,
                             const std::int16_t* weights, int count, TColor32* out);
};

const RasterKernels& ScalarKernels();
const RasterKernels& PlainKernels();
const RasterKernels* Sse2Kernels();  // nullptr when not built for this processor family
const RasterKernels* Avx2Kernels();

// The table in force: the plain variant's when that variant is chosen, otherwise the tier's.
const RasterKernels& Kernels();

}  // namespace plv::detail
