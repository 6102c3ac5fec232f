/*
 * Checks BitmapToRegion, which turns an outline bitmap into a window region. Every pixel whose low
 * 24 bits match the top-left pixel is cut away. RunByRun is the reference: it subtracts each row's
 * key runs one at a time. Picture renders both results as text, so they compare directly.
 * ExpectBanded checks the rectangle list is in merged band order. Random outlines run on every
 * SIMD tier. The SSE2 key-mask row function must give the same 64-bit words as the scalar one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/bitmap.h"
#include "codecs/decoders.h"
#include "raster/simd.h"
#include "raster/tier_guard.h"
#include "window/key_mask.h"
#include "window/window_region.h"

namespace plv {
namespace {

constexpr TColor32 K = 0x00FFFFFF;  // the key colour of these outlines
constexpr TColor32 F = 0x00804020;  // a frame colour

std::unique_ptr<TBitmap> Outline(int width, int height, const std::vector<TColor32>& pixels) {
  auto bitmap = std::make_unique<TBitmap>();
  // The pixel vector is copied, so the caller's vector stays usable.
  bitmap->Adopt(width, height, std::vector<TColor32>(pixels));
  return bitmap;
}

// The pixels of the region, row by row, as text: '#' part of the window, '.' cut away.
std::string Picture(const TRegion& region, int width, int height) {
  std::string text;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) text += region.Contains(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

// The definition: the whole rectangle, less every maximal key run of every row, one by one.
std::string RunByRun(const TBitmap& outline) {
  const int w = outline.Width();
  const int h = outline.Height();
  // With height 0 the result is "", matching what Picture gives for zero rows.
  std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '#'));
  if (h == 0) return {};
  // Only the low 24 bits count, so the fourth byte never decides whether a pixel is key.
  const TColor32 key = outline.ScanLine(0)[0] & 0xFFFFFF;
  const auto subtract = [&rows](int left, int y, int right) {
    for (int x = left; x < right; ++x) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
  };
  for (int y = 0; y < h; ++y) {
    // -1 means no key run is open in this row.
    int run_start = -1;
    for (int x = 0; x < w; ++x) {
      if ((outline.ScanLine(y)[x] & 0xFFFFFF) == key) {
        if (run_start == -1) run_start = x;
      } else if (run_start >= 0) {
        subtract(run_start, y, x);
        run_start = -1;
      }
    }
    // A run still open at the row's end is closed at the right edge. For example, K F K K cuts
    // columns 2 and 3.
    if (run_start >= 0) subtract(run_start, y, w);
  }
  std::string text;
  for (const std::string& row : rows) text += row + '\n';
  return text;
}

// The banded form: bands top to bottom, rectangles of a band left to right without touching,
// touching bands never alike.
void ExpectBanded(const TRegion& region, const std::string& what) {
  const std::vector<TRect>& r = region.Rects();
  for (std::size_t i = 0; i < r.size(); ++i) {
    ASSERT_FALSE(r[i].IsEmpty()) << what;
    if (i == 0) continue;
    const TRect& a = r[i - 1];
    const TRect& b = r[i];
    if (a.Top == b.Top) {
      ASSERT_EQ(a.Bottom, b.Bottom) << what;
      // Strictly less, because rectangles that touch in a band should have been joined into one.
      ASSERT_LT(a.Right, b.Left) << what << ": rectangles of a band touch or overlap";
    } else {
      // A later band starts at or below the earlier band's bottom, so bands never overlap.
      ASSERT_LE(a.Bottom, b.Top) << what;
    }
  }
  // Two touching bands must differ in their columns.
  std::size_t band = 0;
  std::vector<std::pair<int, int>> previous;
  int previous_bottom = -1;
  while (band < r.size()) {
    std::size_t end = band;
    std::vector<std::pair<int, int>> columns;
    while (end < r.size() && r[end].Top == r[band].Top) columns.emplace_back(r[end].Left, r[end].Right), ++end;
    // A band right under one with the same columns should have been merged into it.
    // previous_bottom starts at -1, so the first band has nothing to equal.
    ASSERT_FALSE(previous_bottom == r[band].Top && columns == previous) << what << ": bands not merged";
    previous = columns;
    previous_bottom = r[band].Bottom;
    band = end;
  }
}

TEST(BitmapToRegion, TheWorkedExample) {
  // K K F F
  // F K K F
  const auto outline = Outline(4, 2, {K, K, F, F, F, K, K, F});
  const TRegion region = BitmapToRegion(*outline);
  // Row 0 loses its run at columns 0–1 and row 1 loses columns 1–2, leaving 2 + 2 = 4 pixels.
  EXPECT_EQ(Picture(region, 4, 2), "..##\n#..#\n");
  EXPECT_EQ(region.Area(), 4u);
  // The bounds still span the whole 4 × 2, since row 1 keeps columns 0 and 3.
  EXPECT_EQ(region.Bounds(), (TRect{0, 0, 4, 2}));
}

TEST(BitmapToRegion, EdgeCases) {
  const struct {
    const char* what;
    int width, height;
    std::vector<TColor32> pixels;
    const char* picture;
  } rows[] = {
      {"1 x 1", 1, 1, {F}, ".\n"},
      {"all one colour", 3, 2, {F, F, F, F, F, F}, "...\n...\n"},
      {"the top-left pixel is the key, whatever its colour", 3, 1, {F, K, F}, ".#.\n"},
      {"a run reaching the right edge is closed there", 4, 1, {K, F, K, K}, ".#..\n"},
      {"one byte off the key stays", 3, 1, {0x00FFFFFF, 0x00FEFFFF, 0x00FFFFFF}, ".#.\n"},
      {"the fourth byte means nothing", 3, 1, {0xFF000000 | K, 0x12000000 | K, F}, "..#\n"},
      {"enclosed key pixels are holes", 3, 3, {K, F, F, F, K, F, F, F, F}, ".##\n#.#\n###\n"},
  };
  for (const auto& r : rows) {
    const auto outline = Outline(r.width, r.height, r.pixels);
    const TRegion region = BitmapToRegion(*outline);
    EXPECT_EQ(Picture(region, r.width, r.height), r.picture) << r.what;
  }
  TBitmap empty;
  // Both a default bitmap and one of width 0 give an empty region.
  EXPECT_TRUE(BitmapToRegion(empty).Empty());
  EXPECT_TRUE(BitmapToRegion(*Outline(0, 3, {})).Empty());
}

TEST(BitmapToRegion, IdenticalRowsMergeIntoOneBand) {
  // A 3-row frame with the same opening in every row is two rectangles.
  const auto outline = Outline(5, 3, {K, F, K, F, K, K, F, K, F, K, K, F, K, F, K});
  const TRegion region = BitmapToRegion(*outline);
  // Each rectangle is {Left, Top, Right, Bottom}. Columns 1 and 3 are kept in all three rows, so
  // they become two rectangles 3 rows tall.
  EXPECT_EQ(region.Rects(), (std::vector<TRect>{{1, 0, 2, 3}, {3, 0, 4, 3}}));
}

// An 8-bit palette outline with two entries of the same colour: both are the key.
std::vector<std::uint8_t> PaletteBmp() {
  std::vector<std::uint8_t> b = {'B', 'M'};
  // Appends v in n bytes, low byte first.
  const auto put = [&b](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(14 + 40 + 3 * 4 + 4, 4);
  put(0, 4);
  put(14 + 40 + 3 * 4, 4);
  put(40, 4), put(4, 4), put(1, 4), put(1, 2), put(8, 2), put(0, 4), put(4, 4), put(0, 4), put(0, 4), put(3, 4),
      put(0, 4);
  put(0x00FFFFFF, 4);  // entry 0: white
  put(0x00FFFFFF, 4);  // entry 1: white again
  put(0x00000080, 4);  // entry 2: red
  // Indices 0 and 1 are both white and so both key, while 2 stays, giving "..#.".
  for (const std::uint8_t index : {0, 1, 2, 1}) b.push_back(index);
  return b;
}

TEST(BitmapToRegion, APaletteOutlineIsComparedByItsColours) {
  std::unique_ptr<TBitmap> outline = DecodeBmpBitmap(PaletteBmp());
  ASSERT_EQ(outline->Width(), 4);
  EXPECT_EQ(Picture(BitmapToRegion(*outline), 4, 1), "..#.\n");
}

struct XorShift {
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Random outlines of widths around the 64-pixel words of the key mask, with runs of every length.
std::unique_ptr<TBitmap> RandomOutline(int width, int height, std::uint32_t seed) {
  // Seed 1, 2 and so on each start a different xorshift state.
  XorShift random{seed * 2654435761u + 1};
  std::vector<TColor32> pixels(static_cast<std::size_t>(width) * height);
  bool key = true;
  for (TColor32& p : pixels) {
    // A 1 in 5 chance per pixel of switching between key and frame gives runs of many lengths.
    if (random.Next() % 5 == 0) key = !key;
    // Frame pixels vary, and some differ from the key in one byte only.
    p = key ? K | (random.Next() << 24) : (random.Next() % 3 == 0 ? 0x00FFFFFE : random.Next() & 0x00FFFFFF);
  }
  // Pixel 0 is forced to K, so K is the key whatever the random pixels are.
  if (!pixels.empty()) pixels[0] = K;
  return Outline(width, height, pixels);
}

TEST(BitmapToRegion, EqualsTheRunByRunResultOnEveryTier) {
  for (const TSimdTier tier : AvailableTiers()) {
    TierGuard guard(tier);
    // The seed restarts for each tier, so every tier sees the same outlines.
    std::uint32_t seed = 1;
    // Widths on both sides of 64 and 128 reach the edges of the mask words.
    for (const int width : {1, 2, 5, 63, 64, 65, 127, 128, 129, 200}) {
      for (const int height : {1, 3, 17}) {
        const auto outline = RandomOutline(width, height, seed++);
        const std::string what = std::string(SimdTierName(tier)) + " " + std::to_string(width) + " x " +
                                 std::to_string(height);
        const std::string expected = RunByRun(*outline);
        const TRegion region = BitmapToRegion(*outline);
        EXPECT_EQ(Picture(region, width, height), expected) << what;
        ExpectBanded(region, what);
      }
    }
  }
}

TEST(KeyMask, EveryTierGivesTheScalarWords) {
  const detail::KeyMaskRowFn sse2 = detail::KeyMaskRowSse2();
  if (sse2 == nullptr) GTEST_SKIP() << "no SSE2 on this processor family";
  for (int width = 0; width <= 260; ++width) {
    const auto row = RandomOutline(width, 1, static_cast<std::uint32_t>(width) + 7);
    // Both buffers start with all bits set, so any word the functions leave unwritten differs from
    // a written one.
    std::vector<std::uint64_t> scalar((width + 63) / 64, ~0ull), simd((width + 63) / 64, ~0ull);
    // Width 0 has no pixels to take the key from, so K is used.
    const TColor32 key = width > 0 ? row->ScanLine(0)[0] & 0xFFFFFF : K;
    detail::KeyMaskRowScalar(row->Bits(), width, key, scalar.data());
    sse2(row->Bits(), width, key, simd.data());
    EXPECT_EQ(simd, scalar) << "width " << width;
    if (width % 64 != 0) {
      // The last word must be zero past the width. For width 65 that is the second word shifted
      // right by 1.
      EXPECT_EQ(scalar.back() >> (width % 64), 0u) << "no bits past the width, width " << width;
    }
  }
}

}  // namespace
}  // namespace plv
