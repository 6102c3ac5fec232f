/*
 * Stretches a bitmap into a rectangle of another, cut to its clip rectangle, then reports the
 * destination changed.
 */
#include "raster/bitmap32.h"
#include "raster/transfer.h"

namespace plv {

void TBitmap32::DrawTo(TBitmap32& destination, const TRect& dest_rect) const {
  if (Empty() || destination.Empty()) return;
  TransferStretched(destination, dest_rect, destination.ClipRect(), *this, StretchFilter(), DrawMode());
  destination.Changed();
}

}  // namespace plv
