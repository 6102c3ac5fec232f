// The worked examples of the pixel arithmetic, in one table run on every SIMD tier, and exhaustive
// checks of the blend weights.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/filters.h"
#include "raster/resample.h"
#include "raster/simd.h"
#include "raster/tier_guard.h"
#include "raster/transfer.h"

namespace plv {
namespace {

using Values = std::vector<std::uint32_t>;

// Prints each value as eight hex digits separated by spaces, for failure messages; 16 bytes hold a
// space, eight digits and the terminator.
std::string Hex(const Values& v) {
  std::string s;
  char buf[16];
  for (std::uint32_t x : v) {
    std::snprintf(buf, sizeof buf, "%s%08X", s.empty() ? "" : " ", x);
    s += buf;
  }
  return s;
}

// Lays a mapping table out as pairs of Position and Weight, with 0xFFFFFFFF after each cluster, so
// a whole table compares as one vector.
Values Flatten(const TMappingTable& table) {
  Values v;
  for (const TCluster& cluster : table) {
    for (const TClusterEntry& e : cluster) {
      v.push_back(static_cast<std::uint32_t>(e.Position));
      v.push_back(static_cast<std::uint32_t>(e.Weight));
    }
    v.push_back(0xFFFFFFFF);  // cluster separator
  }
  return v;
}

// The pixels are written into Bits() in row order, so the vector may hold at most w * h values.
std::unique_ptr<TBitmap32> Bitmap(int w, int h, const Values& pixels) {
  auto b = std::make_unique<TBitmap32>();
  b->SetSize(w, h);
  for (std::size_t i = 0; i < pixels.size(); ++i) b->Bits()[i] = pixels[i];
  return b;
}

Values Pixels(const TBitmap32& b, int x0, int y0, int x1, int y1) {
  Values v;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) v.push_back(b.Pixel(x, y));
  return v;
}

// Returns one pixel's result but first requires all nine results to be equal, so a tier whose
// vector path and tail path disagree fails here.
std::uint32_t Row1(void (*blend)(const TColor32*, TColor32*, int), TColor32 f, TColor32 b) {
  // A row of nine, so that SIMD tiers take the pixel in a full vector and in the tail.
  TColor32 src[9], dst[9];
  for (int i = 0; i < 9; ++i) src[i] = f, dst[i] = b;
  blend(src, dst, 9);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(dst[i], dst[0]);
  return dst[0];
}

std::uint32_t RowMaster1(TColor32 f, TColor32 b, std::uint32_t m) {
  TColor32 src[9], dst[9];
  for (int i = 0; i < 9; ++i) src[i] = f, dst[i] = b;
  BlendRowMaster(src, dst, 9, m);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(dst[i], dst[0]);
  return dst[0];
}

std::uint32_t PixelMaster(TColor32 f, TColor32 b, std::uint32_t m) {
  // b is a local copy, and the result of BlendPixelMaster is read from it after the call.
  BlendPixelMaster(f, b, m);
  return b;
}

// A bitmap drawn with dmOpaque into a destination that shows the drawn rows.
Values DrawOpaque(const TBitmap32& src, int dst_w, int dst_h, const TRect& dst_rect) {
  TBitmap32 dst;
  dst.SetSize(dst_w, dst_h);
  // Draws src stretched into dst_rect with the linear filter, then returns every destination pixel
  // row by row.
  TransferStretched(dst, dst_rect, dst.ClipRect(), src, sfLinear, dmOpaque);
  return Pixels(dst, 0, 0, dst_w, dst_h);
}

struct Example {
  const char* name;
  std::function<Values()> have;
  Values want;
};

const std::vector<Example>& WorkedExamples() {
  // The table is built once on first use. Each entry runs its kernel only when called, so it runs
  // on whatever tier TierGuard has set. For the first row, Fa is 128, and the alpha channel is
  // (128*128 + 255*128 + 128) >> 8 = 192, while red and blue are each (255*128 + 128) >> 8 = 128,
  // giving 0xC0800080. With M 200 and Fa 255, the weight is 200 and the colour is (255*200 + 128)
  // >> 8 = 199 (0xC7). With M 255 the weight is 255 and the colour is 254, so the source is never
  // copied.
  static const std::vector<Example> examples = {
      {"BlendRow 0x80FF0000 over 0xFF0000FF", [] { return Values{Row1(BlendRow, 0x80FF0000, 0xFF0000FF)}; }, {0xC0800080}},
      {"BlendRowMaster white over black, M 200", [] { return Values{RowMaster1(0xFFFFFFFF, 0xFF000000, 200)}; }, {0xFFC7C7C7}},
      {"BlendPixelMaster white over black, M 200", [] { return Values{PixelMaster(0xFFFFFFFF, 0xFF000000, 200)}; }, {0xFFC7C7C7}},
      {"BlendPixelMaster never copies: white over black, M 255", [] { return Values{PixelMaster(0xFFFFFFFF, 0xFF000000, 255)}; }, {0xFFFEFEFE}},
      {"BlendRow copies opaque white", [] { return Values{Row1(BlendRow, 0xFFFFFFFF, 0xFF000000)}; }, {0xFFFFFFFF}},
      // Fa = 128, M = 1: BlendPixelMaster weighs 1 (each channel (F*1 + B*255 + 128) >> 8),
      // BlendRowMaster skips.
      {"Fa 128, M 1: BlendPixelMaster uses w = 1", [] { return Values{PixelMaster(0x80FFFFFF, 0xFF000000, 1)}; }, {0xFF010101}},
      {"Fa 128, M 1: BlendRowMaster skips", [] { return Values{RowMaster1(0x80FFFFFF, 0xFF000000, 1)}; }, {0xFF000000}},
      {"InterpolatePixel WX 192, WY 256, black to white",
       [] {
         const TColor32 row[2] = {0xFF000000, 0xFFFFFFFF};
         // WX weighs the first pixel: (0*192 + 255*64) >> 8 = 63 = 0x3F, and WY 256 takes the top
         // row whole.
         return Values{InterpolatePixel(192, 256, row, row)};
       },
       {0xFF3F3F3F}},
      {"magnify map, 2 columns to 4",
       [] {
         Values v;
         // Each destination column gives a source Position and the weight of that pixel against
         // the next one. Here all four columns start at source 0, with the weight falling by 64
         // per column.
         for (const auto& e : BuildInterpolationMap(0, 4, 0, 4, 2)) {
           v.push_back(static_cast<std::uint32_t>(e.Position));
           v.push_back(static_cast<std::uint32_t>(e.Weight));
         }
         return v;
       },
       {0, 256, 0, 192, 0, 64, 0, 0}},
      {"clusters, 4 rows into -1..5 clipped to 0..4", [] { return Flatten(BuildClusters(-1, 5, 0, 4, 4)); },
       {0, 128, 1, 128, ~0u, 1, 213, 2, 43, ~0u, 1, 43, 2, 213, ~0u, 2, 128, 3, 128, ~0u}},
      {"clusters, equal sizes", [] { return Flatten(BuildClusters(0, 3, 0, 3, 3)); },
       {0, 256, ~0u, 1, 256, ~0u, 2, 256, ~0u}},
      {"clusters, 8 columns shrunk to 3", [] { return Flatten(BuildClusters(0, 3, 0, 3, 8)); },
       {0, 30, 0, 66, 1, 88, 2, 54, 3, 18, ~0u,                //
        1, 6, 2, 42, 3, 82, 4, 78, 5, 42, 6, 6, ~0u,           //
        4, 18, 5, 54, 6, 88, 7, 66, 7, 30, ~0u}},
      {"ResampleLinear, 8 greys shrunk to 3",
       [] {
         const auto src = Bitmap(8, 1, {0xFF000000, 0xFF202020, 0xFF404040, 0xFF606060, 0xFF808080, 0xFFA0A0A0,
                                             0xFFC0C0C0, 0xFFFFFFFF});
         // Each cluster's weights add up to 256; for example 30 + 66 + 88 + 54 + 18 = 256, with
         // the edge pixel 0 counted twice. The first output is (0x20*88 + 0x40*54 + 0x60*18) =
         // 8000, and 8000 / 256 = 31.25, which gives 0x1F.
         return DrawOpaque(*src, 3, 1, {0, 0, 3, 1});
       },
       {0xFF1F1F1F, 0xFF6F6F6F, 0xFFCCCCCC}},
      {"ResampleLinear, 4 rows into -1..5",
       [] {
         const auto src = Bitmap(1, 4, {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF});
         // Using the clusters above, the second row is (0x40*213 + 0x80*43) >> 8 = 19136 >> 8 = 74
         // = 0x4A with no rounding, and the last is (0x80 + 0xFF) * 128 >> 8 = 191 = 0xBF.
         return DrawOpaque(*src, 1, 4, {0, -1, 1, 5});
       },
       {0xFF202020, 0xFF4A4A4A, 0xFF757575, 0xFFBFBFBF}},
      {"Intensity of white, red, green, blue, grey 0x80",
       [] {
         // White must map to 255 and grey 0x80 to 128, so a neutral grey keeps its level.
         return Values{static_cast<std::uint32_t>(Intensity(0xFFFFFFFF)), static_cast<std::uint32_t>(Intensity(0xFFFF0000)),
                       static_cast<std::uint32_t>(Intensity(0xFF00FF00)), static_cast<std::uint32_t>(Intensity(0xFF0000FF)),
                       static_cast<std::uint32_t>(Intensity(0xFF808080))};
       },
       {255, 60, 173, 20, 128}},
      {"ColorToGrayscale 0x80FF0000, without and with alpha",
       [] {
         const auto src = Bitmap(1, 1, {0x80FF0000});
         TBitmap32 a, b;
         ColorToGrayscale(&a, src.get(), false);
         // The grey level 0x3C is Intensity of pure red, 60; the third argument decides whether
         // the source alpha 0x80 is kept or replaced by 0xFF.
         ColorToGrayscale(&b, src.get(), true);
         return Values{a.Pixel(0, 0), b.Pixel(0, 0)};
       },
       {0xFF3C3C3C, 0x803C3C3C}},
      {"uniform opaque layer at another size onto black: (255 v + 128) >> 8",
       [] {
         TBitmap32 src;
         src.SetSize(5, 4);
         src.Clear(0xFF81FF80);
         src.SetDrawMode(dmBlend);
         TBitmap32 dst;
         dst.SetSize(9, 7);
         dst.Clear(0xFF000000);
         // The opaque layer is blended with weight 255 rather than copied. So 0x81 gives (255*129
         // + 128) >> 8 = 128 = 0x80 and 0xFF gives 254 = 0xFE, while alpha stays 0xFF because the
         // black below it is opaque.
         TransferStretched(dst, {0, 0, 9, 7}, dst.ClipRect(), src, sfLinear, dmBlend);
         const Values v = Pixels(dst, 0, 0, 9, 7);
         // Returns the first pixel together with 1 if all 63 pixels equal it, so one want checks
         // both the value and uniformity.
         return Values{v.front(), static_cast<std::uint32_t>(v == Values(v.size(), v.front()))};
       },
       {0xFF80FE80, 1}},
  };
  return examples;
}

// Runs the whole table once for each tier that AvailableTiers reports on this machine.
class WorkedExampleTest : public ::testing::TestWithParam<TSimdTier> {};

TEST_P(WorkedExampleTest, EveryWorkedExampleHolds) {
  // TierGuard selects the tier for this scope, so every kernel called by the examples runs on it.
  TierGuard guard(GetParam());
  for (const Example& e : WorkedExamples()) {
    const Values have = e.have();
    EXPECT_EQ(have, e.want) << e.name << ": have " << Hex(have) << ", want " << Hex(e.want);
  }
}

// Each instance is named after its tier, so a failure shows which tier it came from.
INSTANTIATE_TEST_SUITE_P(Tiers, WorkedExampleTest, ::testing::ValuesIn(AvailableTiers()),
                         [](const auto& info) { return std::string(SimdTierName(info.param)); });

// The plain variant's worked value, and the values its definitions give.
TEST(PlainVariant, WorkedValues) {
  VariantGuard guard(TBlendVariant::Plain);
  // This result differs from the packed result 0xC0800080 in its low bits; each variant is checked
  // against its own values.
  EXPECT_EQ(Row1(BlendRow, 0x80FF0000, 0xFF0000FF), 0xBF80007Fu);
  EXPECT_EQ(Row1(BlendRow, 0xFF123456, 0xFF000000), 0xFF123456u) << "alpha 255 copies";
  EXPECT_EQ(Row1(BlendRow, 0x00123456, 0xFF0000FF), 0xFF0000FFu) << "alpha 0 skips";
  // Weight (201 * 255) >> 8 = 200 as in the packed variant; colour 199 + 0; alpha 0.
  EXPECT_EQ(PixelMaster(0xFFFFFFFF, 0xFF000000, 200), 0x00C7C7C7u);
  // BlendRowMaster is BlendPixelMaster per pixel: weight ((M + 1) * Fa) >> 8 = 1 here.
  EXPECT_EQ(RowMaster1(0x80FFFFFF, 0xFF000000, 1), 0x00010101u);
  EXPECT_EQ(PixelMaster(0xFFFFFFFF, 0xFF000000, 255), 0x00FEFEFEu) << "never copies, even at weight 255";
  // Mixes with min(w, 255): WX 192 gives alpha (255*192+128 >> 8) + (255*63+128 >> 8) = 191 + 63,
  // colour 0 + 63; WY 256 counts as 255 and takes the upper mix as it is.
  const TColor32 row[2] = {0xFF000000, 0xFFFFFFFF};
  EXPECT_EQ(InterpolatePixel(192, 256, row, row), 0xFE3F3F3Fu);
  EXPECT_EQ(InterpolatePixel(0, 0, row, row), 0xFFFFFFFFu) << "weight 0 gives the second pixel";
  EXPECT_EQ(InterpolatePixel(255, 255, row, row), 0xFF000000u) << "weight 255 gives the first pixel";
}

TEST(BlendVariantChoice, PackedNeedsIdentificationFamilyFiveAndMmx) {
  struct Row {
    TCpuFeatures cpu;
    TBlendVariant want;
  };
  // Packed needs the first flag to be true, a family of at least 5 and MMX. A family of 4, no MMX,
  // or a false first flag gives Plain.
  const Row rows[] = {
      {{true, 5, true, false, false}, TBlendVariant::Packed},
      {{true, 6, true, true, true}, TBlendVariant::Packed},
      {{true, 4, true, false, false}, TBlendVariant::Plain},
      {{true, 6, false, false, false}, TBlendVariant::Plain},
      {{false, 0, false, false, false}, TBlendVariant::Plain},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(BlendVariantFor(r.cpu), r.want) << "family " << r.cpu.Family << " mmx " << r.cpu.Mmx;
  }
  // BlendVariant() is the choice made at start-up, and it must match what BlendVariantFor gives
  // for the detected CPU.
  EXPECT_EQ(BlendVariant(), BlendVariantFor(CpuFeatures())) << "the start-up choice";
#if defined(__x86_64__)
  // x86-64 processors always have MMX, so the packed variant is expected there.
  EXPECT_EQ(BlendVariant(), TBlendVariant::Packed);
#endif
}

// Every (alpha, value) pair through every blend kernel of every tier, against the per-channel
// formulas written out here.
TEST(BlendExhaustive, EveryAlphaAndValueOnEveryTier) {
  constexpr int n = 256 * 256;
  std::vector<TColor32> src(n), dst(n);
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      const auto u = static_cast<TColor32>(v);
      // Alpha is the pair's a, and the three colour bytes vary with v in different ways, so no
      // channel mirrors another.
      src[a * 256 + v] = (static_cast<TColor32>(a) << 24) | (u << 16) | ((255 - u) << 8) | ((u * 37) & 255);
      dst[a * 256 + v] = (((u * 91) & 255) << 24) | (((u + 128) & 255) << 16) | (u << 8) | (255 - u);
    }
  }
  auto channel = [](TColor32 c, int i) { return (c >> (8 * i)) & 0xFF; };
  auto formula = [&](TColor32 f, TColor32 b, std::uint32_t w) {
    TColor32 r = 0;
    // The reference blend for every channel, alpha included: (F*w + B*(256 - w) + 128) >> 8.
    for (int i = 0; i < 4; ++i) r |= ((channel(f, i) * w + channel(b, i) * (256 - w) + 128) >> 8) << (8 * i);
    return r;
  };
  for (TSimdTier tier : AvailableTiers()) {
    TierGuard guard(tier);
    SCOPED_TRACE(SimdTierName(tier));
    std::vector<TColor32> out = dst;
    BlendRow(src.data(), out.data(), n);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t fa = src[i] >> 24;
      // BlendRow must leave the destination unchanged at alpha 0, copy the source at alpha 255,
      // and otherwise blend with w = Fa.
      const TColor32 want = fa == 0 ? dst[i] : fa == 255 ? src[i] : formula(src[i], dst[i], fa);
      ASSERT_EQ(out[i], want) << "BlendRow pixel " << i;
    }
    for (std::uint32_t m : {0u, 1u, 2u, 127u, 128u, 200u, 254u, 255u}) {
      out = dst;
      BlendRowMaster(src.data(), out.data(), n, m);
      std::vector<TColor32> per_pixel = dst;
      for (int i = 0; i < n; ++i) {
        const std::uint32_t fa = src[i] >> 24;
        // The row form weighs ((Fa + 1) * M) >> 8, while the pixel form below uses ((M + 1) * Fa)
        // >> 8. For Fa 128 and M 1 these give 0 and 1, so the row form skips a pixel that the
        // pixel form blends.
        const std::uint32_t w_row = ((fa + 1) * m) >> 8;
        const TColor32 want = fa == 0 || w_row == 0 ? dst[i] : formula(src[i], dst[i], w_row);
        ASSERT_EQ(out[i], want) << "BlendRowMaster M " << m << " pixel " << i;
        const std::uint32_t w_pixel = ((m + 1) * fa) >> 8;
        BlendPixelMaster(src[i], per_pixel[i], m);
        ASSERT_EQ(per_pixel[i], fa == 0 || w_pixel == 0 ? dst[i] : formula(src[i], dst[i], w_pixel))
            << "BlendPixelMaster M " << m << " pixel " << i;
      }
    }
  }
}

