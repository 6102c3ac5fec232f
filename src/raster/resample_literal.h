#pragma once

// The pixel-by-pixel stretch algorithms (resample_reference.cpp). Private to the raster library.

#include <cstdint>

#include "raster/stretch.h"

namespace plv::detail {

void MagnifyLinearLiteral(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                          TDrawMode mode, std::uint32_t master);
void ResampleLinearLiteral(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                           TDrawMode mode, std::uint32_t master);

}  // namespace plv::detail
