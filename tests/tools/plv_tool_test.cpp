// Runs the plv tool as a frame author does: pack a folder, check the package, extract it again.

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "frames/package_format.h"
#include "frames/package_writer.h"
#include "frames/test_files.h"
#include "support/frame_packages.h"

namespace plv {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs plv with the arguments (a shell's words), after the environment settings given.
RunResult Plv(const std::string& arguments, const std::string& environment = "") {
  const std::string plv = std::string(std::getenv("PLV_BINARY_DIR")) + "/tools/plv/plv";
  RunResult result;
  std::FILE* pipe = ::popen((environment + " " + plv + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A PNG of width x height whose pixel (x, y) is (x * 40, y * 50, 7), optionally with alpha or in grey.
void WritePng(const std::string& path, int width, int height, int format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = static_cast<png_uint_32>(format);
  const int channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
  Bytes pixels(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50), 7, 128};
      if (channels == 1) {
        p[0] = static_cast<std::uint8_t>(x * 40 + y);
      } else {
        for (int c = 0; c < channels; ++c) p[c] = rgba[c];
      }
    }
  }
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0) << path;
}

// A pixel as a PAM holds it: red, green, blue, alpha.
Bytes RgbaOf(TColor32 c) {
  return {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)), static_cast<std::uint8_t>(BlueOf(c)),
          static_cast<std::uint8_t>(AlphaOf(c))};
}

// The pixels of a PNG of width x height as libpng reads them: rows top to bottom, each pixel red,
// green, blue, alpha. Empty when it cannot be read or has another size.
Bytes ReadPngRgba(const std::string& path, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  Bytes pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  if (!read || image.width != static_cast<png_uint_32>(width) || image.height != static_cast<png_uint_32>(height)) return {};
  return pixels;
}

// A frame folder: PNG layers in colour, with alpha and in grey, and one BMP kept as it is.
void MakeFrameFolder(const test::TempDir& dir, const std::string& folder, int mask_width = 5) {
  fs::create_directories(dir.File(folder));
  const auto file = [&](const std::string& name) { return dir.File(folder + "/" + name); };
  WritePng(file("Fo.png"), 5, 3, PNG_FORMAT_RGB);
  WritePng(file("sh.PNG"), 5, 3, PNG_FORMAT_RGBA);
  WritePng(file("Sht.png"), 5, 3, PNG_FORMAT_GRAY);
  WritePng(file("Gs.png"), 5, 3, PNG_FORMAT_RGB);
  WritePng(file("Gst.png"), 5, 3, PNG_FORMAT_GRAY);
  WritePng(file("Frt.png"), mask_width, 3, PNG_FORMAT_GRAY);
  test::WriteFile(file("Fr.bmp"), test::ReadFile(std::string(std::getenv("PLV_TESTDATA")) + "/bmpsuite/g/rgb24.bmp"));
}

TEST(PlvTool, PackCheckExtractRoundTrip) {
  test::TempDir dir;
  MakeFrameFolder(dir, "src");
  const std::string package = dir.File("Round-Trip.plv");

  RunResult pack = Plv("pack '" + dir.File("src") + "' --name 'Round Trip' -o '" + package + "'");
  ASSERT_EQ(pack.status, 0) << pack.output;

  RunResult check = Plv("check '" + package + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find(": valid"), std::string::npos) << check.output;
  EXPECT_EQ(check.output.find("missing"), std::string::npos) << check.output;

  RunResult extract = Plv("extract '" + package + "' '" + dir.File("out") + "'");
  ASSERT_EQ(extract.status, 0) << extract.output;
  // The BMP source is stored byte for byte.
  EXPECT_EQ(test::ReadFile(dir.File("out/Fr.bmp")), test::ReadFile(dir.File("src/Fr.bmp")));
  // A PNG becomes a 24-bit bottom-up BMP with rows padded to 4 bytes: 5 pixels, 15 bytes, 1 pad.
  const Bytes fo = test::ReadFile(dir.File("out/Fo.bmp"));
  ASSERT_EQ(fo.size(), 54u + 3 * 16);
  EXPECT_EQ(fo[28], 24);
  const auto pixel = [&](const Bytes& bmp, int x, int y) {  // blue, green, red of pixel (x, y)
    const std::size_t at = 54 + static_cast<std::size_t>(2 - y) * 16 + x * 3;
    return std::vector<int>{bmp[at], bmp[at + 1], bmp[at + 2]};
  };
  EXPECT_EQ(pixel(fo, 0, 0), (std::vector<int>{7, 0, 0}));
  EXPECT_EQ(pixel(fo, 4, 2), (std::vector<int>{7, 100, 160}));
  // Alpha is dropped, the colour stays; grey becomes three equal channels.
  EXPECT_EQ(pixel(test::ReadFile(dir.File("out/Sh.bmp")), 3, 1), (std::vector<int>{7, 50, 120}));
  EXPECT_EQ(pixel(test::ReadFile(dir.File("out/Sht.bmp")), 3, 1), (std::vector<int>{121, 121, 121}));

  // Nothing is overwritten without --force.
  EXPECT_EQ(Plv("extract '" + package + "' '" + dir.File("out") + "'").status, 1);
  EXPECT_EQ(Plv("extract '" + package + "' '" + dir.File("out") + "' --force").status, 0);
  EXPECT_EQ(Plv("pack '" + dir.File("src") + "' --name 'Round Trip' -o '" + package + "'").status, 1);
}

