// The pixel arithmetic and the layered view beside the peers doing the same work in the same run:
// pixman for composition and bilinear scaling, Qt's QImage::scaled (smooth, one thread) for
// shrinking, memcpy for the blend rows. Ratios (ours / peer) are printed after the runs.
//
// The scene of the view benchmarks is a frame load in a 1000 x 800 window: a picture layer at a
// zoom under three frame layers of the window's size drawn to 1000 x 802, master alphas 255, 200,
// 255. The frame layers are shaped like real ones: an opaque border with a soft inner edge, a
// shadow falling into the opening, and a glass highlight over part of it.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "time_collector.h"
#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/image32.h"
#include "raster/kernels.h"
#include "raster/simd.h"
#include "raster/transfer.h"

#ifdef PLV_BENCH_QT
#include <QImage>
#include <QThreadPool>
#endif

namespace {

using namespace plv;

constexpr int kViewW = 1000;
constexpr int kViewH = 800;
// At the zoom of 1.4 the 800 x 600 picture covers 1120 x 840: 1059.6 - (-60.4) = 1120 and 819.4 -
// (-20.6) = 840.
constexpr int kPictureW = 800;
constexpr int kPictureH = 600;
// The picture at a zoom of 1.4, reaching past the window on every side.
constexpr TFloatRect kPictureAt{-60.4f, -20.6f, 1059.6f, 819.4f};
// The same 1120 x 840 rectangle moved one pixel right and one pixel up, with the same fractional
// parts as kPictureAt.
constexpr TFloatRect kPictureMoved{-59.4f, -21.6f, 1060.6f, 818.4f};

// Clamps to 0..255 and then truncates toward zero: 254.9 gives 254 and -3 gives 0.
std::uint32_t Clamp255(double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); }

// A photograph-like picture: smooth gradients with a little noise, opaque.
void MakePicture(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  // A fixed seed, so every Scene and PixmanScene builds identical pixels.
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // rng() % 17 is 0..16, so the noise n runs from -8 to 8.
      const double n = static_cast<double>(rng() % 17) - 8;
      const std::uint32_t r = Clamp255(128 + 100 * std::sin(x * 0.01) + n);
      const std::uint32_t g = Clamp255(128 + 100 * std::cos(y * 0.013) + n);
      const std::uint32_t bl = Clamp255(128 + 90 * std::sin((x + y) * 0.007) + n);
      // Alpha is always 0xFF, so the premultiplied copy in PixmanImage keeps these colours
      // unchanged.
      b.Pixel(x, y) = 0xFF000000u | (r << 16) | (g << 8) | bl;
    }
  }
}

// Distance from the window's edge, in pixels.
int Edge(int x, int y) { return std::min(std::min(x, y), std::min(kViewW - 1 - x, kViewH - 1 - y)); }

// The width of the frame band, counted in from the window's edge; the opening starts where Edge
// reaches it.
constexpr int kBorder = 90;

// which is 0, 1 or 2 and matches the index into the masters arrays of both scenes; colours are
// stored unpremultiplied.
void MakeFrameLayer(TBitmap32& b, int which) {
  b.SetSize(kViewW, kViewH);
  for (int y = 0; y < kViewH; ++y) {
    for (int x = 0; x < kViewW; ++x) {
      const int e = Edge(x, y);
      std::uint32_t a = 0;
      std::uint32_t rgb = 0;
      if (which == 0) {  // "Sh": a shadow 40 pixels into the opening
        // Inside the border the alpha is 255; in the opening it falls from 180 to 0 over 40
        // pixels: e = 90 gives 180, e = 110 gives 180 - 20 * 180 / 40 = 90, and from e = 130 on it
        // is 0.
        a = e < kBorder ? 255 : e < kBorder + 40 ? 180 - (e - kBorder) * 180 / 40 : 0;
        rgb = 0x101010;
      } else if (which == 1) {  // "Gs": a glass highlight over a diagonal band of the opening
        const int band = (x + y) % 700;
        // Only pixels in the opening whose band is under 180 get alpha, which runs from 30 at band
        // 0 to 30 + 179 / 6 = 59 at band 179.
        a = e >= kBorder && band < 180 ? static_cast<std::uint32_t>(30 + band / 6) : 0;
        rgb = 0xF0F4FF;
      } else {  // "Fr": the opaque frame with a soft inner edge
        // e below 87 is opaque; e = 87, 88, 89 give (90 - e) * 64 = 192, 128, 64; the opening is
        // transparent.
        a = e < kBorder - 3 ? 255 : e < kBorder ? static_cast<std::uint32_t>((kBorder - e) * 64) : 0;
        // Red stays within 120..179 and green within 80..119, so Clamp255 leaves these values as
        // they are.
        rgb = (Clamp255(120 + (x * 7 + y * 3) % 60) << 16) | (Clamp255(80 + (x * 5) % 40) << 8) | 40;
      }
      b.Pixel(x, y) = (std::min(a, 255u) << 24) | rgb;
    }
  }
}

