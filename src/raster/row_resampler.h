#pragma once

#include <memory>

#include "raster/bitmap32.h"
#include "raster/resample.h"

namespace plv {

// Resamples a picture that arrives one source row at a time, top row first, with the arithmetic of
// ResampleLinear (stored as dmOpaque stores) and the clusters the caller gives for each axis, so
// that the whole source never has to be in memory: only the source rows that an unfinished
// destination row still needs are kept. For the clusters BuildClusters makes for a whole
// destination, the result equals ResampleLinear of the whole source bit for bit.
class TRowResampler {
 public:
  // columns: one cluster per destination column, positions 0 .. source_width - 1; rows: one per
  // destination row, positions 0 .. source_height - 1. Positions may come in any order.
  TRowResampler(const TMappingTable& columns, const TMappingTable& rows, int source_width, int source_height);
  ~TRowResampler();
  TRowResampler(const TRowResampler&) = delete;
  TRowResampler& operator=(const TRowResampler&) = delete;

  // Whether the clusters suit the row kernels' sums (every merged weight at least 0 and within
  // 16 bits); otherwise resample the whole picture with ResampleLinear.
  static bool Supports(const TMappingTable& columns, const TMappingTable& rows);

  // Where the next source row goes: source_width pixels, valid until PushRow.
  TColor32* NextRow();
  // Takes the row written at NextRow(); every destination row whose last source row it is is
  // finished.
  void PushRow();

  // The destination, columns.size() x rows.size(); complete once every source row was pushed.
  TBitmap32& Result() { return result_; }

 private:
  struct TPlan;
  std::unique_ptr<TPlan> plan_;
  TBitmap32 result_;
};

}  // namespace plv
