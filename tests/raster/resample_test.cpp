// The edge cases of drawing one bitmap onto another: transfer, stretch, filters and DrawTo.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "raster/bitmap32.h"
#include "raster/filters.h"
#include "raster/resample.h"
#include "raster/row_resampler.h"
#include "raster/transfer.h"

namespace plv {
namespace {

// A bitmap whose pixels differ from each other, with alpha values of every kind.
void FillPattern(TBitmap32& b, int w, int h, std::uint32_t seed) {
  b.SetSize(w, h);
  // Deterministic mixing from seed. Bits 7-8 of the state choose a kind: kind 0 forces alpha 0,
  // kind 1 forces 255, and the other kinds keep whatever alpha the mix gives.
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < b.PixelCount(); ++i) {
    x = x * 1664525u + 1013904223u;
    TColor32 c = x ^ (x >> 13);
    const std::uint32_t kind = (x >> 7) % 4;
    if (kind == 0) c &= 0x00FFFFFFu;
    if (kind == 1) c |= 0xFF000000u;
    b.Bits()[i] = c;
  }
}

std::vector<TColor32> Copy(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.PixelCount()}; }

TEST(TransferStretched, MasterAlphaZeroLeavesTheDestinationUnchanged) {
  TBitmap32 src, dst;
  FillPattern(src, 7, 5, 1);
  src.SetMasterAlpha(0);
  FillPattern(dst, 20, 20, 2);
  const auto before = Copy(dst);
  // The same size as the source, a larger rectangle clipped by dst on the left and right, and a
  // smaller one. Master alpha 0 must change nothing in any of them.
  for (const TRect& r : {TRect{0, 0, 7, 5}, TRect{-3, 2, 30, 19}, TRect{1, 1, 4, 3}}) {
    TransferStretched(dst, r, dst.ClipRect(), src, sfLinear, dmBlend);
    EXPECT_EQ(Copy(dst), before);
  }
}

TEST(TransferStretched, EqualSizeAtFullOpacityCopiesOpaqueAndSkipsTransparentPixels) {
  TBitmap32 src, dst;
  FillPattern(src, 9, 6, 3);
  src.Pixel(0, 0) = 0xFF123456;
  src.Pixel(1, 0) = 0x00ABCDEF;
  FillPattern(dst, 12, 9, 4);
  const auto before = Copy(dst);
  // The 9x6 rectangle at (2,3) matches the source size, so it is drawn 1:1. Pixels with partial
  // alpha are not checked.
  TransferStretched(dst, {2, 3, 11, 9}, dst.ClipRect(), src, sfLinear, dmBlend);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      const TColor32 s = src.Pixel(x, y);
      const TColor32 d = dst.Pixel(x + 2, y + 3);
      if (s >> 24 == 255) {
        EXPECT_EQ(d, s) << x << "," << y;
      }
      if (s >> 24 == 0) {
        // before is row-major in the 12-wide destination: (x + 2, y + 3) is at (y + 3) * 12 + x +
        // 2.
        EXPECT_EQ(d, before[static_cast<std::size_t>((y + 3) * 12 + x + 2)]) << x << "," << y;
      }
    }
  }
}

