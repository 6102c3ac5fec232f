#pragma once

#include <cstdint>

#include "platform/pixels.h"

namespace plv {

// Visits every surface pixel inside dest (clipped to the surface) with the source pixel that
// covers it when a source_width x source_height picture is stretched to dest by nearest
// neighbour: visit(surface_pixel, source_x, source_y). At equal sizes this is a plain 1:1 copy.
template <typename Visit>
void ForEachStretchedPixel(int source_width, int source_height, const TPixelSurface& surface, const TRect& dest,
                           Visit&& visit) {
  if (source_width <= 0 || source_height <= 0 || dest.IsEmpty() || surface.Bits == nullptr) return;
  const TRect clip = Intersect(dest, TRect{0, 0, surface.Width, surface.Height});
  if (clip.IsEmpty()) return;
  const std::int64_t dest_width = dest.Width();
  const std::int64_t dest_height = dest.Height();
  const bool same_size = dest_width == source_width && dest_height == source_height;
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const int sy = same_size ? y - dest.Top
                             : static_cast<int>((y - dest.Top) * static_cast<std::int64_t>(source_height) / dest_height);
    TColor32* row = surface.Row(y);
    if (same_size) {
      for (int x = clip.Left; x < clip.Right; ++x) visit(row[x], x - dest.Left, sy);
      continue;
    }
    for (int x = clip.Left; x < clip.Right; ++x) {
      const int sx = static_cast<int>((x - dest.Left) * static_cast<std::int64_t>(source_width) / dest_width);
      visit(row[x], sx, sy);
    }
  }
}

}  // namespace plv
