#pragma once

// The blend arithmetic one pixel at a time: the definition that every row kernel, scalar or SIMD,
// must reproduce bit for bit.
//
// The functions are static: the SIMD files include this header while being compiled for a newer
// instruction set, and a shared inline copy from one of them could end up in code that runs on any
// processor.

#include <cstdint>

#include "platform/pixels.h"
#include "raster/kernels.h"

namespace plv::scalar {

// Packed variant. Each channel (F.c * w + B.c * (256 - w) + 128) >> 8, computed two channels at a
// time: blue and red in the 16-bit halves of one word, green and alpha in the other. A half holds
// at most 255 * 256 + 128 = 65408, so nothing carries into its neighbour.
static inline TColor32 BlendChannels(TColor32 f, TColor32 b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((f & 0x00FF00FFu) * w + (b & 0x00FF00FFu) * v + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((f >> 8) & 0x00FF00FFu) * w + ((b >> 8) & 0x00FF00FFu) * v + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

// Each channel (A.c * w + B.c * (256 - w)) >> 8: the bilinear mix, without bias.
static inline TColor32 LerpChannels(TColor32 a, TColor32 b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0x00FF00FFu) * w + (b & 0x00FF00FFu) * v) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * w + ((b >> 8) & 0x00FF00FFu) * v) & 0xFF00FF00u;
  return rb | ag;
}

static inline TColor32 BlendRowPixel(TColor32 f, TColor32 b) {
  const std::uint32_t fa = f >> 24;
  if (fa == 0) return b;
  if (fa == 255) return f;
  return BlendChannels(f, b, fa);
}

static inline TColor32 BlendRowMasterPixel(TColor32 f, TColor32 b, std::uint32_t master) {
  const std::uint32_t fa = f >> 24;
  const std::uint32_t w = ((fa + 1) * master) >> 8;
  if (fa == 0 || w == 0) return b;
  return BlendChannels(f, b, w);
}

static inline TColor32 BlendPixelMasterPixel(TColor32 f, TColor32 b, std::uint32_t master) {
  const std::uint32_t fa = f >> 24;
  const std::uint32_t w = ((master + 1) * fa) >> 8;
  if (fa == 0 || w == 0) return b;
  return BlendChannels(f, b, w);
}

static inline TColor32 InterpolatePixelPacked(std::uint32_t wx, std::uint32_t wy, const TColor32* c11, const TColor32* c21) {
  const TColor32 top = LerpChannels(c11[0], c11[1], wx);
  const TColor32 bottom = LerpChannels(c21[0], c21[1], wx);
  return LerpChannels(top, bottom, wy);
}

// Plain variant: each channel ((F.c * a + 128) >> 8) + ((B.c * (255 - a) + 128) >> 8), a in 0..255.
static inline std::uint32_t PlainChannel(std::uint32_t f, std::uint32_t b, std::uint32_t a) {
  return ((f * a + 128) >> 8) + ((b * (255 - a) + 128) >> 8);
}

static inline TColor32 PlainChannels(TColor32 f, TColor32 b, std::uint32_t a, bool with_alpha) {
  TColor32 result = 0;
  for (int shift = 0; shift < (with_alpha ? 32 : 24); shift += 8) {
    result |= PlainChannel((f >> shift) & 0xFF, (b >> shift) & 0xFF, a) << shift;
  }
  return result;
}

static inline TColor32 PlainBlendRowPixel(TColor32 f, TColor32 b) {
  const std::uint32_t fa = f >> 24;
  if (fa == 0) return b;
  if (fa == 255) return f;
  return PlainChannels(f, b, fa, true);
}

// Weight as in the packed variant, colour by the plain formula, result alpha 0, never a copy.
static inline TColor32 PlainBlendPixelMasterPixel(TColor32 f, TColor32 b, std::uint32_t master) {
  const std::uint32_t fa = f >> 24;
  const std::uint32_t w = ((master + 1) * fa) >> 8;
  if (fa == 0 || w == 0) return b;
  return PlainChannels(f, b, w, false);
}

// The plain two-pixel mix: weight 0 gives b, 255 (and 256) gives a.
static inline TColor32 PlainMix(TColor32 a, TColor32 b, std::uint32_t w) {
  if (w > 255) w = 255;
  if (w == 0) return b;
  if (w == 255) return a;
  return PlainChannels(a, b, w, true);
}

static inline TColor32 InterpolatePixelPlain(std::uint32_t wx, std::uint32_t wy, const TColor32* c11, const TColor32* c21) {
  const TColor32 top = PlainMix(c11[0], c11[1], wx);
  const TColor32 bottom = PlainMix(c21[0], c21[1], wx);
  return PlainMix(top, bottom, wy);
}

// The step map of a fade: lo plus 1 in each channel where x's channel exceeds the threshold's.
static inline TColor32 StepMapPixel(TColor32 x, TColor32 lo, TColor32 threshold) {
  TColor32 r = lo;
  for (int shift = 0; shift < 32; shift += 8) {
    if (((x >> shift) & 0xFF) > ((threshold >> shift) & 0xFF)) r += 1u << shift;
  }
  return r;
}

// The vertical pass of the resampler for column x: each channel's weighted sum over the taps, in
// 16 bits with the sign bit flipped, as the horizontal pass reads it.
static inline void ResampleVerticalColumn(const detail::ResampleTap* taps, int tap_count, int x, std::uint16_t* out) {
  std::uint32_t sum[4] = {0, 0, 0, 0};
  for (int t = 0; t < tap_count; ++t) {
    const TColor32 c = taps[t].Row[x];
    const auto w = static_cast<std::uint32_t>(taps[t].Weight);
    for (int ch = 0; ch < 4; ++ch) sum[ch] += w * ((c >> (8 * ch)) & 0xFF);
  }
  for (int ch = 0; ch < 4; ++ch) out[4 * x + ch] = static_cast<std::uint16_t>(sum[ch] ^ 0x8000u);
}

}  // namespace plv::scalar
