/*
 * Copies or blends blocks of pixels between bitmaps and draws scaled bitmaps. TransferBlock clips
 * the block to the clip and to both bitmaps while keeping one offset between destination and
 * source, then handles each row with memmove or a blend kernel. TransferStretched clips to
 * dst_rect, dst and dst_clip and returns early when nothing would change. It hands equal sizes to
 * TransferBlock with the matching source corner, and every other case to StretchInto.
 */
#include "raster/transfer.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "raster/kernels.h"
#include "raster/stretch.h"

namespace plv {

void TransferBlock(TBitmap32& dst, const TRect& dst_clip, const TBitmap32& src, int src_x, int src_y,
                   TDrawMode mode) {
  if (dst.Empty() || src.Empty() || mode == dmCustom) return;
  // Leave out what lies outside either bitmap, keeping source and destination in step: destination
  // pixel (x, y) takes source pixel (x + dx, y + dy).
  const long long dx = static_cast<long long>(src_x) - dst_clip.Left;
  const long long dy = static_cast<long long>(src_y) - dst_clip.Top;
  // The offsets are long long so that sums such as src.Width() - dx cannot overflow int. Example:
  // dst_clip.Left 10 and src_x -3 give dx -13, so left is 13, the first column whose source column
  // (0) exists.
  const long long left = std::max<long long>({dst_clip.Left, 0, -dx});
  const long long top = std::max<long long>({dst_clip.Top, 0, -dy});
  const long long right = std::min<long long>({dst_clip.Right, dst.Width(), src.Width() - dx});
  const long long bottom = std::min<long long>({dst_clip.Bottom, dst.Height(), src.Height() - dy});
  if (right <= left || bottom <= top) return;
  const TRect clip{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};

  const detail::RasterKernels& k = detail::Kernels();
  const int width = clip.Width();
  const std::uint32_t master = src.MasterAlpha();
  auto transfer_row = [&](int y) {
    const TColor32* s = src.ScanLine(static_cast<int>(y + dy)) + (clip.Left + dx);
    TColor32* d = dst.ScanLine(y) + clip.Left;
    if (mode == dmOpaque) {
      // memmove rather than memcpy, because src and dst may be one bitmap whose rows overlap.
      std::memmove(d, s, static_cast<std::size_t>(width) * sizeof(TColor32));
    } else if (master >= 255) {
      k.BlendRow(s, d, width);
    } else {
      k.BlendRowMaster(s, d, width, master);
    }
  };
  // A block moved down within one bitmap goes bottom row first, so no row is overwritten before
  // it is read.
  if (&src == &dst && dy < 0) {
    for (int y = clip.Bottom - 1; y >= clip.Top; --y) transfer_row(y);
  } else {
    for (int y = clip.Top; y < clip.Bottom; ++y) transfer_row(y);
  }
}

void TransferStretched(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                       TStretchFilter filter, TDrawMode mode) {
  if (src.Empty()) return;
  if (dst.Empty()) throw Error("Destination bitmap is nil or empty");
  const TRect clip = Intersect(Intersect(dst_clip, {0, 0, dst.Width(), dst.Height()}), dst_rect);
  if (clip.IsEmpty()) return;
  if (mode == dmBlend && src.MasterAlpha() == 0) return;
  if (mode == dmCustom) return;
  const long long dst_w = static_cast<long long>(dst_rect.Right) - dst_rect.Left;
  const long long dst_h = static_cast<long long>(dst_rect.Bottom) - dst_rect.Top;
  if (dst_w == src.Width() && dst_h == src.Height()) {
    // The source corner matches the clip's corner: with dst_rect.Left 5 and clip.Left 8, the block
    // starts at source column 3.
    TransferBlock(dst, clip, src, clip.Left - dst_rect.Left, clip.Top - dst_rect.Top, mode);
    return;
  }
  detail::StretchInto(detail::PixelTarget::Of(dst), dst_rect, clip, src, filter, mode, detail::EffectiveMaster(src));
}

}  // namespace plv