// The main window's view after a frame load, faded in.
struct Scene {
  TImage32 view;
  TBitmapLayer* picture = nullptr;

  Scene() {
    view.SetSize(kViewW, kViewH);
    // The picture is added before the three frame layers.
    picture = &view.Layers().Add<TBitmapLayer>();
    MakePicture(picture->Bitmap(), kPictureW, kPictureH);
    picture->Bitmap().SetStretchFilter(sfLinear);
    picture->Bitmap().SetDrawMode(dmBlend);
    picture->SetLocation(kPictureAt);
    const std::uint32_t masters[3] = {255, 200, 255};
    for (int i = 0; i < 3; ++i) {
      TBitmapLayer& frame = view.Layers().Add<TBitmapLayer>();
      MakeFrameLayer(frame.Bitmap(), i);
      frame.Bitmap().SetStretchFilter(sfLinear);
      frame.Bitmap().SetMasterAlpha(masters[i]);
      // Drawn from y = -1 to 801, 802 rows for the 800-row bitmap, so the frames are stretched
      // vertically and go through the linear filter; PixmanScene uses the matching scale of 800 /
      // 802.
      frame.SetLocation({0, -1, kViewW, kViewH + 1});
      frame.Bitmap().SetDrawMode(dmBlend);
    }
    // Painting once here keeps the first full paint out of the timed loop.
    Paint();
  }
  void Paint() {
    // DoNotOptimize on the buffer keeps the paint's output from being treated as unused.
    view.Paint([](const TBitmap32& buffer, const TRect&) { benchmark::DoNotOptimize(buffer.Bits()); });
  }
};

// ---- pixman peers

// A pixman image holding the same pixels, premultiplied as pixman wants them.
struct PixmanImage {
  std::vector<std::uint32_t> pixels;
  pixman_image_t* image = nullptr;
  // The vector owns the pixels, and the pixman image below is created over its storage.
  PixmanImage(const TBitmap32& b) : pixels(b.Bits(), b.Bits() + b.PixelCount()) {
    for (std::uint32_t& p : pixels) {
      const std::uint32_t a = p >> 24;
      // Rounds to the nearest integer: c = 200 and a = 128 give (25600 + 127) / 255 = 100; a = 255
      // leaves c unchanged.
      auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      p = (a << 24) | (pm((p >> 16) & 255) << 16) | (pm((p >> 8) & 255) << 8) | pm(p & 255);
    }
    // The stride is Width * 4 bytes because the copy packs the rows one after another.
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, b.Width(), b.Height(), pixels.data(), b.Width() * 4);
  }
  // A value-initialised buffer, transparent black.
  PixmanImage(int w, int h) : pixels(static_cast<std::size_t>(w) * h) {
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
  }
  ~PixmanImage() { pixman_image_unref(image); }
  // Copying is deleted because the destructor unrefs image, and a copy would unref the same image
  // twice.
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

// pixman's transform maps destination coordinates to source coordinates, so sx and sy are source
// size over destination size. PAD repeat extends the edge pixels, so bilinear samples near the
// border don't blend with transparent pixels.
void SetScale(pixman_image_t* image, double sx, double sy) {
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(image, &t);
  pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
}

struct PixmanScene {
  TBitmap32 picture_bitmap, frame_bitmaps[3];
  std::unique_ptr<PixmanImage> picture, frames[3];
  std::unique_ptr<PixmanImage> picture_scaled, frames_scaled[3];
  PixmanImage dst{kViewW, kViewH};
  // A null mask stands for a master alpha of 255, so those frames are composed without a mask.
  pixman_image_t* masks[3] = {};
  pixman_image_t* picture_mask = nullptr;

