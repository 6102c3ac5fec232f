// The window shape of a frame outline beside pixman: BitmapToRegion makes the region of a
// 1000 x 1000 heart-shaped outline with noisy edges in one pass over the pixels; pixman builds its
// region (pixman_region32_init_rects) from the same kept spans, one rectangle per span and row,
// already extracted. The ratio of the medians is printed at the end.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codecs/bitmap.h"
#include "time_collector.h"
#include "raster/simd.h"
#include "window/window_region.h"

namespace plv {
namespace {

constexpr int kSide = 1000;
constexpr int kNoise = 24; // edge pixels decided at a point up to this far away
constexpr TColor32 kKey = 0x00FFFFFF;

struct XorShift {
  std::uint32_t state = 2463534242u;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Offset() { return static_cast<int>(Next() % (2 * kNoise + 1)) - kNoise; }
};

// The classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, lobes up, filling the square.
bool InHeart(int px, int py) {
  const double x = (px - kSide / 2.0) / (kSide * 0.42);
  const double y = -(py - kSide * 0.45) / (kSide * 0.42);
  const double a = x * x + y * y - 1;
  return a * a * a - x * x * y * y * y <= 0;
}

struct Fixture {
  TBitmap outline;
  std::vector<pixman_box32_t> boxes;  // the kept spans of every row

  Fixture() {
    XorShift random;
    std::vector<TColor32> pixels(static_cast<std::size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const bool inside = InHeart(x + random.Offset(), y + random.Offset());
        pixels[static_cast<std::size_t>(y) * kSide + x] = inside ? 0x00603020 + (random.Next() & 0x0F0F0F) : kKey;
      }
    }
    pixels[0] = kKey;
    outline.Adopt(kSide, kSide, std::move(pixels));
    for (int y = 0; y < kSide; ++y) {
      const TColor32* row = outline.ScanLine(y);
      for (int x = 0; x < kSide;) {
        if (row[x] == kKey) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < kSide && row[x] != kKey) ++x;
        boxes.push_back({start, y, x, y + 1});
      }
    }
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_BitmapToRegion_plv(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::size_t rects = 0;
  for (auto _ : state) {
    const TRegion region = BitmapToRegion(f.outline);
    rects = region.Rects().size();
    benchmark::DoNotOptimize(region.Rects().data());
  }
  state.counters["spans"] = static_cast<double>(f.boxes.size());
  state.counters["rects"] = static_cast<double>(rects);
}

void BM_RegionFromSpans_plv(benchmark::State& state) {
  Fixture& f = TheFixture();
  // The spans by row, as the one pass hands them over.
  std::vector<std::vector<TSpan>> rows(kSide);
  for (const pixman_box32_t& b : f.boxes) rows[static_cast<std::size_t>(b.y1)].push_back({b.x1, b.x2});
  std::vector<TRect> storage;
  for (auto _ : state) {
    TRegionBuilder builder(storage);
    for (int y = 0; y < kSide; ++y) builder.AddRow(y, rows[static_cast<std::size_t>(y)]);
    const TRegion region = builder.Finish();
    benchmark::DoNotOptimize(region.Rects().data());
  }
}

void BM_InitRects_pixman(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::size_t rects = 0;
  for (auto _ : state) {
    pixman_region32_t region;
    pixman_region32_init_rects(&region, f.boxes.data(), static_cast<int>(f.boxes.size()));
    rects = static_cast<std::size_t>(pixman_region32_n_rects(&region));
    benchmark::DoNotOptimize(&region);
    pixman_region32_fini(&region);
  }
  state.counters["rects"] = static_cast<double>(rects);
}

void PrintRatios(const Collector& c) {
  const auto peer = c.times.find("BM_InitRects_pixman");
  if (peer == c.times.end()) return;
  std::printf("\nRatios of wall-clock times, SIMD tier %s (ours / pixman_region32_init_rects from the same spans)\n",
              SimdTierName(SimdTier()));
  for (const auto& [ours, target] : {std::pair<const char*, double>{"BM_BitmapToRegion_plv", 1.5},
                                     std::pair<const char*, double>{"BM_RegionFromSpans_plv", 0}}) {
    const auto a = c.times.find(ours);
    if (a == c.times.end()) continue;
    const double ratio = a->second / peer->second;
    std::printf("  %-26s %8.3f ms  pixman %8.3f ms  ratio %.3f", ours, a->second, peer->second, ratio);
    if (target > 0) std::printf(" (target <= %.1f) %s", target, ratio <= target ? "met" : "NOT MET");
    std::printf("\n");
  }
}

}  // namespace
}  // namespace plv

BENCHMARK(plv::BM_BitmapToRegion_plv)->Unit(benchmark::kMillisecond);
BENCHMARK(plv::BM_RegionFromSpans_plv)->Unit(benchmark::kMillisecond);
BENCHMARK(plv::BM_InitRects_pixman)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  plv::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  plv::PrintRatios(collector);
  benchmark::Shutdown();
  return 0;
}
