/*
 * Turns a picture that arrives row by row into the resampled destination. The constructor builds
 * the two-axis ResamplePlan, sizes a ring of source rows to the widest run of rows any one
 * destination row reads, and lists the destination rows by the last source row they need. The
 * caller writes each source row at NextRow and then calls PushRow, top row first and each row
 * once. PushRow finishes every destination row whose last source row just arrived, reading the
 * earlier rows it needs from the ring.
 */
#include "raster/row_resampler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "raster/resample_plan.h"

namespace plv {

struct TRowResampler::TPlan {
  TPlan(const TMappingTable& columns, const TMappingTable& rows) : Resample(columns, rows) {}

  detail::ResamplePlan Resample;
  int SourceWidth = 0;
  int SourceHeight = 0;
  // The kept source rows: source row y lives in slot y % Slots.
  int Slots = 1;
  std::vector<TColor32> Ring;
  int NextSourceRow = 0;
  // The destination rows by the last source row they need: (last row, destination row), sorted.
  std::vector<std::pair<int, int>> Finishing;
  std::size_t NextFinishing = 0;

  TColor32* Slot(int y) {
    // Rows y and y + Slots share a slot: with Slots 3, rows 2 and 5 both use slot 2.
    return Ring.data() + static_cast<std::size_t>(y % Slots) * static_cast<std::size_t>(SourceWidth);
  }
};

TRowResampler::TRowResampler(const TMappingTable& columns, const TMappingTable& rows, int source_width,
                             int source_height)
    : plan_(std::make_unique<TPlan>(columns, rows)) {
  TPlan& p = *plan_;
  if (!p.Resample.Fits()) throw Error("The clusters do not suit the row resampler");
  p.SourceWidth = source_width;
  p.SourceHeight = source_height;
  for (std::size_t j = 0; j < p.Resample.Rows.Rows.size(); ++j) {
    const std::vector<int>& used = p.Resample.Rows.Rows[j];
    if (used.empty()) {  // no tap left: the row is made of the first source row's sums of nothing
      p.Finishing.emplace_back(0, static_cast<int>(j));
      continue;
    }
    const auto [first, last] = std::minmax_element(used.begin(), used.end());
    // A destination row reading rows 3..5 needs Slots 3: when row 5 arrives, rows 3, 4 and 5 sit
    // in slots 0, 1 and 2, and none of them has been overwritten yet.
    p.Slots = std::max(p.Slots, *last - *first + 1);
    p.Finishing.emplace_back(*last, static_cast<int>(j));
  }
  // The pairs sort by last row, then by destination row, so PushRow can walk them in this order
  // with a single cursor.
  std::sort(p.Finishing.begin(), p.Finishing.end());
  p.Ring.resize(static_cast<std::size_t>(p.Slots) * static_cast<std::size_t>(source_width));
  result_.SetSize(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
}

TRowResampler::~TRowResampler() = default;

bool TRowResampler::Supports(const TMappingTable& columns, const TMappingTable& rows) {
  return !columns.empty() && !rows.empty() && detail::ResamplePlan(columns, rows).Fits();
}

TColor32* TRowResampler::NextRow() { return plan_->Slot(plan_->NextSourceRow); }

void TRowResampler::PushRow() {
  TPlan& p = *plan_;
  const int y = p.NextSourceRow++;
  const auto source_row = [&](int row) { return p.Slot(row); };
  for (; p.NextFinishing < p.Finishing.size() && p.Finishing[p.NextFinishing].first == y; ++p.NextFinishing) {
    const int j = p.Finishing[p.NextFinishing].second;
    p.Resample.ResampleRow(static_cast<std::size_t>(j), source_row, result_.ScanLine(j));
  }
}

}  // namespace plv
