#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/bitmap.h"
#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

std::vector<std::string> SuiteFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TestData("bmpsuite/" + folder))) {
    if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every good file decodes to the colours ImageMagick reads; alpha is 255 except in 32-bit files,
// where it is the fourth byte (0 in the suite's plain 32-bit files).
TEST(BmpDecoder, GoodSuiteFilesMatchTheReferenceDecoder) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  const auto names = SuiteFiles("g");
  ASSERT_EQ(names.size(), 27u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string file = TestData("bmpsuite/g/" + name);
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(file) + " -depth 8 " + Quote(dir.Path("ref.pam"))));
    const TPixels want = ReadNetpbm(dir.Path("ref.pam"));
    const TPixels have = LoadPicture(file);
    EXPECT_EQ(Difference(have, want, 0x00FFFFFF), "");
    const std::uint32_t alpha = AlphaOf(have.Pixels.at(0));
    if (name == "rgb32.bmp" || name == "rgb32bfdef.bmp") {
      EXPECT_EQ(alpha, 0u);
    } else if (name != "rgb32bf.bmp") {
      for (TColor32 c : have.Pixels) ASSERT_EQ(AlphaOf(c), 255u);
    }
  }
}

// Questionable files either decode or fail with the reader's message; nothing else happens.
TEST(BmpDecoder, QuestionableSuiteFilesDecodeOrFailCleanly) {
  for (const std::string& name : SuiteFiles("q")) {
    SCOPED_TRACE(name);
    const std::string error = ErrorOf([&] { LoadPicture(TestData("bmpsuite/q/" + name)); });
    EXPECT_TRUE(error == "no error" || error == "Bitmap image is not valid") << error;
  }
}

// The OS/2 2.x files show the same picture as the plain 8-bit file.
TEST(BmpDecoder, Os2VersionTwoHeadersReadLikeInfoHeaders) {
  const TPixels want = LoadPicture(TestData("bmpsuite/g/pal8.bmp"));
  for (const char* name : {"pal8os2v2.bmp", "pal8os2v2-16.bmp"}) {
    EXPECT_EQ(Difference(LoadPicture(TestData(std::string("bmpsuite/q/") + name)), want), "") << name;
  }
}

// Bad files: the ones whose fault is in what the picture needs fail; faults in fields a reader
// does not need (file size, image size, resolution) and RLE runs past a row's end (cut there) or a
// palette index past the table (black) still decode.
TEST(BmpDecoder, BadSuiteFilesFailCleanly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"badbitcount.bmp", false}, {"badbitssize.bmp", true},  {"baddens1.bmp", true},
      {"baddens2.bmp", true},     {"badfilesize.bmp", true},  {"badheadersize.bmp", false},
      {"badpalettesize.bmp", false}, {"badplanes.bmp", false}, {"badrle.bmp", true},
      {"badrle4.bmp", true},      {"badrle4bis.bmp", true},   {"badrle4ter.bmp", true},
      {"badrlebis.bmp", true},    {"badrleter.bmp", true},    {"badwidth.bmp", false},
      {"pal8badindex.bmp", true}, {"reallybig.bmp", false},   {"rgb16-880.bmp", true},
      {"rletopdown.bmp", false},  {"shortfile.bmp", false},
  };
  ASSERT_EQ(cases.size(), SuiteFiles("b").size());
  for (const auto& [name, decodes] : cases) {
    const std::string error = ErrorOf([&] { LoadPicture(TestData("bmpsuite/b/" + name)); });
    EXPECT_EQ(error, decodes ? "no error" : "Bitmap image is not valid") << name;
  }
}

// A minimal 24-bit BMP: file header, info header, rows bottom-up.
std::vector<std::uint8_t> Bmp24(std::int32_t width, std::int32_t height, std::size_t pixel_bytes) {
  std::vector<std::uint8_t> d(54 + pixel_bytes, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  d[0] = 'B';
  d[1] = 'M';
  put32(2, static_cast<std::uint32_t>(d.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  d[26] = 1;
  d[28] = 24;
  return d;
}

TEST(BmpDecoder, HeadersThatClaimMoreThanTheDataHoldsAreRefused) {
  struct Case {
    const char* what;
    std::int32_t width, height;
    std::size_t bytes;
  } cases[] = {
      {"rows missing", 4, 4, 12 * 3 + 11},
      {"above 2^28 pixels", 20000, 20000, 64},
      {"negative width", -4, 4, 64},
      {"2^31 rows", 1, -2147483647 - 1, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { DecodeBmp(Bmp24(c.width, c.height, c.bytes)); }), "Bitmap image is not valid") << c.what;
  }
  EXPECT_EQ(ErrorOf([&] { DecodeBmp(Bmp24(4, 4, 4 * 12)); }), "no error");
}

TEST(BmpDecoder, TopDownRowsAndTheConsumedLength) {
  auto d = Bmp24(1, -2, 8);
  d[54 + 2] = 0xFF;  // first stored row: red, on top
  std::size_t consumed = 0;
  const auto bitmap = DecodeBmpBitmap(d, &consumed);
  EXPECT_EQ(bitmap->ScanLine(0)[0], 0x00FF0000u);
  EXPECT_EQ(bitmap->ScanLine(1)[0], 0x00000000u);
  EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
  EXPECT_EQ(consumed, d.size());
}

}  // namespace
}  // namespace plv