  PixmanScene() {
    MakePicture(picture_bitmap, kPictureW, kPictureH);
    picture = std::make_unique<PixmanImage>(picture_bitmap);
    // 1120 x 840, the picture's size at the zoom.
    const int pw = static_cast<int>(kPictureAt.Right - kPictureAt.Left);
    const int ph = static_cast<int>(kPictureAt.Bottom - kPictureAt.Top);
    picture_scaled = std::make_unique<PixmanImage>(pw, ph);
    // 800 / 1120 and 600 / 840, both 1 / 1.4.
    SetScale(picture->image, static_cast<double>(kPictureW) / pw, static_cast<double>(kPictureH) / ph);
    // Scales the picture once into picture_scaled. picture->image keeps its transform, which
    // ComposeScaling uses again on every call.
    pixman_image_composite32(PIXMAN_OP_SRC, picture->image, nullptr, picture_scaled->image, 0, 0, 0, 0, 0, 0, pw, ph);
    const std::uint16_t masters[3] = {255, 200, 255};
    for (int i = 0; i < 3; ++i) {
      MakeFrameLayer(frame_bitmaps[i], i);
      frames[i] = std::make_unique<PixmanImage>(frame_bitmaps[i]);
      SetScale(frames[i]->image, 1.0, static_cast<double>(kViewH) / (kViewH + 2));
      frames_scaled[i] = std::make_unique<PixmanImage>(kViewW, kViewH + 2);
      pixman_image_composite32(PIXMAN_OP_SRC, frames[i]->image, nullptr, frames_scaled[i]->image, 0, 0, 0, 0, 0, 0,
                               kViewW, kViewH + 2);
      // pixman colours are 16-bit per channel: 200 * 257 = 51400, which is 0xC8C8.
      const pixman_color_t m{0, 0, 0, static_cast<std::uint16_t>(masters[i] * 257)};
      masks[i] = masters[i] == 255 ? nullptr : pixman_image_create_solid_fill(&m);
    }
    // Unlike the frames, the picture always has a mask, even at 255.
    SetPictureMask(255);
  }
  ~PixmanScene() {
    for (auto* m : masks)
      if (m) pixman_image_unref(m);
    if (picture_mask) pixman_image_unref(picture_mask);
  }
  void SetPictureMask(std::uint32_t master) {
    // The old fill is released before a new one is made, so each fade step creates exactly one
    // solid fill.
    if (picture_mask) pixman_image_unref(picture_mask);
    const pixman_color_t m{0, 0, 0, static_cast<std::uint16_t>(master * 257)};
    picture_mask = pixman_image_create_solid_fill(&m);
  }
  void Fill() {
    const pixman_color_t black{0, 0, 0, 0xFFFF};
    const pixman_rectangle16_t all{0, 0, kViewW, kViewH};
    // An opaque black base on every call, so each composition starts from the same pixels.
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst.image, &black, 1, &all);
  }
  // The composition of layers it has already scaled: a fill and four OVER composites.
  void ComposePrescaled() {
    Fill();
    // lround(-60.4) = -60 and lround(-20.6) = -21.
    const int px = static_cast<int>(std::lround(kPictureAt.Left));
    const int py = static_cast<int>(std::lround(kPictureAt.Top));
    pixman_image_composite32(PIXMAN_OP_OVER, picture_scaled->image, picture_mask, dst.image, 0, 0, 0, 0, px, py,
                             static_cast<int>(kPictureAt.Right - kPictureAt.Left),
                             static_cast<int>(kPictureAt.Bottom - kPictureAt.Top));
    for (int i = 0; i < 3; ++i) {
      // The frames start at y = -1 with a height of 802; the destination clips them to the
      // window's 800 rows.
      pixman_image_composite32(PIXMAN_OP_OVER, frames_scaled[i]->image, masks[i], dst.image, 0, 0, 0, 0, 0, -1, kViewW,
                               kViewH + 2);
    }
  }
  // The same four layers, each scaled with the bilinear filter as it is composed.
  void ComposeScaling(const TFloatRect& at) {
    Fill();
    const int pw = static_cast<int>(at.Right - at.Left);
    const int ph = static_cast<int>(at.Bottom - at.Top);
    // The picture is composed without a mask here; for kPictureMoved the origin is lround(-59.4) =
    // -59, lround(-21.6) = -22, and the size stays 1120 x 840.
    pixman_image_composite32(PIXMAN_OP_OVER, picture->image, nullptr, dst.image, 0, 0, 0, 0,
                             static_cast<int>(std::lround(at.Left)), static_cast<int>(std::lround(at.Top)), pw, ph);
    for (int i = 0; i < 3; ++i) {
      pixman_image_composite32(PIXMAN_OP_OVER, frames[i]->image, masks[i], dst.image, 0, 0, 0, 0, 0, -1, kViewW,
                               kViewH + 2);
    }
  }
};

// ---- the view

