#pragma once

// The stretch algorithms writing into any block of pixels, so that the layered view can keep a
// layer's resampled pixels in a block of its own. Private to the raster library.

#include <cstddef>
#include <cstdint>

#include "platform/pixels.h"
#include "raster/bitmap32.h"

namespace plv::detail {

// Pixel (x, y) of the destination lives at Bits[(y - Top) * Stride + (x - Left)].
struct PixelTarget {
  TColor32* Bits = nullptr;
  std::ptrdiff_t Stride = 0;
  int Left = 0;
  int Top = 0;

  TColor32* At(int x, int y) const { return Bits + (static_cast<std::ptrdiff_t>(y) - Top) * Stride + (x - Left); }
  static PixelTarget Of(TBitmap32& bitmap) { return {bitmap.Bits(), bitmap.Width(), 0, 0}; }
};

// The stretch algorithms; clip lies inside dst_rect and inside the target; master is 0..255.
void MagnifyLinearInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                       TDrawMode mode, std::uint32_t master);
void ResampleLinearInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                        TDrawMode mode, std::uint32_t master);
void NearestInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                 TDrawMode mode, std::uint32_t master);

// Which algorithm draws src into dst_rect (not of src's size) with the filter.
enum class StretchKind { Magnify, Resample, Nearest };
StretchKind StretchKindFor(const TRect& dst_rect, const TBitmap32& src, TStretchFilter filter);

// Draws src scaled to dst_rect into the target, inside clip, by the filter's algorithm.
void StretchInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                 TStretchFilter filter, TDrawMode mode, std::uint32_t master);

// MasterAlpha as the arithmetic uses it: values above 255 are not supported and count as 255.
inline std::uint32_t EffectiveMaster(const TBitmap32& src) {
  return src.MasterAlpha() > 255 ? 255 : src.MasterAlpha();
}

}  // namespace plv::detail
