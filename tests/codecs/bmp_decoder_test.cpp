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

// Questionable files decode or are refused as the table says. Where a second reader exists, the
// colours are what ImageMagick reads from the file itself or from the suite file that holds the same
// picture. Odd bit fields (widened by repeating bits here, shifted by ImageMagick; see the DIB
// tests), 2-bit palettes and cut RLE have no second reader here: they show the suite's 127 x 64.
TEST(BmpDecoder, QuestionableSuiteFilesDecodeOrAreRefusedAsTheTableSays) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  const std::string refused = "refused";
  const std::string decodes = "decodes";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pal1huffmsb.bmp", refused},  // Huffman 1D compression
      {"pal1p1.bmp", "q/pal1p1.bmp"},
      {"pal2.bmp", decodes},
      {"pal2color.bmp", decodes},
      {"pal4rlecut.bmp", decodes},
      {"pal4rletrns.bmp", "q/pal4rletrns.bmp"},
      {"pal8offs.bmp", "q/pal8offs.bmp"},
      {"pal8os2-hs.bmp", "g/pal8.bmp"},
      {"pal8os2-sz.bmp", "g/pal8.bmp"},
      {"pal8os2sp.bmp", "q/pal8os2sp.bmp"},
      {"pal8os2v2-16.bmp", "g/pal8.bmp"},
      {"pal8os2v2-40sz.bmp", "g/pal8.bmp"},
      {"pal8os2v2-sz.bmp", "g/pal8.bmp"},
      {"pal8os2v2.bmp", "g/pal8.bmp"},
      {"pal8oversizepal.bmp", "g/pal8.bmp"},
      {"pal8rlecut.bmp", decodes},
      {"pal8rletrns.bmp", "q/pal8rletrns.bmp"},
      {"rgb16-231.bmp", decodes},
      {"rgb16-3103.bmp", decodes},
      {"rgb16faketrns.bmp", "q/rgb16faketrns.bmp"},
      {"rgb24jpeg.bmp", refused},  // an embedded JPEG
      {"rgb24largepal.bmp", "q/rgb24largepal.bmp"},
      {"rgb24lprof.bmp", "q/rgb24lprof.bmp"},
      {"rgb24png.bmp", refused},  // an embedded PNG
      {"rgb24prof.bmp", "q/rgb24prof.bmp"},
      {"rgb24prof2.bmp", "q/rgb24prof2.bmp"},
      {"rgb24rle24.bmp", refused},  // OS/2 24-bit RLE
      {"rgb32-111110.bmp", decodes},
      {"rgb32-7187.bmp", decodes},
      {"rgb32-xbgr.bmp", "q/rgb32-xbgr.bmp"},
      {"rgb32fakealpha.bmp", "q/rgb32fakealpha.bmp"},
      {"rgb32h52.bmp", "q/rgb32h52.bmp"},
      {"rgba16-1924.bmp", decodes},
      {"rgba16-4444.bmp", decodes},
      {"rgba16-5551.bmp", "q/rgba16-5551.bmp"},
      {"rgba32-1.bmp", "q/rgba32-1.bmp"},
      {"rgba32-1010102.bmp", decodes},
      {"rgba32-2.bmp", "q/rgba32-2.bmp"},
      {"rgba32-61754.bmp", decodes},
      {"rgba32-81284.bmp", decodes},
      {"rgba32abf.bmp", "q/rgba32-1.bmp"},  // BI_ALPHABITFIELDS
      {"rgba32h56.bmp", "q/rgba32h56.bmp"},
      {"rgba64.bmp", refused},  // 64 bits per pixel
  };
  ASSERT_EQ(cases.size(), SuiteFiles("q").size());
  TTempDir dir;
  for (const auto& [name, outcome] : cases) {
    SCOPED_TRACE(name);
    const std::string file = TestData("bmpsuite/q/" + name);
    if (outcome == refused) {
      EXPECT_EQ(ErrorOf([&] { LoadPicture(file); }), "Bitmap image is not valid");
      continue;
    }
    TPixels have;
    ASSERT_EQ(ErrorOf([&] { have = LoadPicture(file); }), "no error");
    if (outcome == decodes) {
      EXPECT_EQ(have.Width, 127);
      EXPECT_EQ(have.Height, 64);
      continue;
    }
    const std::string reference = TestData("bmpsuite/" + outcome);
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(reference) + " -depth 8 " + Quote(dir.Path("ref.pam"))));
    EXPECT_EQ(Difference(have, ReadNetpbm(dir.Path("ref.pam")), 0x00FFFFFF), "");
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
