#include <gtest/gtest.h>

#include <jerror.h>

#include "codecs/bitmap.h"
#include "codecs/codec_test_support.h"
#include "codecs/decoders.h"
#include "codecs/jpeg_encoder.h"
#include "codecs/jpeg_rows.h"
#include "platform/error.h"
#include "raster/bitmap32.h"

namespace plv {
namespace {

using namespace plv::test;

bool HaveJpegTools() { return HaveProgram("cjpeg") && HaveProgram("djpeg"); }

// djpeg with the floating-point IDCT and its other defaults (fancy upsampling, block smoothing)
// is the reference: the decoder must give exactly its pixels.
TPixels Djpeg(const TTempDir& dir, const std::string& file) {
  EXPECT_TRUE(RunCommand("djpeg -dct float -outfile " + Quote(dir.Path("ref.ppm")) + " " + Quote(file)));
  return ReadNetpbm(dir.Path("ref.ppm"));
}

TEST(JpegDecoder, DecodesLikeDjpegWithTheFloatIdct) {
  if (!HaveJpegTools()) GTEST_SKIP() << "libjpeg-turbo-progs is missing (scripts/deps.sh test)";
  TTempDir dir;
  WritePpm(dir.Path("source.ppm"), Pattern(61, 37));
  struct Case {
    const char* name;
    std::string file;
    std::string cjpeg_options;  // empty: the file exists already
  } cases[] = {
      {"baseline", TestData("jpeg/testorig.jpg"), ""},
      {"arithmetic coding", TestData("jpeg/testimgari.jpg"), ""},
      {"progressive", dir.Path("progressive.jpg"), "-progressive -quality 75"},
      {"greyscale", dir.Path("grey.jpg"), "-grayscale"},
      {"4:4:4", dir.Path("444.jpg"), "-sample 1x1 -quality 95"},
      {"restart markers", dir.Path("restart.jpg"), "-restart 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.cjpeg_options.empty()) {
      ASSERT_TRUE(RunCommand("cjpeg " + c.cjpeg_options + " -outfile " + Quote(c.file) + " " + Quote(dir.Path("source.ppm"))));
    }
    const TPixels have = LoadPicture(c.file);
    EXPECT_EQ(Difference(have, Djpeg(dir, c.file)), "");
  }
}

// CMYK files (Adobe's, with inverted values) come out as RGB: red = cyan ink left out times black
// ink left out. ImageMagick reads them with another IDCT, hence the small tolerance.
TEST(JpegDecoder, CmykFilesBecomeRgb) {
  if (!HaveProgram(kImageMagick)) GTEST_SKIP() << "ImageMagick is missing (scripts/deps.sh test)";
  TTempDir dir;
  WritePpm(dir.Path("source.ppm"), Pattern(24, 16));
  ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("source.ppm")) +
                         " -colorspace CMYK -quality 100 " + Quote(dir.Path("cmyk.jpg"))));
  ASSERT_TRUE(RunCommand(std::string(kImageMagick) + " " + Quote(dir.Path("cmyk.jpg")) + " -colorspace sRGB -depth 8 " +
                         Quote(dir.Path("ref.ppm"))));
  const TPixels want = ReadNetpbm(dir.Path("ref.ppm"));
  const TPixels have = LoadPicture(dir.Path("cmyk.jpg"));
  ASSERT_EQ(have.Pixels.size(), want.Pixels.size());
  for (std::size_t i = 0; i < have.Pixels.size(); ++i) {
    for (int shift : {16, 8, 0}) {
      ASSERT_NEAR(static_cast<int>((have.Pixels[i] >> shift) & 0xFF), static_cast<int>((want.Pixels[i] >> shift) & 0xFF),
                  3)
          << "pixel " << i;
    }
  }
}

TEST(JpegDecoder, CapitalExtensionsLoadAlike) {
  TTempDir dir;
  const auto data = ReadFile(TestData("jpeg/testorig.jpg"));
  WriteFile(dir.Path("a.jpg"), data);
  WriteFile(dir.Path("b.JPG"), data);
  WriteFile(dir.Path("c.Jpeg"), data);
  const TPixels want = LoadPicture(dir.Path("a.jpg"));
  EXPECT_EQ(want.Width, 227);
  EXPECT_EQ(Difference(LoadPicture(dir.Path("b.JPG")), want), "");
  EXPECT_EQ(Difference(LoadPicture(dir.Path("c.Jpeg")), want), "");
}

TEST(JpegDecoder, FailuresCarryTheLibrarysMessageNumber) {
  const auto expected = [](int code) { return "JPEG error #" + std::to_string(code); };
  EXPECT_EQ(ErrorOf([] { DecodeJpeg(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}); }),
            expected(JERR_NO_SOI));
  // 12-bit samples are beyond an 8-bit library.
  EXPECT_EQ(ErrorOf([] { DecodeJpeg(ReadFile(TestData("jpeg/monkey12.jpg"))); }), expected(JERR_BAD_PRECISION));
  // A header that claims far more pixels than the file can hold.
  auto data = ReadFile(TestData("jpeg/testorig.jpg"));
  for (std::size_t i = 0; i + 8 < data.size(); ++i) {
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {  // start of frame: height and width at +5, +7
      data[i + 5] = data[i + 7] = 0xFF;
      data[i + 6] = data[i + 8] = 0x00;
      break;
    }
  }
  EXPECT_EQ(ErrorOf([&] { DecodeJpeg(data); }), expected(JERR_IMAGE_TOO_BIG));
}

