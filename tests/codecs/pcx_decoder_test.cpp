/*
 * Checks the PCX decoder three ways: pictures ImageMagick writes from PAM sources must load back
 * pixel for pixel, hand-built files with small depths or several planes must map to the right
 * header palette colours, and damaged or unsupported files must fail with one message. The
 * hand-built files come from Pcx, whose header palette HeaderColor reproduces, so expected pixels
 * are given as palette indices.
 */
#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

TEST(PcxDecoder, DecodesWhatImageMagickWrites) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  const TPixels colour = Pattern(27, 11);
  WritePam(dir.Path("colour.pam"), colour);
  TPixels bilevel = colour;
  // Thresholds on red plus green so the picture fits one bit: a pixel is white when the sum
  // exceeds 255, else black.
  for (TColor32& c : bilevel.Pixels) c = (RedOf(c) + GreenOf(c)) > 255 ? 0xFFFFFFFFu : 0xFF000000u;
  WritePam(dir.Path("bilevel.pam"), bilevel);
  TPixels few = colour;
  // Keeping the top two bits of red, green and blue leaves 4 × 4 × 4 = 64 possible colours, few
  // enough for the 8-bit palette case.
  for (TColor32& c : few.Pixels) c &= 0xFFC0C0C0u;  // at most 64 colours
  WritePam(dir.Path("few.pam"), few);
  struct Case {
    const char* name;
    const char* source;
    const char* options;
    const TPixels& want;
  } cases[] = {
      {"24-bit planar", "colour.pam", "", colour},
      {"8-bit palette", "few.pam", "-type Palette", few},
      {"1 bit", "bilevel.pam", "-type Bilevel", bilevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites picture.pcx, so after the loop it holds the 1-bit picture the next two
    // lines compare against bilevel; reordering the cases breaks them.
    ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path(c.source)) + " " + c.options + " " +
                    Quote(dir.Path("picture.pcx"))));
    EXPECT_EQ(Difference(LoadPicture(dir.Path("picture.pcx")), c.want), "");
  }
  // The same bytes under an upper-case .PCC name must still load as PCX.
  ASSERT_TRUE(RunCommand("cp " + Quote(dir.Path("picture.pcx")) + " " + Quote(dir.Path("picture.PCC"))));
  EXPECT_EQ(Difference(LoadPicture(dir.Path("picture.PCC")), bilevel), "");
}

// A PCX file of the given layout; every stored byte is written as a run of one, and the header
// palette holds colour i = (i * 16, 255 - i * 16, i).
std::vector<std::uint8_t> Pcx(int bits, int planes, int width, int height, int line_bytes,
                              const std::vector<std::uint8_t>& stored) {
  std::vector<std::uint8_t> d(128, 0);
  d[0] = 0x0A;
  d[1] = 5;
  d[2] = 1;
  d[3] = static_cast<std::uint8_t>(bits);
  d[8] = static_cast<std::uint8_t>(width - 1);
  d[10] = static_cast<std::uint8_t>(height - 1);
  for (int i = 0; i < 16; ++i) {
    d[16 + i * 3] = static_cast<std::uint8_t>(i * 16);
    d[17 + i * 3] = static_cast<std::uint8_t>(255 - i * 16);
    d[18 + i * 3] = static_cast<std::uint8_t>(i);
  }
  d[65] = static_cast<std::uint8_t>(planes);
  d[66] = static_cast<std::uint8_t>(line_bytes);
  // 0xC1 is a run byte with a count of one, so each stored byte is decoded once, unchanged.
  for (std::uint8_t b : stored) d.insert(d.end(), {0xC1, b});
  return d;
}

// For example, i = 5 gives 0xFF50AF05.
TColor32 HeaderColor(int i) { return 0xFF000000u | ((i * 16) << 16) | ((255 - i * 16) << 8) | i; }

TEST(PcxDecoder, HeaderPalettePictures) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::vector<int> want;  // header palette indices, row by row
  } cases[] = {
      // 2 bits, one plane: pixels 3 2 1 0 in one byte; lines padded to 2 bytes.
      {"2 bits", Pcx(2, 1, 4, 1, 2, {0b11100100, 0}), {3, 2, 1, 0}},
      // 4 bits, one plane: 2 pixels a byte.
      {"4 bits", Pcx(4, 1, 3, 2, 2, {0x1F, 0xA0, 0x23, 0x40}), {1, 15, 10, 2, 3, 4}},
      // EGA: 1 bit in each of 4 planes, plane 0 the lowest bit of the index.
      {"4 planes of 1 bit", Pcx(1, 4, 2, 1, 2, {0x80, 0, 0x40, 0, 0xC0, 0, 0x00, 0}), {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    WriteFile(dir.Path("p.pcx"), c.data);
    const TPixels have = LoadPicture(dir.Path("p.pcx"));
    ASSERT_EQ(have.Pixels.size(), c.want.size());
    // In the plane case, pixel 0 has its bit set in planes 0 and 2 (1 + 4 = 5) and pixel 1 in
    // planes 1 and 2 (2 + 4 = 6).
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(have.Pixels[i], HeaderColor(c.want[i])) << i;
  }
}

TEST(PcxDecoder, DamagedFilesFail) {
  // An 8-bit 4 × 4 file with 4-byte lines; it must decode, so each case below fails only through
  // its one change.
  const auto good = Pcx(8, 1, 4, 4, 4, std::vector<std::uint8_t>(16, 7));
  EXPECT_EQ(ErrorOf([&] { DecodePcx(good); }), "no error");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
      {"data cut", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
      {"line shorter than the width", Pcx(8, 1, 4, 4, 2, std::vector<std::uint8_t>(8, 7))},
      {"16 bits", Pcx(16, 1, 1, 1, 2, {0, 0})},
      {"huge, tiny file", Pcx(8, 1, 255, 255, 255, {1})},
  };
  // The cases are a header under 128 bytes, data ending mid-run, lines narrower than the width, a
  // 16-bit depth, and a 255 × 255 header over one stored byte.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { DecodePcx(c.data); }), "PCX image is not valid") << c.name;
  auto wrong_maker = good;
  // Only the first header byte differs from the good file.
  wrong_maker[0] = 0x0B;
  EXPECT_EQ(ErrorOf([&] { DecodePcx(wrong_maker); }), "PCX image is not valid");
}

}  // namespace
}  // namespace plv
