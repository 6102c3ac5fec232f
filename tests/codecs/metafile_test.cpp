#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "codecs/metafile/metafile.h"
#include "codecs/metafile/metafile_text.h"
#include "codecs/metafile_builders.h"
#include "support/error_text.h"

namespace plv {
namespace {

using test::Dib24;
using test::ErrorOf;
using test::PutU16;
using test::PutU32;
using test::TEmfBuilder;
using test::TWmfBuilder;

constexpr TColor32 kBlue = 0xFF0000FF;  // COLORREF 0xFF0000
constexpr std::uint32_t kBlueRef = 0xFF0000;

// What the icon/metafile rule of TBitmap32 sees: the picture drawn on white and on red.
struct TCoverage {
  int width = 0, height = 0;
  std::vector<TColor32> on_white, on_red;

  bool Covered(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    return (on_white[i] & 0xFFFFFF) == (on_red[i] & 0xFFFFFF);
  }
  TColor32 At(int x, int y) const { return on_white[static_cast<std::size_t>(y) * width + x]; }
  int CoveredCount() const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += Covered(x, y);
    return n;
  }
  TRect Bounds() const {  // of the covered pixels
    TRect b{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (Covered(x, y)) b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1), std::max(b.Bottom, y + 1)};
    return b;
  }
};

TCoverage Render(const TGraphic& g, int width, int height, TRect dest) {
  TCoverage c{width, height, std::vector<TColor32>(static_cast<std::size_t>(width) * height, 0xFFFFFFFF),
              std::vector<TColor32>(static_cast<std::size_t>(width) * height, 0xFFFF0000)};
  g.Draw({c.on_white.data(), width, height}, dest);
  g.Draw({c.on_red.data(), width, height}, dest);
  return c;
}

TCoverage Render(const TGraphic& g) { return Render(g, g.Width(), g.Height(), {0, 0, g.Width(), g.Height()}); }

// "" when exactly the pixels of `area` are covered, otherwise where it differs.
std::string ExpectCovers(const TCoverage& c, const std::vector<TRect>& area, TColor32 color) {
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      bool inside = false;
      for (const TRect& r : area) inside = inside || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
      if (c.Covered(x, y) != inside)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): have " + (inside ? "uncovered" : "covered") +
               ", want " + (inside ? "covered" : "uncovered");
      if (inside && c.At(x, y) != color)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): have colour " + std::to_string(c.At(x, y)) +
               ", want " + std::to_string(color);
    }
  }
  return "";
}

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  std::ifstream f(std::string(PLV_METAFILE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A 100 x 100 placeable WMF (one unit per pixel) with a blue brush and no pen selected.
TWmfBuilder BlueNoPenWmf() {
  TWmfBuilder w(0, 0, 100, 100, 96);
  w.SolidBrush(kBlueRef).Select(0).Pen(5, 0, 0).Select(1);
  return w;
}

// ------------------------------------------------------------------------------------------------
// WMF

TEST(Wmf, RejectsWhatIsNotAPlaceableMetafile) {
  const auto good = BlueNoPenWmf().Rectangle(10, 20, 30, 40).Bytes();
  auto bad_key = good;
  bad_key[0] ^= 0xFF;
  auto past_end = good;
  past_end[40] = 0xFF;  // the first record's size runs past the end of the file
  auto tiny_record = good;
  tiny_record[40] = 2;  // a record of 2 words cannot hold its own header
  tiny_record[41] = tiny_record[42] = tiny_record[43] = 0;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"non-placeable", BlueNoPenWmf().Rectangle(10, 20, 30, 40).Bytes(false)},
      {"bad checksum", BlueNoPenWmf().Bytes(true, false)},
      {"bad key", bad_key},
      {"empty file", {}},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"record past the end", past_end},
      {"record too small", tiny_record},
      {"empty bounding box", TWmfBuilder(0, 0, 0, 100, 96).Bytes()},
      {"mirrored bounding box", TWmfBuilder(100, 0, 0, 100, 96).Bytes()},
      {"more than 2^28 pixels", TWmfBuilder(0, 0, 32767, 32767, 10).Bytes()},
      {"an EMF", TEmfBuilder({0, 0, 1000, 1000}, 100, 100, 100, 100).Bytes()},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { DecodeWmf(c.bytes); }), "Metafile is not valid") << c.name;
}

TEST(Wmf, SizeIsTheBoundingBoxAtItsUnitsPerInchInScreenPixels) {
  const struct {
    int left, top, right, bottom, inch, width, height;
  } cases[] = {
      {0, 0, 1440, 720, 1440, 96, 48},     // twips
      {0, 0, 2540, 5080, 2540, 96, 192},   // 0.01 mm, as LibreOffice writes
      {100, 50, 1100, 1050, 1000, 96, 96}, // the box's offset does not count
      {-100, -100, 100, 100, 96, 200, 200},
      {0, 0, 1000, 1000, 576, 167, 167},   // 166.67 rounds up
      {0, 0, 7, 7, 1440, 0, 0},            // smaller than half a pixel: an empty picture
      {0, 0, 300, 200, 0, 300, 200},       // 0 units per inch: units are pixels
  };
  for (const auto& c : cases) {
    const auto g = DecodeWmf(TWmfBuilder(c.left, c.top, c.right, c.bottom, c.inch).Bytes());
    EXPECT_EQ(g->Class(), TGraphicClass::Metafile);
    EXPECT_EQ(g->Width(), c.width) << c.right - c.left << " at " << c.inch;
    EXPECT_EQ(g->Height(), c.height) << c.bottom - c.top << " at " << c.inch;
  }
}

