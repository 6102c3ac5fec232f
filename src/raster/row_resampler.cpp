#include "raster/row_resampler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "raster/kernels.h"
#include "raster/resample_plan.h"

namespace plv {

struct TRowResampler::TPlan {
  detail::HorizontalPlan Columns;
  detail::VerticalPlan Rows;
  int SourceWidth = 0;
  int SourceHeight = 0;
  // The kept source rows: source row y lives in slot y % Slots.
  int Slots = 1;
  std::vector<TColor32> Ring;
  int NextSourceRow = 0;
  // The destination rows by the last source row they need: (last row, destination row), sorted.
  std::vector<std::pair<int, int>> Finishing;
  std::size_t NextFinishing = 0;
  std::vector<std::uint16_t> Sums;  // the vertical pass's accumulation buffer

  TColor32* Slot(int y) {
    return Ring.data() + static_cast<std::size_t>(y % Slots) * static_cast<std::size_t>(SourceWidth);
  }
};

TRowResampler::TRowResampler(const TMappingTable& columns, const TMappingTable& rows, int source_width,
                             int source_height)
    : plan_(std::make_unique<TPlan>()) {
  TPlan& p = *plan_;
  p.Columns = detail::PlanHorizontal(columns);
  p.Rows = detail::PlanVertical(rows);
  if (!p.Columns.Fits || !p.Rows.Fits16) throw Error("The clusters do not suit the row resampler");
  p.SourceWidth = source_width;
  p.SourceHeight = source_height;
  for (std::size_t j = 0; j < p.Rows.Rows.size(); ++j) {
    const std::vector<int>& used = p.Rows.Rows[j];
    if (used.empty()) {  // no tap left: the row is made of the first source row's sums of nothing
      p.Finishing.emplace_back(0, static_cast<int>(j));
      continue;
    }
    const auto [first, last] = std::minmax_element(used.begin(), used.end());
    p.Slots = std::max(p.Slots, *last - *first + 1);
    p.Finishing.emplace_back(*last, static_cast<int>(j));
  }
  std::sort(p.Finishing.begin(), p.Finishing.end());
  p.Ring.resize(static_cast<std::size_t>(p.Slots) * static_cast<std::size_t>(source_width));
  // Padded taps may read up to three pixels past the last column, with weight 0.
  p.Sums.assign(static_cast<std::size_t>(p.Columns.Hi - p.Columns.Lo + 1 + 4) * 4, 0);
  result_.SetSize(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
}

TRowResampler::~TRowResampler() = default;

bool TRowResampler::Supports(const TMappingTable& columns, const TMappingTable& rows) {
  return !columns.empty() && !rows.empty() && detail::PlanHorizontal(columns).Fits && detail::PlanVertical(rows).Fits16;
}

TColor32* TRowResampler::NextRow() { return plan_->Slot(plan_->NextSourceRow); }

void TRowResampler::PushRow() {
  TPlan& p = *plan_;
  const int y = p.NextSourceRow++;
  const detail::RasterKernels& k = detail::Kernels();
  const int columns = p.Columns.Hi - p.Columns.Lo + 1;
  for (; p.NextFinishing < p.Finishing.size() && p.Finishing[p.NextFinishing].first == y; ++p.NextFinishing) {
    const auto j = static_cast<std::size_t>(p.Finishing[p.NextFinishing].second);
    std::vector<detail::ResampleTap>& taps = p.Rows.Taps[j];
    for (std::size_t t = 0; t < taps.size(); ++t) taps[t].Row = p.Slot(p.Rows.Rows[j][t]) + p.Columns.Lo;
    k.ResampleVertical(taps.data(), static_cast<int>(taps.size()), columns, p.Sums.data());
    k.ResampleHorizontal(p.Sums.data(), p.Columns.Clusters.data(), p.Columns.Weights.data(), result_.Width(),
                         result_.ScanLine(static_cast<int>(j)));
  }
}

}  // namespace plv
