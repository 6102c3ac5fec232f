/*
 * Draws the picture stretched by nearest neighbour onto the surface, copying only pixels with
 * nonzero alpha so undrawn pixels keep what the surface holds.
 */
#include "codecs/raster_image.h"

#include "codecs/stretch_draw.h"

namespace plv {

TRasterImage::TRasterImage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

void TRasterImage::Draw(const TPixelSurface& surface, const TRect& dest) const {
  ForEachStretchedPixel(width_, height_, surface, dest, [&](TColor32& target, int sx, int sy) {
    const TColor32 c = ScanLine(sy)[sx];
    if (AlphaOf(c) != 0) target = c;
  });
}

}  // namespace plv
