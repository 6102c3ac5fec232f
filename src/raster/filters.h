#pragma once

#include "platform/pixels.h"
#include "raster/bitmap32.h"

namespace plv {

// Perceived brightness 0..255: (red * 61 + green * 174 + blue * 21) >> 8; white gives 255.
constexpr int Intensity(TColor32 c) {
  return static_cast<int>((RedOf(c) * 61 + GreenOf(c) * 174 + BlueOf(c) * 21) >> 8);
}

// Gives dst the size of src (its pixels are lost when the size changes), then makes the alpha of
// each dst pixel the intensity of the src pixel at the same index; the colours stay. Raises
// "The source is nil" or "Destination is nil" for a missing argument.
void IntensityToAlpha(TBitmap32* dst, const TBitmap32* src);

// Gives dst the size of src, then makes each pixel the grey of the src pixel's intensity, opaque
// or with the src pixel's alpha when preserve_alpha. dst and src may be the same bitmap.
void ColorToGrayscale(TBitmap32* dst, const TBitmap32* src, bool preserve_alpha);

}  // namespace plv
