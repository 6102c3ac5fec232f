/*
 * Public entry points of the blend family. Row blends go through the kernel table from Kernels(),
 * while the single-pixel master blend and the bilinear sample pick their scalar arithmetic from
 * the current BlendVariant on each call.
 */
#include "raster/blend.h"

#include "raster/blend_scalar.h"
#include "raster/kernels.h"

namespace plv {

void BlendRow(const TColor32* src, TColor32* dst, int count) { detail::Kernels().BlendRow(src, dst, count); }

void BlendRowMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t master) {
  detail::Kernels().BlendRowMaster(src, dst, count, master);
}

// The variant also decides the result's alpha: the plain formula leaves it 0, the packed one
// blends it like the colour.
void BlendPixelMaster(TColor32 f, TColor32& b, std::uint32_t master) {
  b = BlendVariant() == TBlendVariant::Plain ? scalar::PlainBlendPixelMasterPixel(f, b, master)
                                             : scalar::BlendPixelMasterPixel(f, b, master);
}

TColor32 InterpolatePixel(std::uint32_t wx, std::uint32_t wy, const TColor32* c11, const TColor32* c21) {
  return BlendVariant() == TBlendVariant::Plain ? scalar::InterpolatePixelPlain(wx, wy, c11, c21)
                                                : scalar::InterpolatePixelPacked(wx, wy, c11, c21);
}

}  // namespace plv