void BM_FadeStep_plv(benchmark::State& state) {
  Scene scene;
  std::uint32_t master = 100;
  // Setting the master to 100 and painting before taking the count starts the first step from a
  // finished paint.
  scene.picture->SetMasterAlpha(master);
  scene.Paint();
  const auto partial_before = scene.view.PaintCounts().Partial;
  long steps = 0;
  for (auto _ : state) {
    // master takes the values 108, 116, ... 252, then goes back to 100, since 252 >= 247.
    master = master >= 247 ? 100 : master + 8;
    scene.picture->SetMasterAlpha(master);
    scene.Paint();
    ++steps;
  }
  // Each step is expected to add exactly one partial paint; any other count means a step repainted
  // more than the picture.
  if (scene.view.PaintCounts().Partial - partial_before != static_cast<std::uint64_t>(steps)) {
    state.SkipWithError("a fade step repainted more than the picture");
  }
}

void BM_FadeStep_pixman(benchmark::State& state) {
  PixmanScene scene;
  std::uint32_t master = 100;
  for (auto _ : state) {
    // The same cycle of masters as BM_FadeStep_plv, so both sides fade through the same values.
    master = master >= 247 ? 100 : master + 8;
    scene.SetPictureMask(master);
    // pixman recomposes the whole window with all four layers on each step.
    scene.ComposePrescaled();
    benchmark::DoNotOptimize(scene.dst.pixels.data());
  }
}

void BM_RepaintAfterMove_plv(benchmark::State& state) {
  Scene scene;
  bool moved = false;
  for (auto _ : state) {
    moved = !moved;
    // Switching between two locations makes every paint follow a real move.
    scene.picture->SetLocation(moved ? kPictureMoved : kPictureAt);
    scene.Paint();
  }
}

void BM_RepaintAfterMove_pixman(benchmark::State& state) {
  PixmanScene scene;
  bool moved = false;
  for (auto _ : state) {
    moved = !moved;
    scene.ComposeScaling(moved ? kPictureMoved : kPictureAt);
    benchmark::DoNotOptimize(scene.dst.pixels.data());
  }
}

// ---- resampling

