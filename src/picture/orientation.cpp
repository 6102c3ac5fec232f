/*
 * Applies Exif orientations through three flags per orientation: swap the axes, then count columns
 * or rows from the far side. OrientBitmap uses them to build the shown bitmap pixel by pixel.
 * StoredAxisClusters builds resampling clusters for the shown axes and moves them onto the stored
 * axes with the same flags, so resampling can read the stored picture directly.
 */
#include "picture/orientation.h"

#include <utility>

#include "raster/bitmap32.h"

namespace plv {

namespace {

void Reverse(TMappingTable& table, int size) {
  for (TCluster& cluster : table) {
    // Mirrors each source position: in a size of 4, position 0 becomes 3 and 3 becomes 0.
    for (TClusterEntry& e : cluster) e.Position = size - 1 - e.Position;
  }
}

}  // namespace

TOrientationMap MapOf(TOrientation orientation) {
  switch (orientation) {
    case TOrientation::Normal:
      return {};
    case TOrientation::MirrorHorizontal:
      return {.ReverseColumns = true};
    case TOrientation::Rotate180:
      return {.ReverseColumns = true, .ReverseRows = true};
    case TOrientation::MirrorVertical:
      return {.ReverseRows = true};
    case TOrientation::Transpose:
      return {.Transposed = true};
    case TOrientation::Rotate90:
      // Shown (x, y) takes stored (y, H - 1 - x), so the stored bottom-left pixel lands at the
      // shown top-left.
      return {.Transposed = true, .ReverseRows = true};
    case TOrientation::Transverse:
      return {.Transposed = true, .ReverseColumns = true, .ReverseRows = true};
    case TOrientation::Rotate270:
      return {.Transposed = true, .ReverseColumns = true};
  }
  // Values outside the eight enumerators fall back to leaving the picture unchanged.
  return {};
}

void OrientBitmap(const TBitmap32& src, TOrientation orientation, TBitmap32& dst) {
  const TOrientationMap map = MapOf(orientation);
  const int w = src.Width();
  const int h = src.Height();
  // A transposed map swaps the sides: a 4 x 3 stored picture shown with Rotate90 becomes 3 x 4.
  dst.SetSize(map.Transposed ? h : w, map.Transposed ? w : h);
  if (dst.Empty()) return;
  for (int y = 0; y < dst.Height(); ++y) {
    TColor32* out = dst.ScanLine(y);
    for (int x = 0; x < dst.Width(); ++x) {
      // Axes are swapped before reversing, because the reversal refers to the stored picture's
      // axes W and H.
      int sx = map.Transposed ? y : x;
      int sy = map.Transposed ? x : y;
      if (map.ReverseColumns) sx = w - 1 - sx;
      // Example: for Rotate90 with h = 3, output (0, 0) gives sx = 0, sy = 0, then sy = 2, reading
      // stored (0, 2).
      if (map.ReverseRows) sy = h - 1 - sy;
      out[x] = src.Pixel(sx, sy);
    }
  }
}

TStoredAxisClusters StoredAxisClusters(TOrientation orientation, int ShownWidth, int ShownHeight, int TargetWidth,
                                       int TargetHeight) {
  const TOrientationMap map = MapOf(orientation);
  TMappingTable shown_columns = BuildClusters(0, TargetWidth, 0, TargetWidth, ShownWidth);
  TMappingTable shown_rows = BuildClusters(0, TargetHeight, 0, TargetHeight, ShownHeight);
  TStoredAxisClusters result;
  // When transposed, shown columns run along stored rows and shown rows along stored columns, so
  // the tables trade places.
  if (map.Transposed) {
    result.Columns = std::move(shown_rows);
    result.Rows = std::move(shown_columns);
  } else {
    result.Columns = std::move(shown_columns);
    result.Rows = std::move(shown_rows);
  }
  // The stored sides are the shown ones swapped back; reversal must use the stored side of each
  // axis.
  const int stored_width = map.Transposed ? ShownHeight : ShownWidth;
  const int stored_height = map.Transposed ? ShownWidth : ShownHeight;
  // Reversing after the swap matches OrientBitmap, which also swaps first and then reverses on the
  // stored axes.
  if (map.ReverseColumns) Reverse(result.Columns, stored_width);
  if (map.ReverseRows) Reverse(result.Rows, stored_height);
  return result;
}

}  // namespace plv