TEST(Wmf, FilledRectangleCoversExactlyItsPixels) {
  const auto g = DecodeWmf(BlueNoPenWmf().Rectangle(10, 20, 30, 40).Bytes());
  ASSERT_EQ(g->Width(), 100);
  EXPECT_EQ(ExpectCovers(Render(*g), {{10, 20, 30, 40}}, kBlue), "");

  // With a one-pixel pen the outline takes the outermost pixels of the same area.
  TWmfBuilder w(0, 0, 100, 100, 96);
  w.SolidBrush(kBlueRef).Select(0).Pen(0, 0, 0x000000).Select(1).Rectangle(10, 20, 30, 40);
  const TCoverage c = Render(*DecodeWmf(w.Bytes()));
  EXPECT_EQ(c.Bounds(), (TRect{10, 20, 30, 40}));
  EXPECT_EQ(c.CoveredCount(), 20 * 20);
  for (auto [x, y] : {std::pair{10, 20}, {29, 20}, {10, 39}, {29, 39}, {20, 20}, {10, 30}}) EXPECT_EQ(c.At(x, y), clBlack32);
  EXPECT_EQ(c.At(11, 21), kBlue);
  EXPECT_EQ(c.At(28, 38), kBlue);
}

TEST(Wmf, DrawScalesTheBoundingBoxOntoTheDestination) {
  const auto g = DecodeWmf(BlueNoPenWmf().Rectangle(10, 20, 30, 40).Bytes());
  EXPECT_EQ(ExpectCovers(Render(*g, 200, 200, {0, 0, 200, 200}), {{20, 40, 60, 80}}, kBlue), "");
  EXPECT_EQ(ExpectCovers(Render(*g, 200, 200, {50, 50, 150, 150}), {{60, 70, 80, 90}}, kBlue), "");
  // A destination reaching past the surface is cut at its edges.
  EXPECT_EQ(ExpectCovers(Render(*g, 50, 50, {-5, 15, 195, 215}), {{15, 55, 50, 50}}, kBlue), "");
}

TEST(Wmf, LargeDestinationsAreDrawnInSeamlessTiles) {
  // 3000 pixels wide: two tiles side by side; the shapes cross the seam at x 2048.
  TWmfBuilder w(0, 0, 3000, 10, 96);
  w.SolidBrush(kBlueRef).Select(0).Pen(5, 0, 0).Select(1).Rectangle(2000, 2, 2100, 8);
  w.Record(0x0324, {3, 2040, 0, 2060, 0, 2050, 2});  // a small triangle on the seam
  const auto g = DecodeWmf(w.Bytes());
  ASSERT_EQ(g->Width(), 3000);
  const TCoverage c = Render(*g);
  EXPECT_EQ(c.Bounds(), (TRect{2000, 0, 2100, 8}));
  for (int x = 2000; x < 2100; ++x)
    for (int y = 2; y < 8; ++y) ASSERT_EQ(c.At(x, y), kBlue) << x << ", " << y;
  EXPECT_TRUE(c.Covered(2047, 0) && c.Covered(2048, 0));
}

TEST(Wmf, PixelsNotDrawnKeepTheirExactValues) {
  const auto g = DecodeWmf(BlueNoPenWmf().Rectangle(10, 20, 30, 40).Bytes());
  std::vector<TColor32> pixels(100 * 100, 0x12345678);  // not opaque, not premultiplied
  g->Draw({pixels.data(), 100, 100}, {0, 0, 100, 100});
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 20 && y < 40;
      ASSERT_EQ(pixels[y * 100 + x], inside ? kBlue : 0x12345678) << x << ", " << y;
    }
}

TEST(Wmf, WindowOfTheRecordsMapsOntoTheBoundingBox) {
  auto w = BlueNoPenWmf();
  w.Record(0x020B, {0, 0}).Record(0x020C, {1000, 1000});  // SetWindowOrg(0, 0), SetWindowExt(1000, 1000)
  w.Rectangle(100, 200, 300, 400);
  EXPECT_EQ(ExpectCovers(Render(*DecodeWmf(w.Bytes())), {{10, 20, 30, 40}}, kBlue), "");
}

TEST(Wmf, ClipRectanglesFollowSaveAndRestore) {
  auto w = BlueNoPenWmf();
  w.Record(0x0416, {50, 50, 0, 0});      // IntersectClipRect(0, 0, 50, 50)
  w.Record(0x001E, {});                  // SaveDC
  w.Record(0x0415, {45, 45, 40, 40});    // ExcludeClipRect(40, 40, 45, 45)
  w.Rectangle(30, 30, 60, 60);
  w.Record(0x0127, {-1});                // RestoreDC(-1): the hole is gone, the intersection stays
  w.Rectangle(48, 0, 70, 10);
  const TCoverage c = Render(*DecodeWmf(w.Bytes()));
  EXPECT_EQ(c.CoveredCount(), 20 * 20 - 5 * 5 + 2 * 10);
  EXPECT_FALSE(c.Covered(42, 42));
  EXPECT_TRUE(c.Covered(39, 42));
  EXPECT_TRUE(c.Covered(49, 49));
  EXPECT_FALSE(c.Covered(50, 5));
  EXPECT_TRUE(c.Covered(48, 5));
}

