/*
 * Tests the GIF decoder on files ImageMagick makes from pictures built here: plain and interlaced
 * colours, the transparent colour, an animation's first frame, and damaged files. Each fixture
 * test writes a PAM into its TTempDir, converts it with Make, loads it with LoadPicture and
 * compares with Difference.
 */
#include <gtest/gtest.h>

#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "platform/error.h"

namespace plv {
namespace {

using namespace plv::test;

// A picture of few colours, so that GIF keeps every one; transparent pixels where asked.
TPixels FewColors(int width, int height, bool with_transparency, std::uint32_t seed = 0) {
  // Six colours fit any GIF palette, so conversion cannot alter them.
  static constexpr TColor32 kColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF123456, 0xFFFFFFFF};
  TPixels p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool clear = with_transparency && (x + y) % 5 == 0;
      // The colour steps every 3 columns and 2 rows. Seed 3 makes pixel (0, 0) 0xFFFFFF00 instead
      // of 0xFFFF0000.
      p.Pixels.push_back(clear ? 0x00000000u : kColors[(x / 3 + y / 2 + seed) % 6]);
    }
  }
  return p;
}

class GifDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  }
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string out = dir.Path(name);
    // A failed conversion is a non-fatal expectation, so the test goes on and fails again when
    // loading.
    EXPECT_TRUE(RunCommand(std::string(kImageMagick) + " " + arguments + " " + Quote(out)));
    return out;
  }
  TTempDir dir;
};

TEST_F(GifDecoder, PlainAndInterlacedFilesKeepTheirColours) {
  const TPixels source = FewColors(23, 17, false);
  WritePam(dir.Path("source.pam"), source);
  EXPECT_EQ(Difference(LoadPicture(Make("plain.gif", Quote(dir.Path("source.pam")))), source), "");
  EXPECT_EQ(Difference(LoadPicture(Make("interlaced.gif", Quote(dir.Path("source.pam")) + " -interlace GIF")), source),
            "");
}

// The transparent colour is left undrawn, so it is black in a newly loaded bitmap.
TEST_F(GifDecoder, TransparentColourBecomesOpaqueBlack) {
  const TPixels source = FewColors(20, 10, true);
  WritePam(dir.Path("source.pam"), source);
  TPixels want = source;
  for (TColor32& c : want.Pixels) c = AlphaOf(c) == 0 ? 0xFF000000u : c;
  EXPECT_EQ(Difference(LoadPicture(Make("clear.gif", Quote(dir.Path("source.pam")))), want), "");
}

// Only the first image counts, at its own size rather than the animation's screen size.
TEST_F(GifDecoder, AnimationGivesItsFirstImageAtItsOwnSize) {
  const TPixels first = FewColors(12, 8, false, 0);
  WritePam(dir.Path("first.pam"), first);
  WritePam(dir.Path("second.pam"), FewColors(40, 30, false, 3));
  // The 12 x 8 frame sits at 5,4 on a 40 x 30 screen. The decoder must return the frame, not the
  // screen.
  const std::string file = Make("animation.gif", "-dispose none -page 40x30+5+4 " + Quote(dir.Path("first.pam")) +
                                                      " -page 40x30+0+0 " + Quote(dir.Path("second.pam")));
  EXPECT_EQ(Difference(LoadPicture(file), first), "");
}

TEST_F(GifDecoder, DamagedFilesFail) {
  WritePam(dir.Path("source.pam"), FewColors(30, 30, false));
  const auto data = ReadFile(Make("whole.gif", Quote(dir.Path("source.pam"))));
  auto other_version = data;
  // Index 4 is the '9' of "GIF89a".
  other_version[4] = '8';  // "GIF88a"
  EXPECT_EQ(ErrorOf([&] { DecodeGif(other_version); }), "Unknown GIF version");
  EXPECT_EQ(ErrorOf([&] { DecodeGif(std::vector<std::uint8_t>(data.begin(), data.begin() + 3)); }),
            "Unknown GIF version");
  // Half the file keeps the header, so the failure lies in the data.
  const std::vector<std::uint8_t> cut(data.begin(), data.begin() + data.size() / 2);
  EXPECT_EQ(ErrorOf([&] { DecodeGif(cut); }), "GIF encoded data is corrupt");
  // Header, screen descriptor without a colour table, trailer: no picture at all.
  const std::vector<std::uint8_t> no_image = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
  EXPECT_EQ(ErrorOf([&] { DecodeGif(no_image); }), "GIF image contains no picture");
}

}  // namespace
}  // namespace plv
