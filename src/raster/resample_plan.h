#pragma once

// The resampler's clusters in the form its row kernels take. Private to the raster library.

#include <cstdint>
#include <vector>

#include "raster/kernels.h"
#include "raster/resample.h"

namespace plv::detail {

// The horizontal clusters in contiguous form: entries at one position merged (their products add
// up the same), gaps filled with weight 0, each cluster padded to a multiple of four taps.
struct HorizontalPlan {
  int Lo = 0;
  int Hi = 0;
  std::vector<ContiguousCluster> Clusters;
  std::vector<std::int16_t> Weights;
  bool Fits = true;  // every weight fits in 16 bits
};

HorizontalPlan PlanHorizontal(const TMappingTable& table);

// The vertical clusters as taps: entries at one row merged, weight-0 taps dropped. Fits16 tells
// whether every merged weight is at least 0, which keeps the vertical sums within 16 bits.
struct VerticalPlan {
  std::vector<std::vector<ResampleTap>> Taps;  // rows filled in per destination row
  std::vector<std::vector<int>> Rows;
  bool Fits16 = true;
};

VerticalPlan PlanVertical(const TMappingTable& table);

// Both passes of ResampleLinear for one clip: the plans of the two axes and the buffer of
// vertical sums that the horizontal pass reads.
struct ResamplePlan {
  HorizontalPlan Columns;
  VerticalPlan Rows;
  std::vector<std::uint16_t> Sums;

  ResamplePlan(const TMappingTable& columns, const TMappingTable& rows);

  // Whether the row kernels' sums hold these weights (see PlanHorizontal and PlanVertical).
  bool Fits() const { return Columns.Fits && Rows.Fits16; }

  // Destination row j, Columns.Clusters.size() samples, into out; source_row(y) gives the pixels
  // of source row y.
  template <class SourceRow>
  void ResampleRow(std::size_t j, SourceRow&& source_row, TColor32* out) {
    std::vector<ResampleTap>& taps = Rows.Taps[j];
    for (std::size_t t = 0; t < taps.size(); ++t) taps[t].Row = source_row(Rows.Rows[j][t]) + Columns.Lo;
    const RasterKernels& k = Kernels();
    k.ResampleVertical(taps.data(), static_cast<int>(taps.size()), Columns.Hi - Columns.Lo + 1, Sums.data());
    k.ResampleHorizontal(Sums.data(), Columns.Clusters.data(), Columns.Weights.data(),
                         static_cast<int>(Columns.Clusters.size()), out);
  }
};

}  // namespace plv::detail