TEST(Wmf, HatchesAndDashesLeaveTheirGapsAsTheBackgroundModeSays) {
  const struct {
    const char* name;
    int bk_mode;
    bool line;  // a dotted line along row 5 instead of a cross-hatched square
    int covered;
  } cases[] = {
      {"transparent hatch", 1, false, 4 * 15},  // per 8 x 8 cell one row and one column
      {"opaque hatch", 2, false, 16 * 16},
      {"transparent dots", 1, true, 15},  // 3 on, 3 off over 30 pixels
      {"opaque dots", 2, true, 30},
  };
  for (const auto& c : cases) {
    TWmfBuilder w(0, 0, 100, 100, 96);
    w.Record(0x02FC, {2, int(kBlueRef & 0xFFFF), int(kBlueRef >> 16), 4}).Select(0);  // HS_CROSS
    w.Pen(c.line ? 2 : 5, 0, kBlueRef).Select(1);                                     // PS_DOT or PS_NULL
    w.Record(0x0102, {c.bk_mode}).Record(0x0201, {0x00FF, 0x0000});                  // background red
    if (c.line) w.Record(0x0214, {5, 0}).Record(0x0213, {5, 30});                   // MoveTo(0, 5), LineTo(30, 5)
    else w.Rectangle(0, 0, 16, 16);
    const TCoverage cov = Render(*DecodeWmf(w.Bytes()));
    EXPECT_EQ(cov.CoveredCount(), c.covered) << c.name;
    if (!c.line) {
      EXPECT_EQ(cov.At(7, 3), kBlue) << c.name;
      EXPECT_EQ(cov.At(3, 7), kBlue) << c.name;
      EXPECT_EQ(cov.Covered(3, 3), c.bk_mode == 2) << c.name;
    } else {
      EXPECT_EQ(cov.At(0, 5), kBlue) << c.name;
      EXPECT_EQ(cov.Covered(4, 5), c.bk_mode == 2) << c.name;
    }
  }
}

TEST(Wmf, PolygonsSharingAnEdgeTakeEachPixelOnceForXorDrawing) {
  // The XOR transparency of office programs: draw the shapes with XOR, a black mask with COPY, and
  // the shapes with XOR again. Pixels that two shapes both took, or neither, would come out wrong.
  // The shared diagonal runs through pixel centres, the hardest case.
  TWmfBuilder w(0, 0, 20, 20, 96);
  w.SolidBrush(0x0000C0).SolidBrush(0x00C000).Pen(5, 0, 0).SolidBrush(0x000000).Select(2);
  auto shapes = [&] {
    w.Select(0).Record(0x0324, {3, 0, 0, 10, 0, 10, 10});
    w.Select(1).Record(0x0324, {3, 0, 0, 10, 10, 0, 10});
  };
  w.Record(0x0104, {7});  // R2_XORPEN
  shapes();
  w.Record(0x0104, {13}).Select(3).Rectangle(0, 0, 10, 10);
  w.Record(0x0104, {7});
  shapes();
  const TCoverage c = Render(*DecodeWmf(w.Bytes()));
  EXPECT_EQ(c.Bounds(), (TRect{0, 0, 10, 10}));
  EXPECT_EQ(c.CoveredCount(), 100);
  // A row of a filled area takes the pixels whose centres lie from its left edge (included) to its
  // right edge (excluded): the centres on the diagonal belong to the upper triangle, which starts
  // there, and not to the lower one, which ends there.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(c.At(x, y), x >= y ? 0xFFC00000 : 0xFF00C000) << x << ", " << y;
}

TEST(Wmf, PieRunsCounterClockwiseFromStartToEnd) {
  auto w = BlueNoPenWmf();
  w.Record(0x081A, {0, 50, 50, 100, 100, 100, 0, 0});  // Pie(0, 0, 100, 100, start (100, 50), end (50, 0))
  const TCoverage c = Render(*DecodeWmf(w.Bytes()));
  EXPECT_TRUE(c.Covered(75, 25));
  EXPECT_FALSE(c.Covered(25, 25));
  EXPECT_FALSE(c.Covered(25, 75));
  EXPECT_FALSE(c.Covered(75, 75));
  EXPECT_EQ(c.Bounds(), (TRect{50, 0, 100, 50}));
}

TEST(Wmf, NewObjectsTakeTheLowestFreeSlot) {
  TWmfBuilder w(0, 0, 100, 100, 96);
  w.SolidBrush(0x0000FF).SolidBrush(0x00FF00);  // slots 0 and 1
  w.Record(0x01F0, {0});                        // DeleteObject(0)
  w.SolidBrush(kBlueRef);                       // slot 0 again
  w.Pen(5, 0, 0).Select(2).Select(0).Rectangle(0, 0, 10, 10);
  EXPECT_EQ(ExpectCovers(Render(*DecodeWmf(w.Bytes())), {{0, 0, 10, 10}}, kBlue), "");
}

std::vector<std::uint8_t> StretchDibParams(std::uint32_t rop, int sw, int sh, int dx, int dy, int dw, int dh,
                                           const std::vector<std::uint8_t>& dib) {
  std::vector<std::uint8_t> p;
  PutU32(p, rop);
  for (int v : {0, sh, sw, 0, 0, dh, dw, dy, dx}) PutU16(p, static_cast<std::uint32_t>(v) & 0xFFFF);
  p.insert(p.end(), dib.begin(), dib.end());
  return p;
}

TEST(Wmf, StretchedBitmapKeepsItsRowsTopToBottom) {
  TWmfBuilder w(0, 0, 100, 100, 96);
  w.Raw(0x0F43, StretchDibParams(0x00CC0020, 2, 2, 10, 10, 40, 40, Dib24(2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00})));
  const TCoverage c = Render(*DecodeWmf(w.Bytes()));
  EXPECT_EQ(c.Bounds(), (TRect{10, 10, 50, 50}));
  EXPECT_EQ(c.CoveredCount(), 40 * 40);
  EXPECT_EQ(c.At(10, 10), 0xFFFF0000);
  EXPECT_EQ(c.At(49, 29), 0xFF00FF00);
  EXPECT_EQ(c.At(29, 30), 0xFF0000FF);
  EXPECT_EQ(c.At(49, 49), 0xFFFFFF00);
}