// The bilinear weights at every value 0..256 against the formula written out here.
TEST(InterpolateExhaustive, EveryWeightAndValue) {
  auto channel = [](TColor32 c, int i) { return (c >> (8 * i)) & 0xFF; };
  for (std::uint32_t w = 0; w <= 256; ++w) {
    for (std::uint32_t v = 0; v < 256; ++v) {
      const TColor32 top[2] = {v * 0x01010101u, (255 - v) * 0x01000101u + 0x00420000u};
      const TColor32 bottom[2] = {(v ^ 0x55) * 0x01010101u, 0x80FF0080u};
      // WY falls from 256 to 128 as WX rises from 0 to 256, so both ends of both weights are
      // covered, 256 included.
      const TColor32 have = InterpolatePixel(w, 256 - w / 2, top, bottom);
      for (int i = 0; i < 4; ++i) {
        // Unlike the blend formula, these mixes cut off the remainder without adding 128: each row
        // is mixed by WX first, then the two rows are mixed by WY.
        const std::uint32_t t = (channel(top[0], i) * w + channel(top[1], i) * (256 - w)) >> 8;
        const std::uint32_t b = (channel(bottom[0], i) * w + channel(bottom[1], i) * (256 - w)) >> 8;
        const std::uint32_t wy = 256 - w / 2;
        ASSERT_EQ(channel(have, i), (t * wy + b * (256 - wy)) >> 8) << "w " << w << " v " << v << " channel " << i;
      }
    }
  }
}

}  // namespace
}  // namespace plv
