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

// A one-strip 8-bit grey TIFF written field by field; the strip's byte count is what the header
// claims, data what the file holds.
std::vector<std::uint8_t> GreyTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                                   std::uint32_t claimed_bytes, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::pair<std::uint16_t, std::uint32_t> fields[] = {
      {256, width}, {257, height}, {258, 8},      {259, compression},   {262, 1},
      {273, 0},     {277, 1},      {278, height}, {279, claimed_bytes},
  };
  const std::uint32_t data_offset = 8 + 2 + 12 * std::size(fields) + 4;
  put(std::size(fields), 2);
  for (const auto& [tag, value] : fields) {
    put(tag, 2);
    put(4, 2);  // LONG
    put(1, 4);
    put(tag == 273 ? data_offset : value, 4);
  }
  put(0, 4);  // no further directory
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A header claiming more pixels than its strips can decode to is refused before the picture is
// allocated, with the size in the text; what the data can hold decodes.
TEST(TiffDecoder, SizeClaimsAreCheckedAgainstTheData) {
  const std::vector<std::uint8_t> bytes(28, 0x80);
  const auto file = GreyTiff(16384, 16384, 1, 16384u * 16384u, bytes);
  EXPECT_EQ(file.size(), 150u);
  EXPECT_EQ(ErrorOf([&] { DecodeTiff(file); }), "Picture of 16384 x 16384 pixels is larger than its data can hold");
  EXPECT_EQ(ErrorOf([&] { DecodeTiff(GreyTiff(4000, 4000, 5, 28, bytes)); }),  // LZW: at most 3641 bytes a byte
            "Picture of 4000 x 4000 pixels is larger than its data can hold");
  EXPECT_EQ(ErrorOf([&] { DecodeTiff(GreyTiff(7, 4, 1, 28, bytes)); }), "no error");

  // Flat pictures, the most compressible there are, still decode with every compression.
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  for (const char* compression : {"None", "LZW", "Zip", "RLE"}) {
    SCOPED_TRACE(compression);
    const std::string name = dir.Path(std::string("flat-") + compression + ".tif");
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " -size 1500x1000 xc:black -compress " + compression + " " + Quote(name)));
    const TPixels have = LoadPicture(name);
    ASSERT_EQ(have.Pixels.size(), 1500u * 1000u);
    EXPECT_EQ(have.At(1499, 999), clBlack32);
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