TEST(Wmf, HalftoneAveragesWhatItShrinks) {
  // A 4 x 2 bitmap of black and white columns onto 2 x 1 pixels: nearest takes one column,
  // HALFTONE the mean of each 2 x 2 block.
  const auto dib = Dib24(4, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF});
  for (int mode : {3, 4}) {  // COLORONCOLOR, HALFTONE
    TWmfBuilder w(0, 0, 10, 10, 96);
    w.Record(0x0107, {mode});
    w.Raw(0x0F43, StretchDibParams(0x00CC0020, 4, 2, 0, 0, 2, 1, dib));
    const TCoverage c = Render(*DecodeWmf(w.Bytes()));
    // Nearest takes the source pixel under each destination pixel's centre: x 0.5 and 1.5 of 2
    // land on source x 1.0 and 3.0 of 4, the white columns.
    const TColor32 want = mode == 4 ? 0xFF808080 : clWhite32;
    EXPECT_EQ(c.At(0, 0), want) << mode;
    EXPECT_EQ(c.At(1, 0), want) << mode;
  }
}

TEST(Wmf, MaskedBitmapLeavesItsTransparentPartUncovered) {
  // The classic transparent blit: AND with a mask (white where transparent), then OR the image
  // (black where transparent).
  auto stretch_blt = [](std::uint32_t rop, const std::vector<std::uint8_t>& dib) {  // DIBSTRETCHBLT
    std::vector<std::uint8_t> p;
    PutU32(p, rop);
    for (int v : {1, 2, 0, 0, 40, 80, 10, 10}) PutU16(p, static_cast<std::uint32_t>(v));  // 2 x 1 onto 80 x 40
    p.insert(p.end(), dib.begin(), dib.end());
    return p;
  };
  TWmfBuilder w(0, 0, 100, 100, 96);
  w.Raw(0x0B41, stretch_blt(0x008800C6, Dib24(2, {0xFFFFFF, 0x000000})));  // SRCAND the mask
  w.Raw(0x0B41, stretch_blt(0x00EE0086, Dib24(2, {0x000000, 0x0000FF})));  // SRCPAINT the image
  EXPECT_EQ(ExpectCovers(Render(*DecodeWmf(w.Bytes())), {{50, 10, 90, 50}}, kBlue), "");
}

std::vector<std::uint8_t> FontParams(int height, const std::string& face) {
  std::vector<std::uint8_t> p;
  for (int v : {height, 0, 0, 0, 400}) PutU16(p, static_cast<std::uint32_t>(v) & 0xFFFF);
  for (int i = 0; i < 8; ++i) p.push_back(0);
  for (char ch : face) p.push_back(static_cast<std::uint8_t>(ch));
  p.push_back(0);
  return p;
}

std::vector<std::uint8_t> TextOutParams(const std::string& text, int x, int y) {
  std::vector<std::uint8_t> p;
  PutU16(p, static_cast<std::uint32_t>(text.size()));
  for (char ch : text) p.push_back(static_cast<std::uint8_t>(ch));
  if (text.size() % 2) p.push_back(0);
  PutU16(p, static_cast<std::uint32_t>(y));
  PutU16(p, static_cast<std::uint32_t>(x));
  return p;
}

TEST(Wmf, TextSitsAtItsReferencePointByTheAlignment) {
  const struct {
    int align;
    int min_left, max_left, min_right, max_right, min_top, max_top, min_bottom, max_bottom;
  } cases[] = {
      // The ink of "HH" in DejaVu Sans at 20 pixels an em, from the face's metrics in units of
      // 1/2048 em: advance 1505 (14.70 px), side bearings 201 (1.96), ascent 1901 (18.56),
      // descent 483 (4.72), cap height 1493 (14.58). Each edge within a pixel of where they put it.
      // TA_LEFT | TA_TOP: x 51.96 to 77.43, y 53.98 to 68.56.
      {0, 51, 53, 77, 79, 53, 55, 68, 70},
      // TA_RIGHT | TA_BASELINE: it ends at x 50 - 1.96 and sits on y 50.
      {2 | 24, 22, 24, 47, 49, 34, 36, 49, 51},
      // TA_CENTER | TA_BOTTOM: x 37.26 to 62.74 around 50, the baseline at 50 - 4.72.
      {6 | 8, 36, 38, 62, 64, 30, 32, 44, 46},
  };
  for (const auto& c : cases) {
    TWmfBuilder w(0, 0, 100, 100, 96);
    w.Raw(0x02FB, FontParams(-20, "DejaVu Sans")).Select(0);
    w.Record(0x0102, {1});        // SetBkMode(TRANSPARENT)
    w.Record(0x012E, {c.align});  // SetTextAlign
    w.Raw(0x0521, TextOutParams("HH", 50, 50));
    const TCoverage cov = Render(*DecodeWmf(w.Bytes()));
    const TRect b = cov.Bounds();
    SCOPED_TRACE("alignment " + std::to_string(c.align));
    EXPECT_GT(cov.CoveredCount(), 40);
    EXPECT_GE(b.Left, c.min_left); EXPECT_LE(b.Left, c.max_left);
    EXPECT_GE(b.Right, c.min_right); EXPECT_LE(b.Right, c.max_right);
    EXPECT_GE(b.Top, c.min_top); EXPECT_LE(b.Top, c.max_top);
    EXPECT_GE(b.Bottom, c.min_bottom); EXPECT_LE(b.Bottom, c.max_bottom);
    EXPECT_EQ(cov.At(b.Left + 1, (b.Top + b.Bottom) / 2), clBlack32);  // the first stem of "H"
  }
}

