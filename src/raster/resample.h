#pragma once

#include <vector>

#include "platform/pixels.h"
#include "raster/bitmap32.h"

namespace plv {

// One contribution of a source pixel to a destination column (or row): an absolute source position
// and a signed weight. The weights of one cluster add up to exactly 256.
struct TClusterEntry {
  int Position = 0;
  int Weight = 0;
  friend bool operator==(const TClusterEntry&, const TClusterEntry&) = default;
};
using TCluster = std::vector<TClusterEntry>;
// One cluster per destination column (or row) of the clip, in order.
using TMappingTable = std::vector<TCluster>;

// The linear-kernel clusters of one axis: destination range dst_lo .. dst_hi - 1 (it fixes the
// scale), clip range clip_lo .. clip_hi - 1 (one cluster each), source positions 0 .. src_size - 1.
TMappingTable BuildClusters(int dst_lo, int dst_hi, int clip_lo, int clip_hi, int src_size);

// One entry of the bilinear map: the left (or upper) source pixel and its weight 0..256; the right
// (or lower) neighbour gets 256 minus it.
struct TInterpolationEntry {
  int Position = 0;
  int Weight = 0;
  friend bool operator==(const TInterpolationEntry&, const TInterpolationEntry&) = default;
};

// The bilinear map of one axis for a source of src_size > 1 pixels: edge-centred positions, clamped
// to the source, the last pixel reached as the right neighbour of the one before it.
std::vector<TInterpolationEntry> BuildInterpolationMap(int dst_lo, int dst_hi, int clip_lo, int clip_hi,
                                                       int src_size);

// The two stretch algorithms of the linear filter. dst_clip lies inside dst and inside dst_rect;
// dst_rect fixes the scale. dmOpaque stores the sample, dmBlend blends it with BlendPixelMaster
// and src's MasterAlpha.
void MagnifyLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                   TDrawMode mode);
void ResampleLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                    TDrawMode mode);

namespace reference {
// The same two algorithms written out pixel by pixel, as the arithmetic defines them: the yardstick
// that the fast versions are tested against. Same preconditions.
void MagnifyLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                   TDrawMode mode);
void ResampleLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                    TDrawMode mode);
}  // namespace reference

}  // namespace plv
