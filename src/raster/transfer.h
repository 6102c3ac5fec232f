#pragma once

#include "platform/pixels.h"
#include "raster/bitmap32.h"

namespace plv {

// Copies (dmOpaque) or blends (dmBlend, with src's MasterAlpha) the dst_clip-sized block of src
// whose top-left pixel is (src_x, src_y) into dst at dst_clip. Parts of the block outside either
// bitmap are left out.
void TransferBlock(TBitmap32& dst, const TRect& dst_clip, const TBitmap32& src, int src_x, int src_y,
                   TDrawMode mode);

// Draws the whole of src scaled to dst_rect, writing only inside dst_clip and dst. Equal sizes
// transfer the block unfiltered; otherwise sfNearest samples the nearest pixel and every other
// filter is the linear one (bilinear when magnifying in both directions, the linear kernel
// otherwise). An empty src draws nothing; an empty dst raises "Destination bitmap is nil or empty".
void TransferStretched(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                       TStretchFilter filter, TDrawMode mode);

}  // namespace plv
