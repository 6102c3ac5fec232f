#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

TEST(TiffDecoder, DecodesWhatImageMagickWrites) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  const TPixels source = Pattern(33, 21);
  WritePam(dir.Path("source.pam"), source);
  for (const char* compression : {"None", "LZW", "Zip", "RLE"}) {
    SCOPED_TRACE(compression);
    const std::string file = dir.Path(std::string("picture-") + compression + ".tif");
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("source.pam")) + " -compress " + compression +
                    " " + Quote(file)));
    EXPECT_EQ(Difference(LoadPicture(file), source), "");
  }
  // Both extensions, any case.
  ASSERT_TRUE(RunCommand(std::string("cp ") + Quote(dir.Path("picture-LZW.tif")) + " " + Quote(dir.Path("copy.TIFF"))));
  EXPECT_EQ(Difference(LoadPicture(dir.Path("copy.TIFF")), source), "");
}

// Tiled files as libtiff's own tiffcp writes them. 37 x 29 pixels in 16 x 16 tiles: the right and
// bottom tiles are partial. 16-bit samples are v * 257 of the 8-bit source and read back as v.
TEST(TiffDecoder, TiledFilesDecodeLikeStrips) {
  if (!HaveProgram(kImageMagick) || !HaveProgram("tiffcp")) GTEST_SKIP() << "ImageMagick or tiffcp is missing (scripts/deps.sh test)";
  TTempDir dir;
  const TPixels source = Pattern(37, 29);
  WritePam(dir.Path("source.pam"), source);
  for (const char* depth : {"8", "16"}) {
    const std::string strips = dir.Path(std::string("strips-") + depth + ".tif");
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("source.pam")) + " -alpha off -depth " + depth +
                    " -compress None " + Quote(strips)));
    for (const char* compression : {"none", "lzw", "zip"}) {
      SCOPED_TRACE(std::string(compression) + ", " + depth + " bits");
      const std::string tiled = dir.Path(std::string("tiled-") + compression + "-" + depth + ".tif");
      ASSERT_TRUE(RunCommand(std::string("tiffcp -c ") + compression + " -t -w 16 -l 16 " + Quote(strips) + " " + Quote(tiled)));
      EXPECT_EQ(Difference(LoadPicture(tiled), source), "");
    }
  }
}

// Transparency is flattened against black, the colour a drawn picture leaves in a new bitmap.
TEST(TiffDecoder, AlphaIsFlattenedAgainstBlack) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  const TPixels source = Pattern(16, 8, true);
  WritePam(dir.Path("source.pam"), source);
  ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("source.pam")) + " " + Quote(dir.Path("a.tif"))));
  const TPixels have = LoadPicture(dir.Path("a.tif"));
  ASSERT_EQ(have.Pixels.size(), source.Pixels.size());
  for (std::size_t i = 0; i < have.Pixels.size(); ++i) {
    const TColor32 s = source.Pixels[i];
    EXPECT_EQ(AlphaOf(have.Pixels[i]), 255u);
    for (int shift : {16, 8, 0}) {
      const int want = static_cast<int>(((s >> shift) & 0xFF) * AlphaOf(s) / 255);
      EXPECT_NEAR(static_cast<int>((have.Pixels[i] >> shift) & 0xFF), want, 1) << "pixel " << i;
    }
  }
}

// Errors carry libtiff's own text, and nothing is printed.
TEST(TiffDecoder, FailuresCarryTheLibrarysText) {
  const std::string error = ErrorOf([] { DecodeTiff(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'}); });
  EXPECT_NE(error.find("Not a TIFF"), std::string::npos) << error;
  const std::vector<std::uint8_t> header_only = {'I', 'I', 42, 0, 8, 0, 0, 0};
  EXPECT_NE(ErrorOf([&] { DecodeTiff(header_only); }), "no error");
  EXPECT_NE(ErrorOf([] { DecodeTiff({}); }), "no error");
}

}  // namespace
}  // namespace plv