TEST(PlvTool, DefaultNameAndWarnings) {
  test::TempDir dir;
  MakeFrameFolder(dir, "old oak", 4);
  const std::string command = "cd '" + dir.Path() + "' && " + std::getenv("PLV_BINARY_DIR") + "/tools/plv/plv";
  std::FILE* pipe = ::popen((command + " pack 'old oak' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  std::string output;
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << output;
  EXPECT_TRUE(fs::exists(dir.File("old-oak.plv"))) << output;
  EXPECT_NE(output.find("list this frame as \"Old Oak\""), std::string::npos) << output;
  EXPECT_NE(output.find("Frt.png is 4 x 3 but"), std::string::npos) << output;
  EXPECT_EQ(output.find("show nothing"), std::string::npos) << output;
}

TEST(PlvTool, WarnsAboutAnOutlineOfOneColour) {
  test::TempDir dir;
  MakeFrameFolder(dir, "src");
  WritePng(dir.File("src/Fo.png"), 1, 1, PNG_FORMAT_RGB);
  const RunResult r = Plv("pack '" + dir.File("src") + "' -o '" + dir.File("one.plv") + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("the window would show nothing"), std::string::npos) << r.output;
}

TEST(PlvTool, FailuresAndUsageErrors) {
  test::TempDir dir;
  MakeFrameFolder(dir, "src");
  fs::remove(dir.File("src/Gst.png"));
  WritePackageFile(dir.File("refused.plv"), BuildPackageArchive({{"Fo.bmp", Bytes(60, 1)}}, ArchivePassword()), false);
  WritePackageFile(dir.File("other-password.plv"), BuildPackageArchive({{"Fo.bmp", Bytes(60, 1)}}, "other"));
  WritePackageFile(dir.File("escape.plv"),
                   BuildPackageArchive({{"../escape.bmp", Bytes(60, 1)}, {"Fo.bmp", Bytes(60, 2)}}, ArchivePassword()));
  test::WriteFile(dir.File("text.plv"), test::ToBytes("not a package at all"));

  struct Case {
    std::string arguments;
    int want;
    const char* output;
  } cases[] = {
      {"", 2, "Usage"},
      {"pack", 2, "the folder is missing"},
      {"pack a b", 2, "one too many"},
      {"pack --frobnicate x", 2, "unknown option"},
      {"pack '" + dir.File("src") + "' -o", 2, "needs a value"},
      {"pack '" + dir.File("src") + "' -o '" + dir.File("x.plv") + "'", 1, "no Gst.bmp or Gst.png"},
      {"pack '" + dir.File("nowhere") + "'", 1, "no such folder"},
      {"pack '" + dir.File("src") + "' --name 'a.b' -o '" + dir.File("y.plv") + "'", 1, "would not lead back"},
      {"check", 2, "at least one file"},
      {"check '" + dir.File("text.plv") + "'", 1, "not a package"},
      {"check '" + dir.File("refused.plv") + "'", 1, "refused"},
      {"check '" + dir.File("other-password.plv") + "'", 1, "cannot be extracted: wrong password"},
      {"check '" + dir.File("absent.plv") + "'", 1, "No such file"},
      {"extract '" + dir.File("text.plv") + "' '" + dir.File("t") + "'", 1, "not a frame package"},
      {"extract '" + dir.File("escape.plv") + "' '" + dir.File("e/f") + "'", 1, "only plain file names"},
      {"extract onlyone", 2, "one package and one folder"},
  };
  for (const Case& c : cases) {
    const RunResult r = Plv(c.arguments);
    EXPECT_EQ(r.status, c.want) << "plv " << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << "plv " << c.arguments << "\n" << r.output;
  }
  EXPECT_FALSE(fs::exists(dir.File("x.plv")));
  EXPECT_FALSE(fs::exists(dir.File("e/escape.bmp")));
  EXPECT_TRUE(fs::exists(dir.File("e/f/Fo.bmp")));
}

// The frame window exactly as the program shows it after loading the package, and its shape.
TEST(PlvTool, RenderComposesTheWindowAndItsShape) {
  test::TempDir dir;
  test::WriteFramePackage(dir.File("Frame.plv"), test::SimpleFrame(12, 8));
  const RunResult r = Plv("render '" + dir.File("Frame.plv") + "' '" + dir.File("w.pam") + "' --mask '" +
                          dir.File("m.pbm") + "'");
  ASSERT_EQ(r.status, 0) << r.output;

  const std::string header = "P7\nWIDTH 12\nHEIGHT 8\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  const Bytes pam = test::ReadFile(dir.File("w.pam"));
  ASSERT_EQ(pam.size(), header.size() + 12 * 8 * 4);
  EXPECT_EQ(std::string(pam.begin(), pam.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
  // The frame's border (its mask white) shows the frame colour; black shines through inside.
  const auto pixel = [&](int x, int y) {
    const std::size_t at = header.size() + (static_cast<std::size_t>(y) * 12 + x) * 4;
    return Bytes(pam.begin() + static_cast<std::ptrdiff_t>(at), pam.begin() + static_cast<std::ptrdiff_t>(at + 4));
  };
  EXPECT_EQ(pixel(0, 4), (Bytes{0x8B, 0x45, 0x13, 0xFF}));
  EXPECT_EQ(pixel(6, 4), RgbaOf(test::kSimpleFrameInside));

  // 1 where the pixel is part of the window: every pixel but the four corners.
  const Bytes expected_mask = {'P', '4', '\n', '1', '2', ' ', '8', '\n', 0x7F, 0xE0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0,
                               0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0x7F, 0xE0};
  EXPECT_EQ(test::ReadFile(dir.File("m.pbm")), expected_mask);

  // A PNG as well, which libpng reads back to the same pixels.
  EXPECT_EQ(Plv("render '" + dir.File("Frame.plv") + "' '" + dir.File("w.png") + "'").status, 0);
  EXPECT_EQ(ReadPngRgba(dir.File("w.png"), 12, 8), Bytes(pam.begin() + static_cast<std::ptrdiff_t>(header.size()), pam.end()));
  EXPECT_EQ(Plv("render '" + dir.File("Frame.plv") + "'").status, 2);
  EXPECT_EQ(Plv("render '" + dir.File("none.plv") + "' '" + dir.File("x.pam") + "'").status, 1);
}

// A package made without our code (tests/data/frames): plv check accepts it, and plv render shows
// the one colour its uniform layers compose to by the blend rules (derived in the script that made
// it), everywhere, with the four corners of its outline cut.
TEST(PlvTool, APackageMadeElsewhereChecksAndRendersAsTheBlendRulesSay) {
  test::TempDir dir;
  const std::string package = std::string(std::getenv("PLV_TESTDATA")) + "/frames/Uniform-Blend.plv";
  const RunResult check = Plv("check '" + package + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find(": valid"), std::string::npos) << check.output;

  ASSERT_EQ(Plv("render '" + package + "' '" + dir.File("w.pam") + "' --mask '" + dir.File("m.pbm") + "'").status, 0);
  const std::string header = "P7\nWIDTH 64\nHEIGHT 48\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  Bytes want = test::ToBytes(header);
  for (int i = 0; i < 64 * 48; ++i) want.insert(want.end(), {0x66, 0x37, 0x5D, 145});
  EXPECT_TRUE(test::ReadFile(dir.File("w.pam")) == want) << "not every pixel is #66375D, alpha 145";

  Bytes mask = test::ToBytes("P4\n64 48\n");
  for (int y = 0; y < 48; ++y) {
    const bool corner_row = y == 0 || y == 47;
    mask.insert(mask.end(), {static_cast<std::uint8_t>(corner_row ? 0x7F : 0xFF), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             static_cast<std::uint8_t>(corner_row ? 0xFE : 0xFF)});
  }
  EXPECT_EQ(test::ReadFile(dir.File("m.pbm")), mask);
}

TEST(PlvTool, InstallChecksEachPackageAndCopiesItIntoTheFramesFolder) {
  test::TempDir dir;
  fs::create_directories(dir.File("downloads"));
  test::WriteFramePackage(dir.File("downloads/Sunny-Beach[2].plv"), test::SimpleFrame(8, 6));
  test::WriteFramePackage(dir.File("downloads/refused.plv"), test::SimpleFrame(8, 6), false);
  test::WriteFile(dir.File("downloads/text.plv"), test::ToBytes("not a package at all"));
  const std::string environment = "XDG_DATA_HOME='" + dir.File("data") + "'";
  const std::string frames = dir.File("data/Corvantix/Pale Lumen Vista/Frames/");

  const RunResult r = Plv("install '" + dir.File("downloads/Sunny-Beach[2].plv") + "' '" +
                              dir.File("downloads/refused.plv") + "' '" + dir.File("downloads/text.plv") + "'",
                          environment);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("listed as \"Sunny Beach\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("refused by its usable flag"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("not a frame package"), std::string::npos) << r.output;
  EXPECT_EQ(test::ReadFile(frames + "Sunny-Beach.plv"), test::ReadFile(dir.File("downloads/Sunny-Beach[2].plv")));
  EXPECT_FALSE(fs::exists(frames + "refused.plv"));
  EXPECT_FALSE(fs::exists(frames + "text.plv"));
  EXPECT_EQ(Plv("install", environment).status, 2);
}

}  // namespace
}  // namespace plv
