#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/program_folders.h"
#include "codecs/codec_test_support.h"
#include "codecs/jpeg_rows.h"
#include "picture/exif_orientation.h"
#include "picture/picture_files.h"
#include "picture/picture_import.h"
#include "raster/bitmap32.h"
#include "support/frame_packages.h"

namespace plv {
namespace {

using test::ErrorOf;
using test::HaveProgram;
using test::Quote;
using test::RunCommand;
using test::TPixels;

std::vector<std::uint8_t> Bytes(const std::string& path) { return test::ReadFile(path); }

// An Exif block (APP1 content after "Exif\0\0") whose first directory holds the orientation as
// its second entry, after an unrelated one, in the byte order named.
std::vector<std::uint8_t> ExifBlock(int orientation, bool motorola) {
  std::vector<std::uint8_t> b;
  const auto u16 = [&](unsigned v) {
    if (motorola) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  const auto u32 = [&](unsigned v) {
    if (motorola) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  b.push_back(motorola ? 'M' : 'I');
  b.push_back(motorola ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(2);
  u16(0x010F), u16(2), u32(4), u32(0x00414141);  // Make, "AAA"
  u16(0x0112), u16(3), u32(1), u16(static_cast<unsigned>(orientation)), u16(0);
  u32(0);
  return b;
}

// The JPEG file with an APP1 Exif segment right after its start marker.
std::vector<std::uint8_t> WithExif(const std::vector<std::uint8_t>& jpeg, int orientation, bool motorola) {
  std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
  const std::vector<std::uint8_t> tiff = ExifBlock(orientation, motorola);
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const std::size_t length = app1.size() + 2;
  std::vector<std::uint8_t> out;
  out.reserve(jpeg.size() + length + 2);
  for (const std::uint8_t b : {jpeg[0], jpeg[1], std::uint8_t{0xFF}, std::uint8_t{0xE1},
                               static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}) {
    out.push_back(b);
  }
  out.insert(out.end(), app1.begin(), app1.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

TPixels PixelsOf(const TBitmap32& b) {
  return {b.Width(), b.Height(), std::vector<TColor32>(b.Bits(), b.Bits() + b.PixelCount())};
}

// The test program's home holds the Images folder the import makes; each test stores its pictures
// in a folder of its own.
class Import : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(EstablishAppDataFolder()); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  // The size a JPEG file states.
  static TPictureSize JpegSize(const std::string& path) {
    const std::vector<std::uint8_t> data = Bytes(path);
    const TJpegRowReader reader(data);
    return {reader.Width(), reader.Height()};
  }

  test::TTempDir dir_;
};

TEST(ImportedSize, TheEightHundredPixelRule) {
  struct Case {
    int w, h;
    TPictureSize stored;
  };
  const Case cases[] = {{1600, 1200, {800, 600}}, {1000, 3000, {266, 800}}, {801, 10, {800, 9}},
                        {3000, 3000, {800, 800}}, {801, 799, {800, 798}},   {640, 480, {640, 480}},
                        {800, 800, {800, 800}},   {2000, 2000, {800, 800}}, {1, 1000, {1, 800}},
                        {1000, 1, {800, 1}},      {1, 1, {1, 1}}};
  for (const Case& c : cases) {
    const TPictureSize have = ImportedSize(c.w, c.h);
    EXPECT_EQ(have, c.stored) << c.w << "x" << c.h << ": have " << have.Width << "x" << have.Height;
  }
}

// What the import stores, by the size it reads back from the file, for pictures of every shape.
TEST_F(Import, StoredSizes) {
  const int sizes[][2] = {{1600, 1200}, {1000, 3000}, {801, 10}, {3000, 3000}, {801, 799}, {640, 480}, {1, 1000}};
  for (const auto& s : sizes) {
    const std::string source = Path("in.bmp");
    const std::vector<std::uint8_t> bmp = test::Bmp24(s[0], s[1], [](int x, int y) { return (x * 7 + y * 13) * 0x010101u; });
    test::WriteFile(source, bmp);
    ASSERT_TRUE(CopyAndResize(source, Path("y01p0001.jpg")));
    const TPictureSize want = ImportedSize(s[0], s[1]);
    const TPictureSize have = JpegSize(Path("y01p0001.jpg"));
    EXPECT_EQ(have, want) << s[0] << "x" << s[1] << ": have " << have.Width << "x" << have.Height;
  }
}

TEST_F(Import, TheStoredPictureIsJpegQuality85OfTheShrunkPicture) {
  if (!HaveProgram("cjpeg")) GTEST_SKIP() << "cjpeg is missing";
  const std::string source = Path("in.png");
  test::WritePpm(Path("in.ppm"), test::Pattern(1000, 700));
  ASSERT_TRUE(RunCommand(std::string(test::kImageMagick) + " " + Quote(Path("in.ppm")) + " " + Quote(source)));
  ASSERT_TRUE(CopyAndResize(source, Path("out.jpg")));
  // cjpeg of the same shrunk pixels, as the encoder is documented to equal it.
  TBitmap32 shrunk;
  ImportWholePicture(source, shrunk);
  ASSERT_EQ(shrunk.Width(), 800);
  ASSERT_EQ(shrunk.Height(), 560);
  test::WritePpm(Path("shrunk.ppm"), PixelsOf(shrunk));
  ASSERT_TRUE(RunCommand("cjpeg -quality 85 -dct float -baseline -outfile " + Quote(Path("cjpeg.jpg")) + " " +
                         Quote(Path("shrunk.ppm"))));
  EXPECT_EQ(Bytes(Path("out.jpg")), Bytes(Path("cjpeg.jpg")));
}

// A JPEG that must shrink is streamed through the resampler; the stored bytes are those of the
// plain order (decode whole, turn upright, shrink, encode), for every orientation.
TEST_F(Import, TheStreamedImportStoresTheBytesOfThePlainOrder) {
  if (!HaveProgram("cjpeg")) GTEST_SKIP() << "cjpeg is missing";
  test::WritePpm(Path("in.ppm"), test::Pattern(1203, 917));
  ASSERT_TRUE(RunCommand("cjpeg -quality 90 -outfile " + Quote(Path("plain.jpg")) + " " + Quote(Path("in.ppm"))));
  const std::vector<std::uint8_t> plain = Bytes(Path("plain.jpg"));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string source = Path("o" + std::to_string(orientation) + ".jpg");
    test::WriteFile(source, WithExif(plain, orientation, orientation % 2 == 0));
    TBitmap32 streamed, whole;
    ImportPicture(source, streamed);
    ImportWholePicture(source, whole);
    const bool turned = orientation >= 5;
    ASSERT_EQ(streamed.Width(), turned ? 609 : 800) << orientation;
    EXPECT_EQ(test::Difference(PixelsOf(streamed), PixelsOf(whole)), "") << "orientation " << orientation;
    ASSERT_TRUE(CopyAndResize(source, Path("stored.jpg")));
    ASSERT_TRUE(SaveBitmapAsJpeg(Path("plain-order.jpg"), 85, whole));
    EXPECT_EQ(Bytes(Path("stored.jpg")), Bytes(Path("plain-order.jpg"))) << "orientation " << orientation;
  }
}

// Camera pictures stand upright: a picture stored turned (jpegtran, losslessly) with the Exif
// orientation that undoes it is imported as the upright picture, small (decoded whole) and large
// (streamed).
TEST_F(Import, EveryExifOrientationIsTurnedUpright) {
  if (!HaveProgram("cjpeg") || !HaveProgram("jpegtran")) GTEST_SKIP() << "cjpeg or jpegtran is missing";
  // Upright: four quadrants of clearly different colours.
  const TColor32 quadrant[4] = {0xFFE01010, 0xFF10E010, 0xFF1010E0, 0xFFE0E010};  // TL, TR, BL, BR
  // The jpegtran transform that turns the upright picture into the stored one, per orientation.
  const char* stored_by[9] = {"", "", "-flip horizontal", "-rotate 180", "-flip vertical", "-transpose",
                              "-rotate 270", "-transverse", "-rotate 90"};
  for (const int width : {64, 1600}) {
    const int height = width * 3 / 4;
    TPixels upright{width, height, {}};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) upright.Pixels.push_back(quadrant[(y >= height / 2) * 2 + (x >= width / 2)]);
    }
    test::WritePpm(Path("upright.ppm"), upright);
    ASSERT_TRUE(RunCommand("cjpeg -sample 1x1 -quality 95 -outfile " + Quote(Path("upright.jpg")) + " " +
                           Quote(Path("upright.ppm"))));
    for (int orientation = 1; orientation <= 8; ++orientation) {
      ASSERT_TRUE(RunCommand("jpegtran -perfect -copy none " + std::string(stored_by[orientation]) + " -outfile " +
                             Quote(Path("stored.jpg")) + " " + Quote(Path("upright.jpg"))));
      const std::string source = Path("turned.jpg");
      test::WriteFile(source, WithExif(Bytes(Path("stored.jpg")), orientation, orientation > 4));
      TBitmap32 imported;
      ImportPicture(source, imported);
      const TPictureSize want = ImportedSize(width, height);
      ASSERT_EQ(imported.Width(), want.Width) << orientation;
      ASSERT_EQ(imported.Height(), want.Height) << orientation;
      for (int q = 0; q < 4; ++q) {
        const int x = imported.Width() / 4 + (q % 2) * imported.Width() / 2;
        const int y = imported.Height() / 4 + (q / 2) * imported.Height() / 2;
        const TColor32 have = imported.Pixel(x, y);
        for (int shift = 0; shift < 24; shift += 8) {
          const int d = static_cast<int>((have >> shift) & 0xFF) - static_cast<int>((quadrant[q] >> shift) & 0xFF);
          EXPECT_LE(std::abs(d), 8) << "width " << width << ", orientation " << orientation << ", quadrant " << q
                                    << ": have " << std::hex << have << ", want " << quadrant[q];
        }
      }
    }
  }
}

TEST(ExifOrientation, ReadsTheFirstDirectoryInBothByteOrdersAndNothingElse) {
  for (int v = 1; v <= 8; ++v) {
    for (const bool motorola : {false, true}) {
      EXPECT_EQ(ExifOrientation(ExifBlock(v, motorola)), static_cast<TOrientation>(v)) << v << motorola;
    }
  }
  std::vector<std::uint8_t> block = ExifBlock(6, false);
  const auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = block;
    b[at] = value;
    return ExifOrientation(b);
  };
  EXPECT_EQ(with(30, 9), TOrientation::Normal) << "value out of range";
  EXPECT_EQ(with(30, 0), TOrientation::Normal);
  EXPECT_EQ(with(24, 4), TOrientation::Normal) << "a LONG, not a SHORT";
  EXPECT_EQ(with(26, 2), TOrientation::Normal) << "two values";
  EXPECT_EQ(with(2, 43), TOrientation::Normal) << "not a TIFF header";
  EXPECT_EQ(with(4, 200), TOrientation::Normal) << "directory beyond the block";
  EXPECT_EQ(with(8, 200), TOrientation::Normal) << "more entries than the block holds";
  EXPECT_EQ(ExifOrientation(std::span(block).first(28)), TOrientation::Normal) << "cut inside the entry";
  EXPECT_EQ(ExifOrientation({}), TOrientation::Normal);
}

// A failed import never destroys the picture stored before: nothing is written for a picture that
// cannot be decoded, an empty one, or a file that cannot be replaced.
TEST_F(Import, AFailedImportKeepsThePreviousPicture) {
  test::WriteFile(Path("in.bmp"), test::Bmp24(40, 30, test::Solid(0x336699)));
  ASSERT_TRUE(CopyAndResize(Path("in.bmp"), Path("y01p0001.jpg")));
  const std::vector<std::uint8_t> before = Bytes(Path("y01p0001.jpg"));

  test::WriteFile(Path("damaged.png"), std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  EXPECT_EQ(ErrorOf([&] { CopyAndResize(Path("damaged.png"), Path("y01p0001.jpg")); }), "PNG file is not valid or corrupted");
  std::fclose(std::fopen(Path("empty.jpg").c_str(), "wb"));
  EXPECT_FALSE(CopyAndResize(Path("empty.jpg"), Path("y01p0001.jpg"))) << "an empty picture is no success";
  EXPECT_FALSE(CopyAndResize(Path("missing.jpg"), Path("y01p0001.jpg")));
  // The new file's place is taken: the disk refuses the replacement.
  ASSERT_EQ(mkdir((Path("y01p0001.jpg") + "." + std::to_string(getpid()) + ".new").c_str(), 0700), 0);
  EXPECT_NE(ErrorOf([&] { CopyAndResize(Path("in.bmp"), Path("y01p0001.jpg")); }), "no error");
  EXPECT_EQ(Bytes(Path("y01p0001.jpg")), before);
}

TEST(DroppedFiles, OnlyWholeListedExtensionsInAnyLetterCase) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {{"/p/a.jpg", true},       {"/p/a.JPG", true},  {"/p/a.Jpeg", true}, {"/p/photo 1.png", true},
                        {"/p/a.gif", true},       {"/p/a.bmp", true},  {"/p/a.tga", true},  {"/p/a.pcx", true},
                        {"/p/a.ico", true},       {"/p/a.wmf", true},  {"/p/a.jp", false},  {"/p/a.tif", false},
                        {"/p/a.emf", false},      {"/p/noext", false}, {"/p.jpg/noext", false}, {"/p/a.", false},
                        {"/p/a.jpg.txt", false},  {"/p/a.pngx", false}};
  for (const Case& c : cases) EXPECT_EQ(AcceptsDroppedFile(c.name), c.accepted) << c.name;
}

}  // namespace
}  // namespace plv
