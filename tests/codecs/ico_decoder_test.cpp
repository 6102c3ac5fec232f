#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

std::uint32_t Blend(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  const std::uint32_t v = s * a + d * (255 - a) + 128;
  return (v + (v >> 8)) >> 8;
}

// What an icon with straight alpha becomes in a bitmap: drawn on white and on red, opaque where
// the two agree, else the white drawing with alpha 0.
TPixels AsLoaded(const TPixels& icon) {
  TPixels p = icon;
  for (TColor32& c : p.Pixels) {
    const std::uint32_t a = AlphaOf(c);
    const TColor32 on_white = (Blend(RedOf(c), 255, a) << 16) | (Blend(GreenOf(c), 255, a) << 8) | Blend(BlueOf(c), 255, a);
    const TColor32 on_red = (Blend(RedOf(c), 255, a) << 16) | (Blend(GreenOf(c), 0, a) << 8) | Blend(BlueOf(c), 0, a);
    c = on_white == on_red ? on_white | 0xFF000000u : on_white;
  }
  return p;
}

class IcoDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  }
  TTempDir dir;
};

// Small sizes are stored as 32-bit bitmaps with alpha, 256 x 256 as PNG.
TEST_F(IcoDecoder, TransparentPartsArriveWhiteWithAlphaZero) {
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const TPixels source = Pattern(size, size, true);
    WritePam(dir.Path("source.pam"), source);
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("source.pam")) + " " + Quote(dir.Path("i.ico"))));
    const TPixels have = LoadPicture(dir.Path("i.ico"));
    EXPECT_EQ(Difference(have, AsLoaded(source)), "");
    EXPECT_EQ(have.At(0, 0), 0x00FFFFFFu);  // fully transparent
  }
}

// Of several images the largest is shown.
TEST_F(IcoDecoder, MultiImageIconShowsTheLargest) {
  WritePam(dir.Path("small.pam"), Pattern(16, 16, true));
  WritePam(dir.Path("large.pam"), Pattern(32, 32, true));
  ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("small.pam")) + " " + Quote(dir.Path("large.pam")) +
                  " " + Quote(dir.Path("small.pam")) + " " + Quote(dir.Path("i.ico"))));
  EXPECT_EQ(Difference(LoadPicture(dir.Path("i.ico")), AsLoaded(Pattern(32, 32, true))), "");
}

// netpbm writes a picture whose alpha is only 0 or 255 as a 32-bit image with alpha 0 everywhere
// and the transparency in the AND mask; its own colours stay under the set mask bits. The mask
// decides: covered pixels are the picture's, the rest white with alpha 0.
TEST_F(IcoDecoder, ThirtyTwoBitImageWithoutAlphaIsDrawnThroughItsMask) {
  if (!HaveProgram("pamtowinicon")) GTEST_SKIP() << "netpbm is missing (scripts/deps.sh test)";
  TPixels source = Pattern(32, 32);
  TPixels want = source;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      source.Pixels[y * 32 + x] &= 0x00FFFFFFu;
      want.Pixels[y * 32 + x] = 0x00FFFFFFu;
    }
  WritePam(dir.Path("source.pam"), source);
  ASSERT_TRUE(RunCommand("pamtowinicon " + Quote(dir.Path("source.pam")) + " > " + Quote(dir.Path("i.ico"))));
  const auto file = ReadFile(dir.Path("i.ico"));
  ASSERT_EQ(file.at(6 + 16 + 14), 32) << "a 32-bit image";
  EXPECT_EQ(Difference(LoadPicture(dir.Path("i.ico")), want), "");
}

// A classic icon without alpha: a 24-bit colour image and a 1-bit AND mask. Masked pixels with
// black colour are transparent; masked pixels with another colour invert what is below, which
// differs on white and red, so they are not covered either.
TEST(IcoDecoderMasks, AndMaskAndColourImage) {
  std::vector<std::uint8_t> d = {0, 0, 1, 0, 1, 0,                          // directory: 1 icon
                                 2, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 22, 0, 0, 0};
  const std::vector<std::uint8_t> header = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                                            0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0,  0, 0, 0, 0, 0, 0, 0};
  d.insert(d.end(), header.begin(), header.end());
  // One row of 2 pixels (blue, green) plus 2 padding bytes; stored row = bottom row.
  d.insert(d.end(), {0xFF, 0, 0, 0, 0xFF, 0, 0, 0});
  // AND mask row: pixel 0 kept (1), pixel 1 drawn (0).
  d.insert(d.end(), {0x80, 0, 0, 0});
  d[14] = static_cast<std::uint8_t>(d.size() - 22);
  TTempDir dir;
  WriteFile(dir.Path("m.ico"), d);
  const TPixels have = LoadPicture(dir.Path("m.ico"));
  ASSERT_EQ(have.Width, 2);
  ASSERT_EQ(have.Height, 1);
  EXPECT_EQ(have.At(0, 0), 0x00FFFF00u);  // white XOR blue, not covered
  EXPECT_EQ(have.At(1, 0), 0xFF00FF00u);  // green, covered
  d[d.size() - 4] = 0xC0;                  // both masked; make pixel 1 black: transparent
  d[d.size() - 12 + 4] = 0;
  WriteFile(dir.Path("m.ico"), d);
  EXPECT_EQ(LoadPicture(dir.Path("m.ico")).At(1, 0), 0x00FFFFFFu);
}

TEST(IcoDecoderMasks, DamagedIconsFail) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      {0, 0, 2, 0, 1, 0},                                                        // cursor type
      {0, 0, 1, 0, 0, 0},                                                        // no images
      {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 4, 0, 0, 200, 0, 0, 0},  // offset past the end
      {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 4, 0, 0, 22, 0, 0, 0, 40, 0, 0, 0},  // cut header
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ErrorOf([&] { DecodeIco(cases[i]); }), "Icon image is not valid") << i;
  }
}

}  // namespace
}  // namespace plv