// Every row of a reader, or the text of its error.
template <typename Source>
std::pair<std::vector<TColor32>, std::string> RowsOf(const Source& source) {
  std::vector<TColor32> pixels;
  const std::string error = ErrorOf([&] {
    TJpegRowReader reader(source);
    std::vector<TColor32> row(static_cast<std::size_t>(reader.Width()));
    for (int y = 0; y < reader.Height(); ++y) {
      reader.ReadRow(row.data());
      pixels.insert(pixels.end(), row.begin(), row.end());
    }
  });
  return {pixels, error};
}

// A file read piece by piece gives what its bytes in memory give: every row, or the same error,
// for whole files, files cut short anywhere, and markers longer than the reader's buffer.
TEST(JpegRowReader, AFileReadsAsItsBytesInMemory) {
  TTempDir dir;
  const std::vector<std::uint8_t> plain = ReadFile(TestData("jpeg/testorig.jpg"));
  // After the start marker: an APP2 segment and a comment, 65533 and 40000 bytes of content.
  std::vector<std::uint8_t> long_markers(plain.begin(), plain.begin() + 2);
  for (const auto& [marker, length] : {std::pair{0xE2, 65535}, std::pair{0xFE, 40002}}) {
    long_markers.insert(long_markers.end(), {0xFF, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(length >> 8),
                                             static_cast<std::uint8_t>(length & 0xFF)});
    long_markers.insert(long_markers.end(), static_cast<std::size_t>(length - 2), 0x5A);
  }
  long_markers.insert(long_markers.end(), plain.begin() + 2, plain.end());
  for (const auto& [name, bytes] : {std::pair{"plain", plain}, std::pair{"long markers", long_markers}}) {
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{300}, bytes.size() / 2,
                                  bytes.size() - 700, bytes.size() - 2, bytes.size()}) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(cut) + " bytes");
      const std::vector<std::uint8_t> data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      WriteFile(dir.Path("cut.jpg"), data);
      const auto from_memory = RowsOf(std::span<const std::uint8_t>(data));
      const auto from_file = RowsOf(dir.Path("cut.jpg"));
      EXPECT_EQ(from_file.second, from_memory.second);
      EXPECT_TRUE(from_file.first == from_memory.first) << "the rows differ";
      if (cut == bytes.size()) {
        EXPECT_EQ(from_file.second, "no error");
      }
    }
  }
  EXPECT_EQ(RowsOf(dir.Path("missing.jpg")).second, "File not found");
}

TEST(JpegEncoder, OutputEqualsCjpegByteForByte) {
  if (!HaveJpegTools()) GTEST_SKIP() << "libjpeg-turbo-progs is missing (scripts/deps.sh test)";
  TTempDir dir;
  for (auto [width, height] : {std::pair{61, 37}, std::pair{1, 1}, std::pair{200, 3}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const TPixels source = Pattern(width, height);
    WritePpm(dir.Path("source.ppm"), source);
    ASSERT_TRUE(RunCommand("cjpeg -quality 85 -dct float -baseline -outfile " + Quote(dir.Path("ref.jpg")) + " " +
                    Quote(dir.Path("source.ppm"))));
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    std::copy(source.Pixels.begin(), source.Pixels.end(), bitmap.Bits());
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(EncodeJpeg(bitmap, 85), ReadFile(dir.Path("ref.jpg")));

    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SetCompressionQuality(85);
    jpeg.Compress();
    jpeg.SaveToFile(dir.Path("ours.jpg"));
    EXPECT_EQ(ReadFile(dir.Path("ours.jpg")), ReadFile(dir.Path("ref.jpg")));
  }
}

// Alpha is not part of the stream: colour values are stored as they are, also under alpha 0.
TEST(JpegEncoder, AlphaDoesNotChangeTheStream) {
  TBitmap opaque, clear;
  for (TBitmap* b : {&opaque, &clear}) b->SetSize(16, 16);
  const TPixels p = Pattern(16, 16);
  for (std::size_t i = 0; i < p.Pixels.size(); ++i) {
    opaque.Bits()[i] = p.Pixels[i];
    clear.Bits()[i] = p.Pixels[i] & 0x00FFFFFFu;
  }
  EXPECT_EQ(EncodeJpeg(opaque, 85), EncodeJpeg(clear, 85));
}

// An empty picture is stored as an empty file, which loads as an empty picture; no error either
// way. The default quality is 90.
TEST(JpegEncoder, EmptyPictureRoundTrip) {
  TTempDir dir;
  TBitmap32 empty;
  TBitmap bitmap;
  empty.AssignTo(bitmap);
  bitmap.SetPixelFormat(pf24bit);
  TJPEGImage jpeg;
  EXPECT_EQ(jpeg.CompressionQuality(), 90);
  jpeg.Assign(bitmap);
  jpeg.Compress();
  EXPECT_TRUE(jpeg.Data().empty());
  jpeg.SaveToFile(dir.Path("empty.jpg"));
  EXPECT_TRUE(ReadFile(dir.Path("empty.jpg")).empty());

  TBitmap32 loaded;
  loaded.SetSize(3, 3);
  int changes = 0;
  loaded.OnChange = [&](TBitmap32&) { ++changes; };
  loaded.LoadFromFile(dir.Path("empty.jpg"));
  EXPECT_TRUE(loaded.Empty());
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace plv