TEST(Wmf, RecordsTooShortForTheirFieldsChangeNothing) {
  TWmfBuilder w(0, 0, 100, 100, 96);
  w.Record(0x02FC, {2, int(kBlueRef & 0xFFFF), int(kBlueRef >> 16), 4}).Select(0);  // HS_CROSS, slot 0
  w.Pen(5, 0, 0).Select(1);                                                        // no pen, slot 1
  w.Record(0x0201, {0x00FF});      // SetBkColor without its high word: the background stays white
  w.Record(0x02FA, {}).Select(2);  // CreatePenIndirect without fields: slot 2 holds no pen
  w.Rectangle(0, 0, 16, 16);
  const TCoverage c = Render(*DecodeWmf(w.Bytes()));
  EXPECT_EQ(c.CoveredCount(), 16 * 16);
  EXPECT_EQ(c.At(0, 0), clWhite32);  // a gap, not a pen's outline
  EXPECT_EQ(c.At(3, 3), clWhite32);
  EXPECT_EQ(c.At(7, 3), kBlue);
}

TEST(Wmf, HostileRecordsAreSkipped) {
  auto w = BlueNoPenWmf();
  w.Record(0x0324, {1000, 0, 0, 10, 10});  // a polygon claiming 1000 points
  w.Record(0x012D, {999});                 // selecting an object that does not exist
  w.Record(0x0127, {-50});                 // restoring a state never saved
  w.Record(0x020C, {0, 0});                // a zero window extent
  std::vector<std::uint8_t> huge = Dib24(1, {0});
  huge[4] = huge[5] = huge[6] = 0x7F;      // 2 billion pixels wide, no bits for them
  w.Raw(0x0F43, StretchDibParams(0x00CC0020, 1, 1, 0, 0, 100, 100, huge));
  w.Record(0x0626, {15, 0});               // an escape
  w.Rectangle(10, 20, 30, 40);
  EXPECT_EQ(ExpectCovers(Render(*DecodeWmf(w.Bytes())), {{10, 20, 30, 40}}, kBlue), "");
}

// ------------------------------------------------------------------------------------------------
// EMF

// 100 x 100 pixels: a reference device of one pixel per millimetre, a frame of 100 mm.
TEmfBuilder BlueNoPenEmf() {
  TEmfBuilder e({0, 0, 10000, 10000}, 100, 100, 100, 100);
  e.SolidBrush(1, kBlueRef).Select(1).NullPen();
  return e;
}

TEST(Emf, RejectsWhatIsNotAnEnhancedMetafile) {
  const auto good = BlueNoPenEmf().Rectangle(10, 20, 30, 40).Bytes();
  auto patch = [&](std::size_t offset, std::uint32_t value) {
    auto b = good;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"bad signature", patch(40, 0x464D4521)},
      {"not a header record", patch(0, 2)},
      {"header size below 88", patch(4, 80)},
      {"stated size beyond the file", patch(48, static_cast<std::uint32_t>(good.size() + 4))},
      {"record size not a multiple of 4", patch(92, 22)},
      {"record past the end", patch(92, 4000)},
      {"record smaller than its header", patch(92, 4)},
      {"no reference device", patch(72, 0)},
      {"no millimetres", patch(84, 0)},
      {"empty frame", patch(32, 0)},
      {"more than 2^28 pixels", TEmfBuilder({0, 0, 2000000000, 2000000000}, 100, 100, 1, 1).Bytes()},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 60)},
      {"a WMF", BlueNoPenWmf().Bytes()},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { DecodeEmf(c.bytes); }), "Metafile is not valid") << c.name;
}

TEST(Emf, SizeIsTheFrameAtTheReferenceDevicesResolution) {
  const struct {
    int frame_w, frame_h, device_cx, device_cy, mm_cx, mm_cy, width, height;
  } cases[] = {
      {10000, 5000, 100, 100, 100, 100, 100, 50},
      {2540, 2540, 1920, 1080, 508, 286, 96, 96},  // an inch on a 96 dpi screen
      {4939, 3616, 187, 137, 49, 36, 188, 138},    // as LibreOffice writes it
      {10, 10, 100, 100, 100, 100, 0, 0},          // a tenth of a pixel
  };
  for (const auto& c : cases) {
    const auto g = DecodeEmf(TEmfBuilder({0, 0, c.frame_w, c.frame_h}, c.device_cx, c.device_cy, c.mm_cx, c.mm_cy).Bytes());
    EXPECT_EQ(g->Class(), TGraphicClass::Metafile);
    EXPECT_EQ(g->Width(), c.width) << c.frame_w;
    EXPECT_EQ(g->Height(), c.height) << c.frame_h;
  }
}

std::vector<std::uint8_t> Floats(std::initializer_list<float> values, std::initializer_list<std::uint32_t> tail = {}) {
  std::vector<std::uint8_t> p;
  for (float f : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(p, bits);
  }
  for (std::uint32_t v : tail) PutU32(p, v);
  return p;
}

