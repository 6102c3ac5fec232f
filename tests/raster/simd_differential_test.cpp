// The randomized differential test: every SIMD tier, and the row-by-row drivers of both blend
// variants, against the pixel-by-pixel definitions. A new seed each run; PLV_TEST_SEED repeats one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/blend_scalar.h"
#include "raster/kernels.h"
#include "raster/layers.h"
#include "raster/resample.h"
#include "raster/simd.h"
#include "raster/tier_guard.h"
#include "raster/transfer.h"

namespace plv {
namespace {

// A set PLV_TEST_SEED is read as a decimal number, and text strtoull cannot parse gives seed 0.
// Otherwise one value from random_device makes each run different.
std::uint64_t Seed() {
  if (const char* s = std::getenv("PLV_TEST_SEED")) return std::strtoull(s, nullptr, 10);
  return std::random_device{}();
}

// All draws of a test come from one 64-bit Mersenne Twister, so a seed replays the same cases only
// while the order of calls stays the same.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Both bounds are inclusive, so Int(0, 99) has 100 outcomes and Chance(30) is true for 0..29,
  // which is 30 percent.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  // Alpha is forced to 0 in a quarter of the draws and to 255 in another quarter. That makes both
  // extremes common instead of 1 in 256 each.
  TColor32 Pixel() {
    TColor32 c = static_cast<TColor32>(engine_());
    switch (Int(0, 3)) {
      case 0:
        return c & 0x00FFFFFFu;
      case 1:
        return c | 0xFF000000u;
      default:
        return c;
    }
  }
  // Pixels in runs, as real pictures and masks have them, so that SIMD blocks see uniform alpha.
  void Fill(TBitmap32& b) {
    // The run colour changes at each pixel with 30 percent chance, and 20 percent of pixels are
    // single random ones that break the run.
    TColor32 c = Pixel();
    for (std::size_t i = 0; i < b.PixelCount(); ++i) {
      if (Chance(30)) c = Pixel();
      b.Bits()[i] = Chance(20) ? Pixel() : c;
    }
  }
  // Sizes 1 and 2 each come 10 percent of the time, 3..40 comes 70 percent and 41..300 comes 10
  // percent. Width 1 keeps OracleTransfer away from the magnifier.
  int Size() {
    const int kind = Int(0, 99);
    if (kind < 10) return 1;
    if (kind < 20) return 2;
    if (kind < 90) return Int(3, 40);
    return Int(41, 300);
  }

 private:
  std::mt19937_64 engine_;
};

// TransferStretched as the arithmetic defines it, pixel by pixel.
void OracleTransfer(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                    TDrawMode mode) {
  if (src.Empty()) return;
  // For example, clip (-5,-5,100,100) on a 10x10 dst with rect (3,3,20,20) gives (3,3,10,10).
  const TRect clip = Intersect(Intersect(dst_clip, {0, 0, dst.Width(), dst.Height()}), dst_rect);
  if (clip.IsEmpty()) return;
  const std::uint32_t master = src.MasterAlpha();
  // Only blending skips at master 0; dmOpaque still copies the source.
  if (mode == dmBlend && master == 0) return;
  // At equal size there is no filter: each pixel is copied or blended, and its source coordinates
  // are the dst pixel minus the rect's origin.
  if (dst_rect.Width() == src.Width() && dst_rect.Height() == src.Height()) {
    // The global blend variant picks the Plain scalar functions in both blend branches below.
    const bool plain = BlendVariant() == TBlendVariant::Plain;
    for (int y = clip.Top; y < clip.Bottom; ++y) {
      for (int x = clip.Left; x < clip.Right; ++x) {
        const TColor32 f = src.Pixel(x - dst_rect.Left, y - dst_rect.Top);
        TColor32& b = dst.Pixel(x, y);
        if (mode == dmOpaque) {
          b = f;
        } else if (master >= 255) {
          b = plain ? scalar::PlainBlendRowPixel(f, b) : scalar::BlendRowPixel(f, b);
        } else {
          b = plain ? scalar::PlainBlendPixelMasterPixel(f, b, master) : scalar::BlendRowMasterPixel(f, b, master);
        }
      }
    }
    return;
  }
  // Magnify only when both axes grow strictly and the source is at least 2x2. A shrink, an equal
  // axis, or a source one pixel wide or tall goes to the general resampler.
  if (dst_rect.Width() > src.Width() && dst_rect.Height() > src.Height() && src.Width() > 1 && src.Height() > 1) {
    reference::MagnifyLinear(dst, dst_rect, clip, src, mode);
  } else {
    reference::ResampleLinear(dst, dst_rect, clip, src, mode);
  }
}

struct Case {
  TBitmap32 src;
  TBitmap32 dst;
  TRect rect;
  TRect clip;
  TDrawMode mode = dmBlend;

