/*
 * Runs the built plv tool's decode command as a child process and compares its output with what
 * LoadPicture gives in-process. One test checks the PAM and PNG files it writes for a tiny icon;
 * the other checks that a broken input makes it exit with status 1 and print only the error text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "codecs/codec_test_support.h"
#include "codecs/png_decoder.h"

namespace plv {
namespace {

using namespace plv::test;

// Takes the build directory from PLV_BINARY_DIR, else the current directory.
std::string Plv() {
  const char* build = std::getenv("PLV_BINARY_DIR");
  return std::string(build != nullptr ? build : ".") + "/tools/plv/plv";
}

// plv decode writes exactly what LoadFromFile gives: as PAM, or as PNG for a .png name.
TEST(PlvDecode, WritesTheLoadedBitmapAsPamOrPng) {
  TTempDir dir;
  const std::string icon = dir.Path("icon.ico");
  // A 2 x 1 icon: a covered green pixel and an uncovered one.
  std::vector<std::uint8_t> d = {0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 24, 0, 52, 0, 0, 0, 22, 0, 0, 0,
                                 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  // Zero-fills the rest of the 40-byte info header that follows the 22 bytes of icon header and
  // directory entry.
  d.resize(22 + 40, 0);
  // One row of two 24-bit pixels, black then green in blue-green-red order, padded to 8 bytes,
  // then the mask row whose top bit makes pixel 0 transparent.
  d.insert(d.end(), {0, 0, 0, 0, 0xFF, 0, 0, 0, 0x80, 0, 0, 0});
  WriteFile(icon, d);
  const TPixels want = LoadPicture(icon);
  ASSERT_EQ(want.Pixels, (std::vector<TColor32>{0x00FFFFFF, 0xFF00FF00}));

  ASSERT_TRUE(RunCommand(Quote(Plv()) + " decode " + Quote(icon) + " " + Quote(dir.Path("out.pam"))));
  const auto pam = ReadFile(dir.Path("out.pam"));
  const std::string header = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_GE(pam.size(), header.size());
  EXPECT_EQ(std::string(pam.begin(), pam.begin() + header.size()), header);
  // The PAM body is RGBA per pixel: transparent white, then opaque green.
  EXPECT_EQ(std::vector<std::uint8_t>(pam.begin() + header.size(), pam.end()),
            (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 255, 0, 255}));

  // An upper-case .PNG name still selects PNG output.
  ASSERT_TRUE(RunCommand(Quote(Plv()) + " decode " + Quote(icon) + " " + Quote(dir.Path("out.PNG"))));
  const TPngImage png = DecodePngImage(ReadFile(dir.Path("out.PNG")));
  EXPECT_EQ(png.pixels, want.Pixels);
}

// On failure the error's text alone reaches stderr: no library prints anything of its own.
TEST(PlvDecode, FailurePrintsTheErrorTextAndExitsWithOne) {
  TTempDir dir;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string message;
  } cases[] = {
      {"bad.bmp", {'B', 'M'}, "Bitmap image is not valid"},
      {"bad.tif", {'I', 'I', 42, 0, 200, 0, 0, 0, 1, 2, 3}, ""},
      {"bad.jpg", {0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xD9}, ""},
      {"bad.png", {0x89, 'P', 'N', 'G'}, "PNG file is not valid or corrupted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.Path(c.name), c.data);
    const std::string command = Quote(Plv()) + " decode " + Quote(dir.Path(c.name)) + " " +
                                Quote(dir.Path("out.pam")) + " 2> " + Quote(dir.Path("err.txt"));
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const auto err = ReadFile(dir.Path("err.txt"));
    const std::string text(err.begin(), err.end());
    // An empty message means the expected text is whatever LoadPicture raises for the same file.
    const std::string want = c.message.empty() ? ErrorOf([&] { LoadPicture(dir.Path(c.name)); }) : c.message;
    // Exactly the text and one newline: anything else on stderr fails the match.
    EXPECT_EQ(text, want + "\n");
  }
}

}  // namespace
}  // namespace plv