TEST(Emf, MappingModesAndWorldTransformPlaceTheSameRectangle) {
  const struct {
    const char* name;
    std::function<void(TEmfBuilder&)> draw;
  } cases[] = {
      {"device units", [](TEmfBuilder& e) { e.Rectangle(10, 20, 30, 40); }},
      {"anisotropic", [](TEmfBuilder& e) {
         e.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {100, 100}).Rectangle(100, 200, 300, 400);
       }},
      {"isotropic keeps the smaller scale", [](TEmfBuilder& e) {
         e.Record(17, {7}).Record(9, {1000, 500}).Record(11, {100, 100}).Rectangle(100, 200, 300, 400);
       }},
      {"0.1 mm with y up", [](TEmfBuilder& e) { e.Record(17, {2}).Rectangle(100, -200, 300, -400); }},
      {"window origin", [](TEmfBuilder& e) { e.Record(10, {-10, -20}).Rectangle(0, 0, 20, 20); }},
      {"world scale", [](TEmfBuilder& e) { e.Raw(35, Floats({2, 0, 0, 2, 0, 0})).Rectangle(5, 10, 15, 20); }},
      {"world transform multiplied", [](TEmfBuilder& e) {
         e.Raw(35, Floats({2, 0, 0, 2, 0, 0})).Raw(36, Floats({1, 0, 0, 1, 5, 10}, {2})).Rectangle(0, 0, 10, 10);
       }},
      {"restored after save", [](TEmfBuilder& e) {
         e.Record(33, {}).Raw(35, Floats({3, 0, 0, 3, 0, 0})).Record(34, {-1}).Rectangle(10, 20, 30, 40);
       }},
  };
  for (const auto& c : cases) {
    TEmfBuilder e = BlueNoPenEmf();
    c.draw(e);
    EXPECT_EQ(ExpectCovers(Render(*DecodeEmf(e.Bytes())), {{10, 20, 30, 40}}, kBlue), "") << c.name;
  }
}

TEST(Emf, ClockwiseArcDirectionTakesTheOtherSide) {
  auto e = BlueNoPenEmf();
  e.Record(57, {2});  // AD_CLOCKWISE
  e.Record(47, {0, 0, 100, 100, 100, 50, 50, 0});  // Pie from (100, 50) to (50, 0)
  const TCoverage c = Render(*DecodeEmf(e.Bytes()));
  EXPECT_FALSE(c.Covered(75, 25));
  EXPECT_TRUE(c.Covered(25, 25));
  EXPECT_TRUE(c.Covered(25, 75));
  EXPECT_TRUE(c.Covered(75, 75));
}

TEST(Emf, PathsFillAndClip) {
  auto e = BlueNoPenEmf();
  e.Record(59, {}).Record(27, {10, 20}).Record(54, {30, 20}).Record(54, {30, 40}).Record(54, {10, 40});
  e.Record(61, {}).Record(60, {}).Record(62, {0, 0, 0, 0});  // CloseFigure, EndPath, FillPath
  EXPECT_EQ(ExpectCovers(Render(*DecodeEmf(e.Bytes())), {{10, 20, 30, 40}}, kBlue), "");

  auto clip = BlueNoPenEmf();
  clip.Record(59, {}).Rectangle(0, 0, 50, 50).Record(60, {}).Record(67, {5});  // SelectClipPath(RGN_COPY)
  clip.Rectangle(40, 40, 60, 60);
  EXPECT_EQ(ExpectCovers(Render(*DecodeEmf(clip.Bytes())), {{40, 40, 50, 50}}, kBlue), "");
}

TEST(Emf, BezierOutlineIsStrokedWithThePen) {
  TEmfBuilder e({0, 0, 10000, 10000}, 100, 100, 100, 100);
  e.Record(38, {1, 0, 3, 0, kBlueRef}).Select(1);  // CreatePen(PS_SOLID, 3 units)
  e.Record(2, {0, 0, 0, 0, 4, 10, 50, 40, 10, 60, 90, 90, 50});  // PolyBezier
  const TCoverage c = Render(*DecodeEmf(e.Bytes()));
  EXPECT_GT(c.CoveredCount(), 150);
  const TRect b = c.Bounds();
  EXPECT_LE(b.Left, 10);
  EXPECT_GE(b.Right, 90);
  // The S-curve turns at y 38.5 and 61.5, well inside its control points at 10 and 90.
  EXPECT_GE(b.Top, 35);
  EXPECT_LE(b.Top, 39);
  EXPECT_GE(b.Bottom, 61);
  EXPECT_LE(b.Bottom, 65);
  EXPECT_EQ(c.At(50, 50), kBlue);
}

TEST(Emf, StretchDiBitsCountsItsSourceFromTheBottomRow) {
  // EMR_STRETCHDIBITS of the bottom row of a 2 x 2 bitmap onto 40 x 20 pixels.
  const auto dib = Dib24(2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00});
  std::vector<std::uint8_t> p;
  for (int i = 0; i < 4; ++i) PutU32(p, 0);  // bounds
  for (int v : {10, 10, 0, 0, 2, 1}) PutU32(p, static_cast<std::uint32_t>(v));  // dest x y, src x y w h
  const std::uint32_t off_bmi = 8 + 72, cb_bmi = 40, off_bits = off_bmi + cb_bmi;
  for (std::uint32_t v : {off_bmi, cb_bmi, off_bits, static_cast<std::uint32_t>(dib.size() - 40), 0u, 0x00CC0020u, 40u, 20u})
    PutU32(p, v);
  p.insert(p.end(), dib.begin(), dib.end());
  auto e = BlueNoPenEmf();
  e.Raw(81, p);
  const TCoverage c = Render(*DecodeEmf(e.Bytes()));
  EXPECT_EQ(c.Bounds(), (TRect{10, 10, 50, 30}));
  EXPECT_EQ(c.At(10, 10), 0xFF0000FF);
  EXPECT_EQ(c.At(49, 29), 0xFFFFFF00);
}