// Clipping never changes which source pixels a destination pixel samples: a drawing partly
// outside the destination shows the same pixels as the whole drawing does there.
TEST(TransferStretched, ClippedDrawingShowsTheSamePixelsAsTheWholeOne) {
  TBitmap32 src;
  FillPattern(src, 13, 9, 5);
  src.SetMasterAlpha(180);
  for (const TRect whole : {TRect{0, 0, 40, 31}, TRect{0, 0, 9, 6}, TRect{0, 0, 13, 30}, TRect{0, 0, 31, 9}}) {
    for (TDrawMode mode : {dmOpaque, dmBlend}) {
      TBitmap32 full, part;
      FillPattern(full, whole.Right, whole.Bottom, 6);
      TransferStretched(full, whole, full.ClipRect(), src, sfLinear, mode);
      // The same drawing moved 5 left and 3 up, into a smaller bitmap, clipped further.
      part.SetSize(whole.Right - 7, whole.Bottom - 3);
      TBitmap32 ref;
      FillPattern(ref, whole.Right, whole.Bottom, 6);
      // part starts with the same background as full's region, so even blended pixels must match.
      for (int y = 0; y < part.Height(); ++y)
        for (int x = 0; x < part.Width(); ++x) part.Pixel(x, y) = ref.Pixel(x + 5, y + 3);
      const TRect moved{whole.Left - 5, whole.Top - 3, whole.Right - 5, whole.Bottom - 3};
      // The clip also leaves out part's column 0 and its last row.
      const TRect clip{1, 0, part.Width(), part.Height() - 1};
      TransferStretched(part, moved, clip, src, sfLinear, mode);
      for (int y = clip.Top; y < clip.Bottom; ++y) {
        for (int x = clip.Left; x < clip.Right; ++x) {
          ASSERT_EQ(part.Pixel(x, y), full.Pixel(x + 5, y + 3))
              << "rect " << whole.Right << "x" << whole.Bottom << " mode " << mode << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(TransferStretched, OnlyTheLastColumnInsideTheClipSamplesItAtFullWeight) {
  TBitmap32 src;
  src.SetSize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.Pixel(x, y) = 0xFF000000u | static_cast<TColor32>(x * 0x40 + y);
  TBitmap32 dst;
  dst.SetSize(10, 10);
  // 4 columns magnified to 40, the bitmap's right edge at dst column 3: only columns 0..2 show,
  // all sampling past the last source pixel, which then counts at full weight.
  TransferStretched(dst, {-37, 0, 3, 9}, dst.ClipRect(), src, sfLinear, dmOpaque);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Pixel(x, 0) & 0xFFu, 0xC0u) << x;
  const auto map = BuildInterpolationMap(-37, 3, 0, 3, 4);
  // The map built for those three columns holds {2, 0} in every entry.
  for (const auto& e : map) EXPECT_EQ(e, (TInterpolationEntry{2, 0}));
}

TEST(BuildClusters, ShrinkingBy512OrMoreFallsBackToTheNearestPixel) {
  for (int src_size : {512, 600, 5000}) {
    // Shrinking src_size pixels to 1 yields a single entry at floor(0.5 * src_size - 0.5) with
    // weight 256: 255 for 512, 299 for 600, 2499 for 5000.
    const TMappingTable t = BuildClusters(0, 1, 0, 1, src_size);
    ASSERT_EQ(t.size(), 1u);
    const double centre = 0.5 * src_size - 0.5;
    EXPECT_EQ(t[0], (TCluster{{static_cast<int>(centre), 256}})) << src_size;
  }
  // Just below the factor the weights do not all vanish, and still add up to 256.
  const TMappingTable t = BuildClusters(0, 2, 0, 2, 1000);
  for (const TCluster& c : t) {
    int sum = 0;
    for (const auto& e : c) sum += e.Weight;
    EXPECT_EQ(sum, 256);
    EXPECT_GT(c.size(), 1u);
  }
}

TEST(TransferStretched, ErrorsAndNothingToDraw) {
  TBitmap32 src, empty, dst;
  FillPattern(src, 3, 3, 7);
  EXPECT_THROW(
      {
        try {
          // An empty destination with a non-empty source throws with this message.
          TransferStretched(empty, {0, 0, 5, 5}, {0, 0, 5, 5}, src, sfLinear, dmOpaque);
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "Destination bitmap is nil or empty");
          throw;
        }
      },
      Error);
  // An empty source stops before the destination is looked at.
  EXPECT_NO_THROW(TransferStretched(empty, {0, 0, 5, 5}, {0, 0, 5, 5}, empty, sfLinear, dmOpaque));
  FillPattern(dst, 6, 6, 8);
  const auto before = Copy(dst);
  // An inverted rectangle, a zero-width one, one wholly right of the 6-wide dst, and one ending at
  // (0,0). None of them may touch dst.
  for (const TRect r : {TRect{5, 5, 2, 2}, TRect{0, 0, 0, 4}, TRect{7, 0, 20, 6}, TRect{-9, -9, 0, 0}}) {
    TransferStretched(dst, r, dst.ClipRect(), src, sfLinear, dmOpaque);
    EXPECT_EQ(Copy(dst), before) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

TEST(DrawTo, NotifiesTheDestinationOnceAndNothingWhenEitherIsEmpty) {
  TBitmap32 src, dst, empty;
  FillPattern(src, 4, 4, 9);
  src.SetStretchFilter(sfLinear);
  dst.SetSize(8, 8);
  int changes = 0;
  dst.OnChange = [&](TBitmap32&) { ++changes; };
  // DrawTo uses the source's filter and sends the destination one change.
  src.DrawTo(dst, {0, 0, 8, 8});
  EXPECT_EQ(changes, 1);
  empty.DrawTo(dst, {0, 0, 8, 8});
  // An empty source or an empty destination sends nothing and does not throw.
  src.DrawTo(empty, {0, 0, 8, 8});
  EXPECT_EQ(changes, 1);
  // dmOpaque with sfLinear at twice the size: the corners are the source's corners.
  EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(0, 0));
  EXPECT_EQ(dst.Pixel(7, 7), src.Pixel(3, 3));
}

TEST(Filters, IntensityToAlphaTakesTheMaskSizeAndAlpha) {
  TBitmap32 layer, mask;
  layer.SetSize(3, 2);
  layer.Clear(0xFF102030);
  // The layer is the destination and the mask the source. An empty mask empties the layer.
  IntensityToAlpha(&layer, &mask);
  EXPECT_TRUE(layer.Empty()) << "an empty mask empties the layer";

  layer.SetSize(3, 2);
  layer.Clear(0xFF102030);
  mask.SetSize(3, 2);
  mask.Clear(0xFFFFFFFF);
  // Mask intensity becomes alpha: white gives 0xFF, grey 0x80 gives 0x80. The layer's colours are
  // kept, and one change is sent.
  mask.Pixel(1, 0) = 0xFF808080;
  int changes = 0;
  layer.OnChange = [&](TBitmap32&) { ++changes; };
  IntensityToAlpha(&layer, &mask);
  EXPECT_EQ(layer.Pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(layer.Pixel(1, 0), 0x80102030u);
  EXPECT_EQ(changes, 1);

  mask.SetSize(2, 2);
  mask.Clear(0xFF0000FF);
  // The layer takes the mask's 2x2 size. The expected pixel is black with alpha 0x14.
  IntensityToAlpha(&layer, &mask);
  EXPECT_EQ(layer.Width(), 2);
  EXPECT_EQ(layer.Pixel(1, 1), 0x14000000u) << "a size change loses the colours";
}

TEST(Filters, NilArgumentsRaiseTheirMessages) {
  TBitmap32 b;
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // The second argument is the source and the first the destination. Each null argument raises its
  // own message.
  EXPECT_EQ(message([&] { IntensityToAlpha(&b, nullptr); }), "The source is nil");
  EXPECT_EQ(message([&] { IntensityToAlpha(nullptr, &b); }), "Destination is nil");
  EXPECT_EQ(message([&] { ColorToGrayscale(&b, nullptr, false); }), "The source is nil");
  EXPECT_EQ(message([&] { ColorToGrayscale(nullptr, &b, true); }), "Destination is nil");
}

TEST(Filters, GrayscaleInPlace) {
  TBitmap32 b;
  b.SetSize(2, 1);
  b.Pixel(0, 0) = 0x80FF0000;
  b.Pixel(1, 0) = 0x00FFFFFF;
  // Source and destination may be the same bitmap. The result is opaque: half-transparent red
  // becomes 0xFF3C3C3C, and white with alpha 0 becomes opaque white.
  ColorToGrayscale(&b, &b, false);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF3C3C3Cu);
  EXPECT_EQ(b.Pixel(1, 0), 0xFFFFFFFFu);
}

TEST(TransferBlock, PartsOutsideEitherBitmapAreLeftOut) {
  TBitmap32 src, dst;
  FillPattern(src, 4, 4, 10);
  dst.SetSize(6, 6);
  TransferBlock(dst, {-2, 3, 8, 9}, src, 1, 0, dmOpaque);
  // dst (x, y) takes src (x + 3, y - 3): only dst columns 0 (src 3) and rows 3..5 (src 0..2).
  EXPECT_EQ(dst.Pixel(0, 3), src.Pixel(3, 0));
  EXPECT_EQ(dst.Pixel(0, 5), src.Pixel(3, 2));
  // dst column 1 would need source column 4, past the 4-pixel width, and dst row 2 would need
  // source row -1, so both stay 0.
  EXPECT_EQ(dst.Pixel(1, 3), 0u);
  EXPECT_EQ(dst.Pixel(0, 2), 0u);
}

}  // namespace
}  // namespace plv

namespace plv {
namespace {

// Streaming the source rows through TRowResampler gives ResampleLinear's bits; clusters whose
// positions are mirrored give the resampled mirror image.
TEST(TRowResampler, StreamedRowsGiveTheWholeResampleAlsoOfAMirroredSource) {
  struct Case {
    int sw, sh, dw, dh;
  };
  // Cases: shrinking on both axes, a one-pixel shrink at large width, halving the height only, a
  // 640x480 reduction, and a 100-to-1 height shrink at unchanged width.
  const Case cases[] = {{37, 23, 9, 7}, {801, 10, 800, 9}, {120, 90, 120, 45}, {640, 480, 266, 200}, {5, 300, 5, 3}};
  for (const Case& c : cases) {
    TBitmap32 src;
    FillPattern(src, c.sw, c.sh, static_cast<std::uint32_t>(c.sw * c.sh));
    for (const bool mirror : {false, true}) {
      TMappingTable columns = BuildClusters(0, c.dw, 0, c.dw, c.sw);
      TMappingTable rows = BuildClusters(0, c.dh, 0, c.dh, c.sh);
      // For the mirrored case seen holds src turned end for end on both axes. The mirrored cluster
      // positions read src, so they must reproduce seen's plain resample.
      TBitmap32 seen;  // the source as the clusters' positions read it
      seen.SetSize(c.sw, c.sh);
      for (int y = 0; y < c.sh; ++y) {
        for (int x = 0; x < c.sw; ++x) seen.Pixel(x, y) = src.Pixel(mirror ? c.sw - 1 - x : x, mirror ? c.sh - 1 - y : y);
      }
      if (mirror) {
        for (TCluster& cluster : columns) for (TClusterEntry& e : cluster) e.Position = c.sw - 1 - e.Position;
        for (TCluster& cluster : rows) for (TClusterEntry& e : cluster) e.Position = c.sh - 1 - e.Position;
      }
      // The mirrored tables must be accepted just as the plain ones are.
      ASSERT_TRUE(TRowResampler::Supports(columns, rows));
      TRowResampler streamed(columns, rows, c.sw, c.sh);
      for (int y = 0; y < c.sh; ++y) {
        // Each source row is written in order into the buffer NextRow hands out, then handed on
        // with PushRow.
        std::copy_n(src.ScanLine(y), c.sw, streamed.NextRow());
        streamed.PushRow();
      }
      TBitmap32 whole;
      whole.SetSize(c.dw, c.dh);
      // The reference resamples seen whole with ResampleLinear over the full destination, opaque.
      ResampleLinear(whole, {0, 0, c.dw, c.dh}, {0, 0, c.dw, c.dh}, seen, dmOpaque);
      ASSERT_EQ(streamed.Result().Width(), c.dw);
      ASSERT_EQ(streamed.Result().Height(), c.dh);
      for (int y = 0; y < c.dh; ++y) {
        for (int x = 0; x < c.dw; ++x) {
          ASSERT_EQ(streamed.Result().Pixel(x, y), whole.Pixel(x, y))
              << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << (mirror ? " mirrored" : "") << " at " << x
              << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace plv
