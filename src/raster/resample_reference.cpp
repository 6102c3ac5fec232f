// The stretch algorithms pixel by pixel, exactly as the arithmetic is defined: the yardstick of the
// fast versions, and the path for clusters whose weights the fast versions cannot take.

#include <algorithm>
#include <cstdint>

#include "raster/blend.h"
#include "raster/resample.h"
#include "raster/resample_literal.h"
#include "raster/stretch.h"

namespace plv {

namespace detail {

namespace {

void Put(TColor32* dst, TColor32 c, TDrawMode mode, std::uint32_t master) {
  if (mode == dmOpaque) {
    *dst = c;
  } else {
    BlendPixelMaster(c, *dst, master);
  }
}

}  // namespace

void MagnifyLinearLiteral(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                          TDrawMode mode, std::uint32_t master) {
  const auto hmap = BuildInterpolationMap(dst_rect.Left, dst_rect.Right, clip.Left, clip.Right, src.Width());
  const auto vmap = BuildInterpolationMap(dst_rect.Top, dst_rect.Bottom, clip.Top, clip.Bottom, src.Height());
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const TInterpolationEntry& v = vmap[static_cast<std::size_t>(y - clip.Top)];
    for (int x = clip.Left; x < clip.Right; ++x) {
      const TInterpolationEntry& h = hmap[static_cast<std::size_t>(x - clip.Left)];
      const TColor32 c = InterpolatePixel(static_cast<std::uint32_t>(h.Weight), static_cast<std::uint32_t>(v.Weight),
                                          src.ScanLine(v.Position) + h.Position, src.ScanLine(v.Position + 1) + h.Position);
      Put(dst.At(x, y), c, mode, master);
    }
  }
}

void ResampleLinearLiteral(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                           TDrawMode mode, std::uint32_t master) {
  const TMappingTable horizontal = BuildClusters(dst_rect.Left, dst_rect.Right, clip.Left, clip.Right, src.Width());
  const TMappingTable vertical = BuildClusters(dst_rect.Top, dst_rect.Bottom, clip.Top, clip.Bottom, src.Height());
  // The source columns the horizontal clusters touch (the first entry of the first cluster and the
  // last of the last one, as positions only grow).
  int lo = horizontal.front().front().Position;
  int hi = horizontal.back().back().Position;
  for (const TCluster& cluster : horizontal) {
    for (const TClusterEntry& e : cluster) {
      lo = std::min(lo, e.Position);
      hi = std::max(hi, e.Position);
    }
  }
  // Sums in unsigned 32-bit arithmetic: the weights may be negative, and the result takes bits
  // 16..23 of the two's-complement sum.
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(hi - lo + 1) * 4);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const TCluster& v = vertical[static_cast<std::size_t>(y - clip.Top)];
    for (int s = lo; s <= hi; ++s) {
      std::uint32_t* sum = &buffer[static_cast<std::size_t>(s - lo) * 4];
      sum[0] = sum[1] = sum[2] = sum[3] = 0;
      for (const TClusterEntry& e : v) {
        const TColor32 c = src.Pixel(s, e.Position);
        for (int ch = 0; ch < 4; ++ch) sum[ch] += static_cast<std::uint32_t>(e.Weight) * ((c >> (8 * ch)) & 0xFF);
      }
    }
    for (int x = clip.Left; x < clip.Right; ++x) {
      const TCluster& h = horizontal[static_cast<std::size_t>(x - clip.Left)];
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (const TClusterEntry& e : h) {
        const std::uint32_t* b = &buffer[static_cast<std::size_t>(e.Position - lo) * 4];
        for (int ch = 0; ch < 4; ++ch) sum[ch] += static_cast<std::uint32_t>(e.Weight) * b[ch];
      }
      TColor32 c = 0;
      for (int ch = 0; ch < 4; ++ch) c |= ((sum[ch] >> 16) & 0xFF) << (8 * ch);
      Put(dst.At(x, y), c, mode, master);
    }
  }
}

}  // namespace detail

namespace reference {

void MagnifyLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                   TDrawMode mode) {
  detail::MagnifyLinearLiteral(detail::PixelTarget::Of(dst), dst_rect, dst_clip, src, mode,
                               detail::EffectiveMaster(src));
}

void ResampleLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                    TDrawMode mode) {
  detail::ResampleLinearLiteral(detail::PixelTarget::Of(dst), dst_rect, dst_clip, src, mode,
                                detail::EffectiveMaster(src));
}

}  // namespace reference

}  // namespace plv