TEST(Emf, ExtTextOutWDrawsTheCharactersAtTheirAdvances) {
  auto e = BlueNoPenEmf();
  std::vector<std::uint8_t> font;
  PutU32(font, 2);
  for (int v : {-20, 0, 0, 0, 400}) PutU32(font, static_cast<std::uint32_t>(v));
  for (int i = 0; i < 8; ++i) font.push_back(0);
  for (char ch : std::string("DejaVu Sans")) PutU16(font, static_cast<std::uint8_t>(ch));
  font.resize(4 + 92, 0);
  e.Raw(82, font).Select(2).Record(18, {1}).Record(22, {24});  // transparent, TA_BASELINE
  // "II" with the second character 40 units after the first.
  std::vector<std::uint8_t> t;
  for (int i = 0; i < 4; ++i) PutU32(t, 0);
  PutU32(t, 1);
  t.resize(t.size() + 8, 0);  // scales
  const std::uint32_t off_string = 8 + 16 + 12 + 40, off_dx = off_string + 4;
  for (std::uint32_t v : {10u, 60u, 2u, off_string, 0u, 0u, 0u, 0u, 0u, off_dx}) PutU32(t, v);
  PutU16(t, 'I');
  PutU16(t, 'I');
  PutU32(t, 40);
  PutU32(t, 40);
  e.Raw(84, t);
  const TCoverage c = Render(*DecodeEmf(e.Bytes()));
  const TRect b = c.Bounds();
  EXPECT_GE(b.Left, 10);
  EXPECT_LE(b.Left, 14);
  EXPECT_GE(b.Right, 51);  // the second "I" starts 40 pixels on
  EXPECT_LE(b.Right, 56);
  EXPECT_LE(b.Bottom, 61);
  EXPECT_GE(b.Top, 40);
  EXPECT_FALSE(c.Covered(30, 52));  // nothing between the two characters
}

// ------------------------------------------------------------------------------------------------
// Files made by LibreOffice Draw (see metafile/README.md)