void BM_ResampleLinear_6000x4000_to_800x533_plv(benchmark::State& state) {
  TBitmap32 src, dst;
  MakePicture(src, 6000, 4000);
  src.SetStretchFilter(sfLinear);
  dst.SetSize(800, 533);
  for (auto _ : state) {
    // dmOpaque writes the scaled pixels without blending them into dst.
    TransferStretched(dst, {0, 0, 800, 533}, dst.ClipRect(), src, sfLinear, dmOpaque);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

#ifdef PLV_BENCH_QT
void BM_ResampleLinear_6000x4000_to_800x533_qt(benchmark::State& state) {
  // Limits Qt's global pool to one thread, so the smooth scaling runs single-threaded, as the ours
  // / peer comparison assumes.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  TBitmap32 src;
  MakePicture(src, 6000, 4000);
  // The QImage reads src's memory in place; src outlives it within this function.
  const QImage image(reinterpret_cast<const uchar*>(src.Bits()), 6000, 4000, 6000 * 4, QImage::Format_RGB32);
  for (auto _ : state) {
    QImage scaled = image.scaled(800, 533, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
}
#endif

void BM_MagnifyLinear_400x300_to_1000x750_plv(benchmark::State& state) {
  TBitmap32 src, dst;
  MakePicture(src, 400, 300);
  dst.SetSize(1000, 750);
  for (auto _ : state) {
    TransferStretched(dst, {0, 0, 1000, 750}, dst.ClipRect(), src, sfLinear, dmOpaque);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

void BM_MagnifyLinear_400x300_to_1000x750_pixman(benchmark::State& state) {
  TBitmap32 src;
  MakePicture(src, 400, 300);
  PixmanImage source(src);
  PixmanImage dst(1000, 750);
  // 400 / 1000 = 300 / 750 = 0.4, a magnification of 2.5.
  SetScale(source.image, 0.4, 0.4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, 1000, 750);
    benchmark::DoNotOptimize(dst.pixels.data());
  }
}

// ---- blend rows against memcpy, over blocks larger than the caches

constexpr int kRowW = 4096;
// Each buffer holds 4096 * 4096 * 4 bytes = 64 MiB.
constexpr int kRows = 4096;

struct RowData {
  std::vector<TColor32> src, dst;
  RowData() : src(static_cast<std::size_t>(kRowW) * kRows), dst(src.size()) {
    std::mt19937 rng(3);
    for (auto& p : src) p = rng();  // every alpha value: no block is all transparent or opaque
    // The destination is made opaque; the source keeps random alphas.
    for (auto& p : dst) p = rng() | 0xFF000000u;
  }
};

RowData& Rows() {
  // Built once and shared by all four row benchmarks, so dst keeps whatever the previous benchmark
  // wrote into it.
  static RowData data;
  return data;
}

template <typename Blend>
void RunRows(benchmark::State& state, Blend blend) {
  RowData& d = Rows();
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) blend(d.src.data() + static_cast<std::size_t>(y) * kRowW, d.dst.data() + static_cast<std::size_t>(y) * kRowW);
    // Forces the row writes to count as observable before the next iteration.
    benchmark::ClobberMemory();
  }
  // Counts only the source bytes: 16,777,216 pixels * 4 = 64 MiB per iteration.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.src.size()) * 4);
}

void BM_Rows_memcpy(benchmark::State& state) {
  RunRows(state, [](const TColor32* s, TColor32* d) { std::memcpy(d, s, kRowW * 4); });
}
void BM_Rows_BlendRow(benchmark::State& state) {
  RunRows(state, [](const TColor32* s, TColor32* d) { BlendRow(s, d, kRowW); });
}
void BM_Rows_BlendRowMaster(benchmark::State& state) {
  // Each row benchmark that takes a master uses 200.
  RunRows(state, [](const TColor32* s, TColor32* d) { BlendRowMaster(s, d, kRowW, 200); });
}
void BM_Rows_BlendPixelMaster(benchmark::State& state) {
  RunRows(state, [](const TColor32* s, TColor32* d) { detail::Kernels().BlendPixelMasterRow(s, d, kRowW, 200); });
}

// ---- ratios

void PrintRatios(const Collector& c, const char* tier) {
  struct Pair {
    const char* ours;
    const char* peer;
    // A target is the highest ours / peer ratio that counts as met.
    double target;  // 0: no target, the fraction of memcpy's speed is shown
  };
  const Pair pairs[] = {
      {"BM_FadeStep_plv", "BM_FadeStep_pixman", 0.7},
      {"BM_RepaintAfterMove_plv", "BM_RepaintAfterMove_pixman", 1.0},
      {"BM_ResampleLinear_6000x4000_to_800x533_plv", "BM_ResampleLinear_6000x4000_to_800x533_qt", 1.0},
      {"BM_MagnifyLinear_400x300_to_1000x750_plv", "BM_MagnifyLinear_400x300_to_1000x750_pixman", 1.0},
      {"BM_Rows_BlendRow", "BM_Rows_memcpy", 0},
      {"BM_Rows_BlendRowMaster", "BM_Rows_memcpy", 0},
      {"BM_Rows_BlendPixelMaster", "BM_Rows_memcpy", 0},
  };
  std::printf("\nRatios of wall-clock times, SIMD tier %s (ours / peer; for the rows: memcpy / blend)\n", tier);
  for (const Pair& p : pairs) {
    const auto a = c.times.find(p.ours);
    const auto b = c.times.find(p.peer);
    // A pair is skipped when either side has no time: it was filtered out, its run failed
    // (Collector drops those), or the Qt peer wasn't built.
    if (a == c.times.end() || b == c.times.end()) continue;
    if (p.target > 0) {
      // For example, 7 ms against 10 ms gives 0.7, which meets the fade step's target.
      const double ratio = a->second / b->second;
      std::printf("  %-46s %10.3f ms  %-46s %10.3f ms  ratio %.3f (target <= %.1f) %s\n", p.ours, a->second,
                  p.peer, b->second, ratio, p.target, ratio <= p.target ? "met" : "NOT MET");
    } else {
      // The inverse ratio: memcpy at 20 ms and a blend at 40 ms print 0.50 of memcpy's speed.
      std::printf("  %-46s %10.3f ms  %-46s %10.3f ms  %.2f of memcpy's speed\n", p.ours, a->second, p.peer,
                  b->second, b->second / a->second);
    }
  }
}

}  // namespace

// All of these benchmarks report in milliseconds, because Collector stores times in each
// benchmark's own unit and a ratio only holds when both sides of a pair share that unit.
BENCHMARK(BM_FadeStep_plv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeStep_pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterMove_plv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterMove_pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleLinear_6000x4000_to_800x533_plv)->Unit(benchmark::kMillisecond);
#ifdef PLV_BENCH_QT
BENCHMARK(BM_ResampleLinear_6000x4000_to_800x533_qt)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_MagnifyLinear_400x300_to_1000x750_plv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagnifyLinear_400x300_to_1000x750_pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_BlendRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_BlendRowMaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_BlendPixelMaster)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  // The collector prints like the console reporter while it records the times that PrintRatios
  // reads after all the runs.
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintRatios(collector, SimdTierName(SimdTier()));
  benchmark::Shutdown();
  return 0;
}
