#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/codec_test_support.h"
#include "codecs/png_decoder.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

// libpng's png_set_scale_16: a 16-bit sample to 8 bits, rounded.
std::uint8_t Scale16(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 32895) >> 16); }

// Every valid PngSuite file decodes (before flattening) to the samples ImageMagick reads, its
// 16-bit samples reduced as libpng reduces them.
TEST(PngDecoder, PngSuiteMatchesTheReferenceDecoder) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TestData("pngsuite"))) {
    const std::string name = entry.path().filename().string();
    if (name[0] == 'x') continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(entry.path().string()) + " -depth 16 " +
                    Quote(dir.Path("ref.pam"))));
    const TPixels want = ReadNetpbm(dir.Path("ref.pam"), Scale16);
    const TPngImage png = DecodePngImage(ReadFile(entry.path().string()));
    EXPECT_EQ(Difference(TPixels{png.width, png.height, png.pixels}, want), "");
    ++checked;
  }
  EXPECT_EQ(checked, 161);
}

TEST(PngDecoder, CorruptFilesFailWithTheirMessages) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"xc1n0g08.png", "Invalid color type for bit depth"},   // colour type 1
      {"xc9n2c08.png", "Invalid color type for bit depth"},   // colour type 9
      {"xd0n2c08.png", "Invalid bit depth"},                  // depth 0
      {"xd3n2c08.png", "Invalid bit depth"},                  // depth 3
      {"xd9n2c08.png", "Invalid bit depth"},                  // depth 99
      {"xcrn0g04.png", "PNG file is not valid or corrupted"},  // line ends converted
      {"xlfn0g04.png", "PNG file is not valid or corrupted"},
      {"xcsn0g01.png", "PNG file is not valid or corrupted"},  // bad checksum
      {"xdtn0g01.png", "PNG file is not valid or corrupted"},  // no image data
      {"xhdn0g08.png", "PNG file is not valid or corrupted"},  // bad header checksum
      {"xs1n0g01.png", "PNG file is not valid or corrupted"},  // bad signatures
      {"xs2n0g01.png", "PNG file is not valid or corrupted"},
      {"xs4n0g01.png", "PNG file is not valid or corrupted"},
      {"xs7n0g01.png", "PNG file is not valid or corrupted"},
  };
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(ErrorOf([&] { LoadPicture(TestData("pngsuite/" + name)); }), message) << name;
  }
  // The interlace method lives in the header chunk; PngSuite has no file for it.
  auto data = ReadFile(TestData("pngsuite/basn0g08.png"));
  data[8 + 8 + 12] = 2;
  EXPECT_EQ(ErrorOf([&] { DecodePngImage(data); }), "Interlace type not valid");
}

// Transparency is flattened while decoding: against the file's background colour when it has
// one, otherwise against black; the result is opaque. The background chunks as the files hold them.
TEST(PngDecoder, TransparencyIsFlattenedAgainstTheBackgroundOrBlack) {
  struct Case {
    const char* name;
    bool has_background;
    TColor32 background;
  } cases[] = {
      {"basn6a08.png", false, 0xFF000000},  // alpha channel, no background chunk: black
      {"tbbn3p08.png", true, 0xFF000000},   // transparency chunk, background palette entry 245: black
      {"tbyn3p08.png", true, 0xFFFFFF00},   // transparency chunk, palette entry 245: yellow
      {"bgwn6a08.png", true, 0xFFFFFFFF},   // white (255, 255, 255)
      {"bgyn6a16.png", true, 0xFFFFFF00},   // yellow, 16 bits (0xFFFF, 0xFFFF, 0)
      {"bggn4a16.png", true, 0xFFABABAB},   // grey, 16 bits: 0xAB84 / 257 rounds to 0xAB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = TestData(std::string("pngsuite/") + c.name);
    const TPngImage png = DecodePngImage(ReadFile(file));
    EXPECT_EQ(png.background.has_value(), c.has_background);
    if (png.background) {
      EXPECT_EQ(*png.background, c.background);
    }
    const TPixels have = LoadPicture(file);
    ASSERT_EQ(have.Pixels.size(), png.pixels.size());
    for (std::size_t i = 0; i < have.Pixels.size(); ++i) {
      const TColor32 s = png.pixels[i];
      const std::uint32_t a = AlphaOf(s);
      TColor32 want = 0xFF000000u;
      for (int shift : {16, 8, 0}) {
        want |= ((((s >> shift) & 0xFF) * a + ((c.background >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
      }
      ASSERT_EQ(have.Pixels[i], want) << "pixel " << i;
    }
  }
  // A fully transparent pixel without a background chunk is opaque black.
  const TPixels plain = LoadPicture(TestData("pngsuite/basn6a08.png"));
  const TPngImage source = DecodePngImage(ReadFile(TestData("pngsuite/basn6a08.png")));
  for (std::size_t i = 0; i < plain.Pixels.size(); ++i) {
    if (AlphaOf(source.pixels[i]) == 0) {
      ASSERT_EQ(plain.Pixels[i], 0xFF000000u);
    }
  }
}

TEST(PngDecoder, SizesBeyondTheLimitOrTheDataAreRefused) {
  auto data = ReadFile(TestData("pngsuite/basn0g08.png"));
  // 2^16 x 2^16 pixels: above 2^28, refused before libpng allocates anything.
  for (int i : {16, 20}) {
    data[i] = 0;
    data[i + 1] = 1;
    data[i + 2] = 0;
    data[i + 3] = 0;
  }
  EXPECT_EQ(ErrorOf([&] { DecodePngImage(data); }), "PNG file is not valid or corrupted");
  // 2^14 x 2^14: allowed in itself, but a file this small cannot inflate to it.
  data[17] = 0;
  data[18] = 0x40;
  data[21] = 0;
  data[22] = 0x40;
  EXPECT_EQ(ErrorOf([&] { DecodePngImage(data); }), "PNG file is not valid or corrupted");
}

}  // namespace
}  // namespace plv