TEST(Metafile, LibreOfficeDrawingsShowTheirShapesAndColours) {
  const struct {
    const char* file;
    int width, height;
    std::vector<std::pair<TPoint, TColor32>> colours;  // picture pixels and their colour; 0: uncovered
    TPoint text_from, text_to;                          // a box in which text must be drawn
    TColor32 text_colour;
  } cases[] = {
      {"shapes.wmf", 187, 137, {{{47, 33}, 0xFF3060C0}, {{140, 37}, 0xFFE0A020}, {{56, 112}, 0xFF20A040}, {{182, 4}, 0}, {{3, 20}, clBlack32}, {{1, 20}, 0}},
       {100, 58}, {145, 72}, 0xFF202080},
      {"shapes.emf", 188, 138, {{{47, 33}, 0xFF3060C0}, {{140, 37}, 0xFFE0A020}, {{56, 112}, 0xFF20A040}, {{182, 4}, 0}, {{3, 20}, clBlack32}, {{1, 20}, 0}},
       {100, 58}, {145, 72}, 0xFF202080},
      {"mixed.wmf", 224, 164, {{{121, 9}, 0xFFFF0000}, {{163, 42}, 0xFF0000FF}, {{163, 9}, 0xFF00C000}, {{117, 33}, 0xFFFFFF00}, {{230 * 224 / 240, 5}, 0}},
       {60, 150}, {165, 164}, 0xFFA00000},
      {"mixed.emf", 225, 165, {{{121, 9}, 0xFFFF0000}, {{163, 42}, 0xFF0000FF}, {{163, 9}, 0xFF00C000}, {{117, 33}, 0xFFFFFF00}, {{230 * 224 / 240, 5}, 0}},
       {60, 150}, {165, 165}, 0xFFA00000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = ReadFixture(c.file);
    ASSERT_FALSE(bytes.empty());
    const auto g = std::string(c.file).ends_with(".wmf") ? DecodeWmf(bytes) : DecodeEmf(bytes);
    EXPECT_EQ(g->Width(), c.width);
    EXPECT_EQ(g->Height(), c.height);
    const TCoverage cov = Render(*g);
    for (const auto& [p, colour] : c.colours) {
      if (colour == 0) EXPECT_FALSE(cov.Covered(p.X, p.Y)) << p.X << ", " << p.Y;
      else EXPECT_EQ(cov.At(p.X, p.Y), colour) << p.X << ", " << p.Y;
    }
    int text_pixels = 0;
    for (int y = c.text_from.Y; y < c.text_to.Y; ++y)
      for (int x = c.text_from.X; x < c.text_to.X; ++x) text_pixels += cov.Covered(x, y) && cov.At(x, y) == c.text_colour;
    EXPECT_GT(text_pixels, 40);
  }
}

TEST(Metafile, OfficeDrawingKeepsHatchGapsOpenAndDrawsItsArrow) {
  for (const char* file : {"office.wmf", "office.emf"}) {
    SCOPED_TRACE(file);
    const auto bytes = ReadFixture(file);
    ASSERT_FALSE(bytes.empty());
    const auto g = std::string(file).ends_with(".wmf") ? DecodeWmf(bytes) : DecodeEmf(bytes);
    ASSERT_EQ(g->Width(), 454);
    ASSERT_EQ(g->Height(), 302);
    const TCoverage c = Render(*g);
    // The cross-hatched rectangle (0.5 cm to 4.5 cm by 0.5 cm to 3.5 cm): navy lines, open gaps.
    int lines = 0, gaps = 0;
    for (int y = 25; y < 125; ++y)
      for (int x = 25; x < 165; ++x) {
        if (!c.Covered(x, y)) ++gaps;
        else if (c.At(x, y) == 0xFF000080) ++lines;
      }
    EXPECT_GT(lines, 1500);
    EXPECT_GT(gaps, 7000);
    EXPECT_EQ(lines + gaps, 100 * 140);
    // The dashed line ends in a filled arrow head.
    for (int x = 320; x < 339; ++x) EXPECT_EQ(c.At(x, 170), 0xFF006000) << x;
    EXPECT_FALSE(c.Covered(341, 170));
    // Both lines of text.
    int black = 0, red = 0;
    for (int y = 195; y < 270; ++y)
      for (int x = 19; x < 220; ++x) {
        black += c.Covered(x, y) && c.At(x, y) == clBlack32;
        red += c.Covered(x, y) && c.At(x, y) == 0xFF800000;
      }
    EXPECT_GT(black, 400);
    EXPECT_GT(red, 200);
  }
}

TEST(Metafile, EightBitTextFollowsTheFontsCodePage) {
  // Byte 0x80 is the euro sign in Windows-1252 (ANSI_CHARSET) and the letter Ђ in Windows-1251
  // (RUSSIAN_CHARSET); each must look exactly like the EMF's UTF-16 character.
  auto wmf_text = [](int charset) {
    TWmfBuilder w(0, 0, 100, 100, 96);
    auto font = FontParams(-40, "DejaVu Sans");
    font[13] = static_cast<std::uint8_t>(charset);
    w.Raw(0x02FB, font).Select(0).Record(0x0102, {1});
    std::vector<std::uint8_t> t;
    PutU16(t, 1);
    t.push_back(0x80);
    t.push_back(0);
    PutU16(t, 20);
    PutU16(t, 20);
    w.Raw(0x0521, t);
    return Render(*DecodeWmf(w.Bytes()));
  };
  auto emf_text = [](char16_t ch) {
    auto e = TEmfBuilder({0, 0, 10000, 10000}, 100, 100, 100, 100);
    std::vector<std::uint8_t> font;
    PutU32(font, 1);
    for (int v : {-40, 0, 0, 0, 400}) PutU32(font, static_cast<std::uint32_t>(v));
    for (int i = 0; i < 8; ++i) font.push_back(0);
    for (char c : std::string("DejaVu Sans")) PutU16(font, static_cast<std::uint8_t>(c));
    font.resize(4 + 92, 0);
    e.Raw(82, font).Select(1).Record(18, {1});
    std::vector<std::uint8_t> t;
    for (int i = 0; i < 4; ++i) PutU32(t, 0);
    PutU32(t, 1);
    t.resize(t.size() + 8, 0);
    const std::uint32_t off_string = 8 + 16 + 12 + 40;
    for (std::uint32_t v : {20u, 20u, 1u, off_string, 0u, 0u, 0u, 0u, 0u, 0u}) PutU32(t, v);
    PutU16(t, ch);
    e.Raw(84, t);
    return Render(*DecodeEmf(e.Bytes()));
  };
  std::vector<std::vector<TColor32>> renderings;
  for (const auto& [charset, ch] : {std::pair{0, u'\u20AC'}, {204, u'\u0402'}}) {
    const TCoverage wmf = wmf_text(charset), emf = emf_text(ch);
    EXPECT_GT(wmf.CoveredCount(), 100) << charset;
    EXPECT_EQ(wmf.on_white, emf.on_white) << charset;
    renderings.push_back(wmf.on_white);
  }
  EXPECT_NE(renderings[0], renderings[1]) << "the same byte in two code pages";
}

// A character of two bytes (Shift-JIS) or two UTF-16 units (a surrogate pair) advances by the sum
// of its units' advances.
TEST(Metafile, CharacterAdvancesAddUpTheUnitsOfEachCharacter) {
  const std::vector<double> unit_advances{10, 6, 7, 12};
  const std::vector<double> want{10, 13, 12};
  std::vector<std::size_t> first;
  const std::uint8_t shift_jis[] = {'A', 0x82, 0xA0, 'B'};  // "A", hiragana a, "B"
  EXPECT_EQ(DecodeCharSetText(shift_jis, 128, first), U"A\u3042B");
  EXPECT_EQ(CharacterAdvances(unit_advances, first), want);
  const std::uint8_t utf16[] = {'A', 0, 0x3D, 0xD8, 0x00, 0xDE, 'B', 0};  // "A", U+1F600, "B"
  EXPECT_EQ(DecodeUtf16Text(utf16, first), U"A\U0001F600B");
  EXPECT_EQ(CharacterAdvances(unit_advances, first), want);
  EXPECT_TRUE(CharacterAdvances({}, first).empty());  // no advances: the font's own
}

TEST(Metafile, GradientOfTheDrawingRunsFromOrangeToBlue) {
  for (const char* file : {"mixed.wmf", "mixed.emf"}) {
    const auto bytes = ReadFixture(file);
    ASSERT_FALSE(bytes.empty()) << file;
    const auto g = std::string(file).ends_with(".wmf") ? DecodeWmf(bytes) : DecodeEmf(bytes);
    const TCoverage cov = Render(*g);
    const TColor32 left = cov.At(7, 23), right = cov.At(92, 23);
    EXPECT_GT(RedOf(left), 200u) << file;
    EXPECT_LT(BlueOf(left), 80u) << file;
    EXPECT_GT(BlueOf(right), 200u) << file;
    EXPECT_LT(RedOf(right), 60u) << file;
  }
}

TEST(Metafile, EveryTruncationDecodesOrFailsCleanly) {
  const std::vector<std::uint8_t> files[] = {
      BlueNoPenWmf().Rectangle(10, 20, 30, 40).Bytes(),
      BlueNoPenEmf().Rectangle(10, 20, 30, 40).Bytes(),
  };
  for (int kind = 0; kind < 2; ++kind) {
    for (std::size_t n = 0; n <= files[kind].size(); ++n) {
      const std::vector<std::uint8_t> part(files[kind].begin(), files[kind].begin() + n);
      const std::string error = ErrorOf([&] {
        const auto g = kind == 0 ? DecodeWmf(part) : DecodeEmf(part);
        Render(*g, 20, 20, {0, 0, 20, 20});
      });
      if (n == files[kind].size()) {
        EXPECT_EQ(error, "no error") << "the whole file";
      }
      EXPECT_TRUE(error == "no error" || error == "Metafile is not valid") << n << ": " << error;
    }
  }
}

}  // namespace
}  // namespace plv
