#pragma once

#include <cstdint>

#include "platform/pixels.h"
#include "raster/cpu_features.h"

namespace plv {

// The two arithmetic variants of the blend family and of InterpolatePixel. Packed (four 16-bit
// lanes, weights 0..256) is the definition; Plain (two 255-based products per channel) is what a
// processor without the MMX extension gets. The choice is made once, at start-up, from the
// processor; SetBlendVariant switches it afterwards (tests, the command-line tool).
enum class TBlendVariant : std::uint8_t { Packed, Plain };

// The start-up rule: Packed when the processor identification exists, the family is 5 or higher
// and the MMX flag is set; Plain otherwise.
TBlendVariant BlendVariantFor(const TCpuFeatures& cpu);
TBlendVariant BlendVariant();
void SetBlendVariant(TBlendVariant variant);

// Blends count source pixels onto count destination pixels by the source alpha Fa: skipped at
// Fa = 0, copied at Fa = 255, otherwise each channel (F*Fa + B*(256 - Fa) + 128) >> 8.
void BlendRow(const TColor32* src, TColor32* dst, int count);
// The same with a master alpha M (0..255): weight ((Fa + 1) * M) >> 8, never a copy.
void BlendRowMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t master);
// One pixel with a master alpha: weight ((M + 1) * Fa) >> 8, never a copy.
void BlendPixelMaster(TColor32 f, TColor32& b, std::uint32_t master);
// Bilinear sample of c11, c11[1], c21, c21[1]: wx (0..256) weighs the left pixels, wy the upper
// row; no rounding bias.
TColor32 InterpolatePixel(std::uint32_t wx, std::uint32_t wy, const TColor32* c11, const TColor32* c21);

}  // namespace plv
