/*
 * Turns the cluster tables of the two axes into plans for the fast linear resampler. The
 * horizontal plan stores each cluster as a contiguous run of merged weights, measured from the
 * lowest source column Lo and padded to a multiple of 4. It keeps those weights as int16 pairs
 * repeated for four lanes, plus a bias that undoes the -32768 sample offset. It clears Fits when a
 * weight or a sum leaves range. The vertical plan merges adjacent taps on the same row and drops
 * zero weights; a negative weight clears Fits16. The constructor builds both plans and sizes the
 * Sums buffer from the column span.
 */
#include "raster/resample_plan.h"

#include <algorithm>
#include <limits>

namespace plv::detail {

HorizontalPlan PlanHorizontal(const TMappingTable& table) {
  HorizontalPlan plan;
  plan.Lo = std::numeric_limits<int>::max();
  plan.Hi = std::numeric_limits<int>::min();
  for (const TCluster& cluster : table) {
    for (const TClusterEntry& e : cluster) {
      plan.Lo = std::min(plan.Lo, e.Position);
      plan.Hi = std::max(plan.Hi, e.Position);
    }
  }
  plan.Clusters.reserve(table.size());
  std::vector<long long> merged;
  for (const TCluster& cluster : table) {
    // Requires non-empty clusters.
    int first = cluster.front().Position;
    int last = first;
    for (const TClusterEntry& e : cluster) {
      first = std::min(first, e.Position);
      last = std::max(last, e.Position);
    }
    // Entries at the same position add up. For example, (5,100),(6,150),(6,6) gives [100,156], and
    // padding then makes it [100,156,0,0].
    merged.assign(static_cast<std::size_t>(last - first + 1), 0);
    long long sum = 0;
    for (const TClusterEntry& e : cluster) {
      merged[static_cast<std::size_t>(e.Position - first)] += e.Weight;
      sum += e.Weight;
    }
    // Rounds up to a multiple of 4: a size of 3 becomes 4 and a size of 5 becomes 8.
    const int count = (static_cast<int>(merged.size()) + 3) & ~3;
    merged.resize(static_cast<std::size_t>(count), 0);
    ContiguousCluster c{first - plan.Lo, count, static_cast<std::int32_t>(plan.Weights.size()), 0};
    for (int t = 0; t < count; t += 2) {
      const long long w0 = merged[static_cast<std::size_t>(t)];
      const long long w1 = merged[static_cast<std::size_t>(t + 1)];
      if (w0 < -32768 || w0 > 32767 || w1 < -32768 || w1 > 32767) plan.Fits = false;
      for (int lane = 0; lane < 4; ++lane) {
        plan.Weights.push_back(static_cast<std::int16_t>(w0));
        plan.Weights.push_back(static_cast<std::int16_t>(w1));
      }
    }
    if (sum < -256 || sum > 256) plan.Fits = false;  // keeps the bias below 2^23
    // The samples are offset by -32768 before they are multiplied, so Σ(s−32768)w = Σsw −
    // 32768·sum. Adding this bias back gives the exact sum.
    c.Bias = static_cast<std::int32_t>(32768 * sum);
    plan.Clusters.push_back(c);
  }
  return plan;
}

VerticalPlan PlanVertical(const TMappingTable& table) {
  VerticalPlan plan;
  plan.Taps.resize(table.size());
  plan.Rows.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::vector<int>& rows = plan.Rows[i];
    std::vector<ResampleTap>& taps = plan.Taps[i];
    for (const TClusterEntry& e : table[i]) {
      // Only consecutive equal rows merge; the same row appearing again later becomes a separate
      // tap.
      if (!rows.empty() && rows.back() == e.Position) {
        taps.back().Weight += e.Weight;
      } else {
        rows.push_back(e.Position);
        taps.push_back({nullptr, e.Weight});
      }
    }
    for (std::size_t t = 0; t < taps.size();) {
      // A negative weight breaks the 255·256 limit that 16-bit vertical sums rely on.
      if (taps[t].Weight < 0) plan.Fits16 = false;
      // Erases from both vectors so that rows[t] keeps matching taps[t].
      if (taps[t].Weight == 0) {
        taps.erase(taps.begin() + static_cast<std::ptrdiff_t>(t));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(t));
      } else {
        ++t;
      }
    }
  }
  return plan;
}

ResamplePlan::ResamplePlan(const TMappingTable& columns, const TMappingTable& rows)
    : Columns(PlanHorizontal(columns)), Rows(PlanVertical(rows)) {
  // Padded taps may read up to three pixels past the last column, with weight 0.
  Sums.assign(static_cast<std::size_t>(Columns.Hi - Columns.Lo + 1 + 4) * 4, 0);
}

}  // namespace plv::detail
