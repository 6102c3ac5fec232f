/*
 * Checks the pictures compiled into the program against their drawn files and against
 * ImageMagick's decoding, then probes chosen pixels and the icon's header. Each test reads a
 * picture through ArtworkFile or DecodeArtworkGif. Decode draws the decoded graphic onto a
 * zero-filled buffer, so any pixel the GIF leaves undrawn reads as 0. DrawnFile needs the
 * PLV_BINARY_DIR environment variable, and the first test is skipped when the ImageMagick program
 * is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/codec_test_support.h"
#include "dialogs/artwork_files.h"

namespace plv {
namespace {

using test::TPixels;

// Where the build drew the pictures before it compiled them in.
std::string DrawnFile(std::string_view name) {
  // Joins PLV_BINARY_DIR with the artwork folder, so the variable must be set when the test runs.
  return std::string(std::getenv("PLV_BINARY_DIR")) + "/src/dialogs/artwork/" + std::string(name);
}

TPixels Decode(std::string_view name) {
  const std::unique_ptr<TGraphic> picture = DecodeArtworkGif(name);
  TPixels out{picture->Width(), picture->Height(), {}};
  out.Pixels.assign(static_cast<std::size_t>(out.Width) * out.Height, 0);  // undrawn stays transparent
  // Draws over the whole picture rectangle, so each pixel takes either the GIF's colour or keeps
  // 0; the first test compares these zeros with the reference's cleared transparent pixels.
  picture->Draw(TPixelSurface{out.Pixels.data(), out.Width, out.Height}, TRect{0, 0, out.Width, out.Height});
  return out;
}

// Colour ranges rather than exact values: a lit button only has to be a dark red with some blue,
// and an unlit one near white.
bool Burgundy(TColor32 c) { return RedOf(c) > 100 && GreenOf(c) < 80 && BlueOf(c) > 40 && BlueOf(c) < 140; }
bool LightGrey(TColor32 c) { return RedOf(c) > 190 && GreenOf(c) > 190 && BlueOf(c) > 190; }

TEST(DialogArtwork, EachGifIsTheDrawnFileAndDecodesAsImageMagickDecodesIt) {
  if (!test::HaveProgram(test::kImageMagick)) GTEST_SKIP() << "ImageMagick's convert is missing";
  const struct {
    std::string_view name;
    int width, height;
    bool transparent;
  } rows[] = {
      {kTipsLeftButtonGif, 35, 49, false},        {kTipsRightButtonGif, 35, 49, false},
      {kTipsShiftLeftButtonGif, 119, 49, false}, {kTipsCtrlLeftButtonGif, 119, 49, false},
      {kMakerLogoGif, 100, 30, true},
  };
  test::TTempDir temp;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name));
    // The bytes carried in the program must equal the file on disk byte for byte.
    const std::span<const std::uint8_t> carried = ArtworkFile(r.name);
    EXPECT_EQ(std::vector<std::uint8_t>(carried.begin(), carried.end()), test::ReadFile(DrawnFile(r.name)));
    const TPixels have = Decode(r.name);
    ASSERT_EQ(have.Width, r.width);
    ASSERT_EQ(have.Height, r.height);

    const std::string pam = temp.Path("reference.pam");
    ASSERT_TRUE(test::RunCommand(std::string(test::kImageMagick) + " " + test::Quote(DrawnFile(r.name)) +
                                 " -depth 8 -type TrueColorAlpha " + test::Quote(pam)));
    TPixels want = test::ReadNetpbm(pam);
    bool any_transparent = false;
    // ImageMagick keeps whatever colour a fully transparent pixel has, so each one is reset to 0
    // to match Decode's untouched pixels, and any_transparent records whether the picture has any.
    for (TColor32& p : want.Pixels) {
      if (AlphaOf(p) == 0) p = 0, any_transparent = true;
    }
    EXPECT_EQ(any_transparent, r.transparent);
    // Difference gives an empty string when the two pictures match.
    EXPECT_EQ(test::Difference(have, want), "");
  }
  // An unknown name gives an empty span rather than an error.
  EXPECT_TRUE(ArtworkFile("no-such-picture.gif").empty());
}

TEST(DialogArtwork, TheTipsMiceLightTheButtonTheirTipNames) {
  // In each mouse, a point in the middle of the left button and one of the right button.
  const struct {
    std::string_view name;
    int mouse_left;  // where the 35-pixel mouse starts
    bool left_lit;
  } rows[] = {
      {kTipsLeftButtonGif, 0, true},
      {kTipsRightButtonGif, 0, false},
      {kTipsShiftLeftButtonGif, 84, true},
      {kTipsCtrlLeftButtonGif, 84, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name));
    const TPixels p = Decode(r.name);
    // Column 11 and column 24 from the mouse's left edge, both on row 16, fall inside its left and
    // right buttons; in the 119-pixel pictures the mouse starts at column 84, so the left button
    // is sampled at x = 95.
    const TColor32 left = p.At(r.mouse_left + 11, 16);
    const TColor32 right = p.At(r.mouse_left + 24, 16);
    EXPECT_TRUE(Burgundy(r.left_lit ? left : right)) << std::hex << left << " " << right;
    EXPECT_TRUE(LightGrey(r.left_lit ? right : left)) << std::hex << left << " " << right;
    // The top-left pixel must be opaque white, which fits these rows being marked as having no
    // transparency in the first test.
    EXPECT_EQ(p.At(0, 0), 0xFFFFFFFFu) << "drawn on the window's white";
  }
}

TEST(DialogArtwork, TheProgramIconIsA32PixelPng) {
  const std::span<const std::uint8_t> png = ArtworkFile(kProgramIconPng);
  ASSERT_GE(png.size(), 24u);
  // The PNG signature carries these letters at offsets 1 to 3; it is 8 bytes long, followed by the
  // IHDR chunk's 4-byte length and 4-byte type, so the width starts at byte 16 and the height at
  // byte 20.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  const auto be32 = [&](std::size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(be32(16), 32);  // IHDR width
  EXPECT_EQ(be32(20), 32);  // IHDR height
  // Byte 24 is the bit depth and byte 25 the IHDR colour type.
  EXPECT_EQ(png[25], 6) << "colour with alpha";
}

}  // namespace
}  // namespace plv
