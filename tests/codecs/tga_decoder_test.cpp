#include <gtest/gtest.h>

#include "codecs/bitmap.h"
#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

// An 18-byte header followed by the given bytes.
std::vector<std::uint8_t> Tga(int image_type, int width, int height, int depth, int descriptor,
                              std::vector<std::uint8_t> body, int color_map_type = 0, int id_length = 0) {
  std::vector<std::uint8_t> d = {static_cast<std::uint8_t>(id_length), static_cast<std::uint8_t>(color_map_type),
                                 static_cast<std::uint8_t>(image_type), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                                 static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8),
                                 static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(descriptor)};
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

// Fixtures by netpbm's pamtotga, which writes rows bottom-up as the format defines. (ImageMagick
// 6.9's TGA writer stores the top row first without marking it, and its reader agrees with it.)
TEST(TgaDecoder, DecodesWhatNetpbmWrites) {
  if (!HaveProgram("pamtotga")) GTEST_SKIP() << "netpbm is missing (scripts/deps.sh test)";
  TTempDir dir;
  WritePpm(dir.Path("opaque.ppm"), Pattern(29, 13));
  WritePam(dir.Path("alpha.pam"), Pattern(29, 13, true));
  struct Case {
    const char* name;
    const char* source;
    const char* options;
    bool alpha;
  } cases[] = {
      {"24 bits", "opaque.ppm", "-rgb -norle", false},
      {"24 bits, run-length", "opaque.ppm", "-rgb", false},
      {"32 bits", "alpha.pam", "-rgb -norle", true},
      {"32 bits, run-length", "alpha.pam", "-rgb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Path("picture.tga");
    ASSERT_TRUE(RunCommand(std::string("pamtotga ") + c.options + " " + Quote(dir.Path(c.source)) + " > " + Quote(file)));
    // 32-bit pictures keep their alpha: the platform-bitmap rule.
    EXPECT_EQ(Difference(LoadPicture(file), Pattern(29, 13, c.alpha)), "");
  }
  TPixels grey = Pattern(8, 8);
  for (TColor32& c : grey.Pixels) c = 0xFF000000u | ((c & 0xC0) * 0x010101u);  // 4 grey levels
  WritePpm(dir.Path("grey.ppm"), grey);
  for (auto [options, message] : {std::pair{"-cmap", "ColorMapped TGA unsupported"},
                                  std::pair{"-mono", "Unsupported TGA ImageType"}}) {
    ASSERT_TRUE(RunCommand(std::string("pamtotga ") + options + " " + Quote(dir.Path("grey.ppm")) + " > " +
                           Quote(dir.Path("other.tga"))));
    EXPECT_EQ(ErrorOf([&] { LoadPicture(dir.Path("other.tga")); }), message) << options;
  }
}

TEST(TgaDecoder, TheSubsetAndItsMessages) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string message;
  } cases[] = {
      {"colour map", Tga(1, 1, 1, 24, 0, {0, 0, 0}, 1), "ColorMapped TGA unsupported"},
      {"8-bit grey", Tga(3, 1, 1, 8, 0, {0}), "Unsupported TGA ImageType"},
      {"16 bits", Tga(2, 1, 1, 16, 0, {0, 0}), "Unsupported TGA ImageType"},
      {"run-length colour map", Tga(9, 1, 1, 24, 0, {0, 0, 0}), "Unsupported TGA ImageType 9"},
      {"grey run-length", Tga(11, 1, 1, 32, 0, {0, 0, 0, 0}), "Unsupported TGA ImageType 11"},
      {"short header", {0, 0, 2, 0, 0}, "Read beyond end of file"},
      {"rows missing", Tga(2, 4, 4, 24, 0, std::vector<std::uint8_t>(40)), "Read beyond end of file"},
      {"runs missing", Tga(10, 200, 200, 24, 0, {0xFF, 1, 2, 3}), "Read beyond end of file"},
      {"65535 x 65535, tiny", Tga(10, 65535, 65535, 24, 0, {0xFF, 1, 2, 3}), "Read beyond end of file"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { DecodeTga(c.data); }), c.message) << c.name;
}

TEST(TgaDecoder, TypeZeroIsAnEmptyPicture) {
  TTempDir dir;
  WriteFile(dir.Path("empty.tga"), Tga(0, 10, 10, 24, 0, {}));
  EXPECT_EQ(LoadPicture(dir.Path("empty.tga")).Width, 0);
}

TEST(TgaDecoder, RowOrderRunsAcrossRowsAndTheCutAtTheEnd) {
  // 2 x 2, top-down (descriptor bit 5), an identification field of 3 bytes; one run of 3 blue
  // pixels crossing into the second row, then a run of 5 red pixels of which only 1 fits.
  const auto data = Tga(10, 2, 2, 24, 0x20, {'a', 'b', 'c', 0x82, 0xFF, 0, 0, 0x84, 0, 0, 0xFF}, 0, 3);
  const auto picture = DecodeTga(data);
  const auto& bitmap = dynamic_cast<const TBitmap&>(*picture);
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0x000000FFu);
  EXPECT_EQ(bitmap.ScanLine(0)[1], 0x000000FFu);
  EXPECT_EQ(bitmap.ScanLine(1)[0], 0x000000FFu);
  EXPECT_EQ(bitmap.ScanLine(1)[1], 0x00FF0000u);
  // A literal packet that passes the end may stop where the picture does.
  EXPECT_EQ(ErrorOf([] { DecodeTga(Tga(10, 1, 1, 24, 0, {0x05, 1, 2, 3})); }), "no error");
  // The same rows bottom-up: the first stored row is the lowest.
  const auto flipped = DecodeTga(Tga(2, 1, 2, 32, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
  const auto& b = dynamic_cast<const TBitmap&>(*flipped);
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(b.ScanLine(0)[0], 0x08070605u);
  EXPECT_EQ(b.ScanLine(1)[0], 0x04030201u);
}

}  // namespace
}  // namespace plv
