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

}  // namespace plv::detail
