#pragma once

#include "picture/exif_orientation.h"
#include "raster/resample.h"

namespace plv {

class TBitmap32;

// Where each pixel of the shown picture O comes from in the stored picture S (W x H):
//   not transposed: O(x, y) = S(sx, sy) with sx = x, sy = y
//   transposed:     O(x, y) = S(sx, sy) with sx = y, sy = x   (O is H x W)
// each of sx, sy then counted from the far side (W - 1 - sx, H - 1 - sy) when reversed.
struct TOrientationMap {
  bool Transposed = false;
  bool ReverseColumns = false;
  bool ReverseRows = false;
};

TOrientationMap MapOf(TOrientation orientation);

// The shown picture of a stored one; dst may not be src.
void OrientBitmap(const TBitmap32& src, TOrientation orientation, TBitmap32& dst);

// The resampling clusters of a shown picture of ShownWidth x ShownHeight made
// TargetWidth x TargetHeight, expressed on the stored picture's axes: Columns per stored column
// position, Rows per stored row position. Resampling the stored picture with them gives the
// resampled shown picture directly when the map is not transposed, and its transpose when it is:
// every output is the same sum of the same weighted pixels.
struct TStoredAxisClusters {
  TMappingTable Columns;
  TMappingTable Rows;
};
TStoredAxisClusters StoredAxisClusters(TOrientation orientation, int ShownWidth, int ShownHeight, int TargetWidth,
                                       int TargetHeight);

}  // namespace plv
