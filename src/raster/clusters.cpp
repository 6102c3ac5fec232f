// The sampling positions and weights of the linear filter: clusters for the kernel resampler and
// maps for bilinear magnification. Positions are computed in double precision and stored as 32-bit
// floats where the arithmetic says so.

#include <algorithm>

#include "raster/resample.h"
#include "raster/rounding.h"

namespace plv {

namespace {

// The linear kernel of width 1 on a 32-bit float, result rounded to a 32-bit float.
float Linear(float x) {
  if (x < -1.0f || x >= 1.0f) return 0.0f;
  if (x >= 0.0f) return Single(1.0 - static_cast<double>(x));
  return Single(static_cast<double>(x) + 1.0);
}

// Moves the weights' rounding error (sum - 256) onto the middle entry, so that they add up to 256.
void Normalise(TCluster& cluster, int count, int last_index) {
  if (count != 0) cluster[static_cast<std::size_t>(last_index / 2)].Weight -= count;
}

}  // namespace

TMappingTable BuildClusters(int dst_lo, int dst_hi, int clip_lo, int clip_hi, int src_size) {
  const long long clip_w = std::max(0LL, static_cast<long long>(clip_hi) - clip_lo);
  TMappingTable table(static_cast<std::size_t>(clip_w));
  const double dst_w = static_cast<double>(dst_hi) - dst_lo;
  if (clip_w == 0 || src_size < 1 || dst_w <= 0) return table;
  if (src_size == 1) {
    for (TCluster& cluster : table) cluster = {{0, 256}};
    return table;
  }
  auto clamp = [src_size](long long j) { return static_cast<int>(std::clamp<long long>(j, 0, src_size - 1)); };
  // Destination coordinate clip_lo + i sits at i + offset pixels from dst_lo, sampled at its centre.
  const double offset = static_cast<double>(clip_lo) - dst_lo + 0.5;

  float scale = Single(dst_w / src_size);
  // Shrinking widens the kernel by the shrink factor and scales its weights down by it; equal or
  // enlarging sizes take the kernel as it is (a factor of 1 changes none of the values below).
  float shrink = 1.0f;
  float filter_width = 1.0f;
  if (scale < 1.0f) {
    shrink = scale;
    scale = Single(1.0 / scale);
    filter_width = Single(static_cast<double>(filter_width) * scale);
  } else {
    scale = Single(1.0 / scale);
  }
  for (long long i = 0; i < clip_w; ++i) {
    TCluster& cluster = table[static_cast<std::size_t>(i)];
    const float centre = Single((static_cast<double>(i) + offset) * scale - 0.5);
    int count = -256;
    int last = 0;
    const long long first_j = FloorToInt(static_cast<double>(centre) - filter_width);
    const long long last_j = CeilToInt(static_cast<double>(centre) + filter_width);
    for (long long j = first_j; j <= last_j; ++j) {
      const float x = Single((static_cast<double>(centre) - static_cast<double>(j)) * shrink);
      const int weight = RoundToInt(static_cast<double>(Linear(x)) * 256.0 * shrink);
      if (weight == 0) continue;
      last = static_cast<int>(cluster.size());
      cluster.push_back({clamp(j), weight});
      count += weight;
    }
    if (cluster.empty()) {
      // Shrunk so far that every weight rounds to 0: the nearest source pixel alone.
      cluster.push_back({clamp(FloorToInt(centre)), 256});
    } else {
      Normalise(cluster, count, last);
    }
  }
  return table;
}

std::vector<TInterpolationEntry> BuildInterpolationMap(int dst_lo, int dst_hi, int clip_lo, int clip_hi,
                                                       int src_size) {
  std::vector<TInterpolationEntry> map;
  const double dst_w = static_cast<double>(dst_hi) - dst_lo;
  if (clip_hi <= clip_lo || src_size < 2 || dst_w <= 0) return map;
  map.reserve(static_cast<std::size_t>(clip_hi - clip_lo));
  const float scale = Single(src_size / dst_w);
  const float last_position = static_cast<float>(src_size - 1);
  for (long long x = clip_lo; x < clip_hi; ++x) {
    float p = Single((static_cast<double>(x) - dst_lo + 0.5) * scale - 0.5);
    if (p < 0.0f) p = 0.0f;
    if (p > last_position) p = last_position;
    map.push_back({FloorToInt(p), 256 - RoundToInt(Frac(p) * 256.0)});
  }
  // The last source pixel is reached as the right neighbour of the one before it, at full weight,
  // so that no sample reads past the bitmap.
  for (auto it = map.rbegin(); it != map.rend() && it->Position == src_size - 1; ++it) *it = {src_size - 2, 0};
  return map;
}

}  // namespace plv