  // Together with the seed trace, this gives everything needed to rebuild the failing case by
  // hand.
  std::string Describe() const {
    return "src " + std::to_string(src.Width()) + "x" + std::to_string(src.Height()) + " dst " +
           std::to_string(dst.Width()) + "x" + std::to_string(dst.Height()) + " rect (" + std::to_string(rect.Left) +
           "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," + std::to_string(rect.Bottom) +
           ") clip (" + std::to_string(clip.Left) + "," + std::to_string(clip.Top) + "," + std::to_string(clip.Right) +
           "," + std::to_string(clip.Bottom) + ") mode " + std::to_string(mode) + " master " +
           std::to_string(src.MasterAlpha());
  }
};

// Enlarging a 3-pixel source gives 4..22. The last branch, 1..100, may shrink, match or enlarge.
int Extent(Random& r, int src_size) {
  switch (r.Int(0, 3)) {
    case 0:
      return src_size;  // equal: the unfiltered block transfer
    case 1:
      return r.Int(1, src_size);  // shrink
    case 2:
      return r.Int(src_size + 1, 4 * src_size + 10);  // enlarge
    default:
      return r.Int(1, 100);
  }
}

void MakeCase(Random& r, Case& c) {
  if (r.Chance(3)) {
    // Shrunk by hundreds: weights that round to 0 or go negative.
    c.src.SetSize(r.Int(300, 3000), r.Int(1, 3));
  } else {
    c.src.SetSize(r.Size(), r.Size());
  }
  r.Fill(c.src);
  const int kind = r.Int(0, 9);
  // Kind 0 (10 percent) gives master 0, kinds 1..3 (30 percent) give 255, and the other 60 percent
  // give 1..254.
  c.src.SetMasterAlpha(kind == 0 ? 0 : kind < 4 ? 255 : static_cast<std::uint32_t>(r.Int(1, 254)));
  c.dst.SetSize(r.Int(1, 60), r.Int(1, 60));
  r.Fill(c.dst);
  const int w = Extent(r, c.src.Width());
  const int h = Extent(r, c.src.Height());
  // With left drawn from -w, the rect can end exactly at dst's left edge. It can also start 2
  // pixels past the right edge, so rects lying wholly or partly off dst occur.
  const int left = r.Int(-w, c.dst.Width() + 2);
  const int top = r.Int(-h, c.dst.Height() + 2);
  c.rect = {left, top, left + w, top + h};
  if (r.Chance(30)) {
    // A layer's fractional Location, rounded as it is painted.
    auto jitter = [&](int v) { return static_cast<float>(v) + static_cast<float>(r.Int(-8, 8)) / 16.0f; };
    // Each edge moves by -8/16 to 8/16 of a pixel, and the rounded rect replaces the one built
    // from w and h.
    c.rect = RoundedLocation({jitter(c.rect.Left), jitter(c.rect.Top), jitter(c.rect.Right), jitter(c.rect.Bottom)});
  }
  if (r.Chance(50)) {
    c.clip = c.dst.ClipRect();
  } else {
    const int cl = r.Int(-5, c.dst.Width());
    const int ct = r.Int(-5, c.dst.Height());
    // Right and bottom are drawn at or above left and top, so the clip can be empty but is never
    // inverted; it may reach 5 pixels past dst.
    c.clip = {cl, ct, r.Int(cl, c.dst.Width() + 5), r.Int(ct, c.dst.Height() + 5)};
  }
  c.mode = r.Chance(30) ? dmOpaque : dmBlend;
}

// First differing pixel, or -1.
long FirstDifference(const TBitmap32& a, const TBitmap32& b) {
  // Both bitmaps are copies of the same dst, so a's pixel count covers b too.
  for (std::size_t i = 0; i < a.PixelCount(); ++i) {
    if (a.Bits()[i] != b.Bits()[i]) return static_cast<long>(i);
  }
  return -1;
}

void RunCases(int count, const std::vector<TSimdTier>& tiers) {
  const std::uint64_t seed = Seed();
  // Every failure below carries the seed, so setting PLV_TEST_SEED to it replays the run.
  SCOPED_TRACE("PLV_TEST_SEED=" + std::to_string(seed));
  Random r(seed);
  for (int n = 0; n < count; ++n) {
    Case c;
    MakeCase(r, c);
    TBitmap32 want;
    want.Assign(&c.dst);
    // The oracle result is computed once per case, before any TierGuard, and every tier is
    // compared with it.
    OracleTransfer(want, c.rect, c.clip, c.src, c.mode);
    for (TSimdTier tier : tiers) {
      TierGuard guard(tier);
      TBitmap32 have;
      // Each tier draws into a fresh copy, so no tier sees another's output.
      have.Assign(&c.dst);
      TransferStretched(have, c.rect, c.clip, c.src, sfLinear, c.mode);
      const long i = FirstDifference(have, want);
      // The linear index becomes (x, y) by dividing by dst's width.
      ASSERT_EQ(i, -1) << "tier " << SimdTierName(tier) << ", case " << n << ": " << c.Describe() << "; pixel ("
                       << i % c.dst.Width() << "," << i / c.dst.Width() << ") have " << std::hex << have.Bits()[i]
                       << ", want " << want.Bits()[i];
    }
  }
}

TEST(SimdDifferential, EveryTierDrawsTheSameBitsAsTheDefinition) { RunCases(400, AvailableTiers()); }

// The guard sets the global variant that OracleTransfer also reads, so both sides use Plain. Only
// the scalar tier runs.
TEST(SimdDifferential, PlainVariantDriversDrawTheSameBitsAsItsDefinition) {
  VariantGuard guard(TBlendVariant::Plain);
  RunCases(150, {TSimdTier::None});
}

// The blend rows at every alignment and length, against the one-pixel functions.
TEST(SimdDifferential, BlendRowsAtEveryOffsetAndLength) {
  const std::uint64_t seed = Seed();
  SCOPED_TRACE("PLV_TEST_SEED=" + std::to_string(seed));
  Random r(seed);
  for (int n = 0; n < 300; ++n) {
    // Offsets 0..7 move the row's start past the vector's start, and count 0 tests an empty row.
    const int offset = r.Int(0, 7);
    const int count = r.Int(0, 70);
    std::vector<TColor32> src(static_cast<std::size_t>(offset + count)), dst(src.size());
    // Mixed alpha, or long runs of opaque pixels as in a photograph.
    const bool opaque = r.Chance(30);
    for (auto& p : src) {
      // About 30 percent of rows are fully opaque. In the rest, 40 percent of pixels get alpha
      // exactly 0 or 255 with a random colour.
      p = opaque ? r.Pixel() | 0xFF000000u
                 : r.Chance(40) ? (r.Chance(50) ? 0u : 0xFF000000u) | (r.Pixel() & 0xFFFFFF) : r.Pixel();
    }
    for (auto& p : dst) p = r.Pixel();
    const auto master = static_cast<std::uint32_t>(r.Int(0, 255));
    // Outside the row the expectations keep dst, so comparing whole vectors also checks that the
    // offset prefix stays untouched.
    std::vector<TColor32> want_row = dst, want_master = dst, want_pixel = dst;
    for (int i = offset; i < offset + count; ++i) {
      want_row[i] = scalar::BlendRowPixel(src[i], dst[i]);
      want_master[i] = scalar::BlendRowMasterPixel(src[i], dst[i], master);
      want_pixel[i] = scalar::BlendPixelMasterPixel(src[i], dst[i], master);
    }
    for (TSimdTier tier : AvailableTiers()) {
      TierGuard guard(tier);
      std::vector<TColor32> have = dst;
      BlendRow(src.data() + offset, have.data() + offset, count);
      ASSERT_EQ(have, want_row) << "BlendRow tier " << SimdTierName(tier) << " offset " << offset << " count " << count;
      have = dst;
      BlendRowMaster(src.data() + offset, have.data() + offset, count, master);
      ASSERT_EQ(have, want_master) << "BlendRowMaster tier " << SimdTierName(tier) << " M " << master;
      have = dst;
      detail::Kernels().BlendPixelMasterRow(src.data() + offset, have.data() + offset, count, master);
      ASSERT_EQ(have, want_pixel) << "BlendPixelMaster row, tier " << SimdTierName(tier) << " M " << master;
      // With offset and count both 0, dst is empty and a fixed colour is used.
      const TColor32 below = dst.empty() ? 0xFF102030u : dst.front();
      // have still holds the BlendPixelMasterRow result, but only the row positions are checked,
      // each against src blended onto the one colour below.
      detail::Kernels().BlendPixelMasterOnColor(src.data() + offset, below, have.data() + offset, count, master);
      for (int i = offset; i < offset + count; ++i) {
        ASSERT_EQ(have[i], scalar::BlendPixelMasterPixel(src[i], below, master))
            << "BlendPixelMaster onto a colour, tier " << SimdTierName(tier) << " M " << master << " pixel " << i;
      }
    }
  }
}

// The resampler's vertical pass at every length, with the weights of every scale: small ones in
// pairs of at most 128 (a shrink by 4 or more, which AVX2 multiplies as bytes), and any weights of
// at least 0 that add up to 256.
TEST(SimdDifferential, ResampleVerticalAtEveryLengthAndScale) {
  const std::uint64_t seed = Seed();
  SCOPED_TRACE("PLV_TEST_SEED=" + std::to_string(seed));
  Random r(seed);
  for (int n = 0; n < 300; ++n) {
    const int count = r.Int(0, 70);
    const int tap_count = r.Int(1, 24);
    // Small needs at least 4 taps, because 256 dealt at most 64 per tap needs 4 * 64.
    const bool small = r.Chance(60) && tap_count >= 4;
    std::vector<std::vector<TColor32>> rows(static_cast<std::size_t>(tap_count), std::vector<TColor32>(count + 1));
    // 256 dealt out in small portions, at most 64 to a tap when small.
    std::vector<int> weights(static_cast<std::size_t>(tap_count));
    const int most = small ? 64 : 256;
    // Portions of 1..40 go to random taps until 256 is spent, so the weights are at least 0 and
    // add up to exactly 256. A full tap gets a portion of 0 and the loop draws again. With small
    // weights and 4 taps, every tap ends at exactly 64.
    for (int left = 256; left > 0;) {
      int& w = weights[static_cast<std::size_t>(r.Int(0, tap_count - 1))];
      const int portion = std::min({left, most - w, r.Int(1, 40)});
      w += portion;
      left -= portion;
    }
    std::vector<detail::ResampleTap> taps;
    for (int t = 0; t < tap_count; ++t) {
      // One pixel in ten is opaque white, which drives column sums to their top.
      for (auto& p : rows[static_cast<std::size_t>(t)]) p = r.Chance(10) ? 0xFFFFFFFFu : r.Pixel();
      taps.push_back({rows[static_cast<std::size_t>(t)].data(), weights[static_cast<std::size_t>(t)]});
    }
    // Four 16-bit values per column; the scalar definition fills column x alone.
    std::vector<std::uint16_t> want(4 * static_cast<std::size_t>(count));
    for (int x = 0; x < count; ++x) scalar::ResampleVerticalColumn(taps.data(), tap_count, x, want.data());
    for (TSimdTier tier : AvailableTiers()) {
      TierGuard guard(tier);
      std::vector<std::uint16_t> have(want.size());
      // Each tier does the whole row in one call and must match the column-by-column result.
      detail::Kernels().ResampleVertical(taps.data(), tap_count, count, have.data());
      ASSERT_EQ(have, want) << "tier " << SimdTierName(tier) << ", " << tap_count << " taps over " << count
                            << " columns, " << (small ? "small" : "any") << " weights";
    }
  }
}

// The tiers these tests run on, printed for the test log; each tier the processor has by the
// compiler's own detection (not ours) must be among them, or its kernels would go untested.
TEST(SimdDifferential, TheTestsRunEveryTierOfThisProcessor) {
  std::string have;
  for (TSimdTier tier : AvailableTiers()) {
    TierGuard guard(tier);
    // A name is added only when reading the tier back shows SetSimdTier kept it.
    if (SimdTier() == tier) have += std::string(" ") + SimdTierName(tier);
  }
  // The expected list comes from the compiler's builtins, not CpuFeatures. On other architectures
  // it is just " none". The order matches the order of AvailableTiers.
  std::string want = " none";
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) want += " sse2";
  if (__builtin_cpu_supports("avx2")) want += " avx2";
#endif
  std::printf("SIMD tiers the raster tests run:%s\n", have.c_str());
  // RecordProperty puts the list in gtest's XML report.
  RecordProperty("simd_tiers", have);
  EXPECT_EQ(have, want) << "the tiers of this processor";
}

}  // namespace
}  // namespace plv
