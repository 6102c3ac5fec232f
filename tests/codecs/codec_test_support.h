#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixels.h"
#include "support/error_text.h"

namespace plv::test {

// ImageMagick's convert from the Debian package, by its path: the reference decoder and the maker
// of fixtures.
inline constexpr const char* kImageMagick = "/usr/bin/convert";

// A picture as plain data: Width x Height pixels 0xAARRGGBB, top row first.
struct TPixels {
  int Width = 0;
  int Height = 0;
  std::vector<TColor32> Pixels;

  TColor32 At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// A path below PLV_TESTDATA.
std::string TestData(const std::string& relative);

// A fresh folder for one test, removed with everything in it at the end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// True when the program exists (an absolute path, or a name found on PATH). When it does not and
// PLV_REQUIRE_TOOLS is set, the running test fails too (support/reference_tools.h).
bool HaveProgram(const std::string& program);
// Runs a shell command line with its output discarded; true when it exits with 0.
bool RunCommand(const std::string& command_line);
// The shell-quoted form of a text.
std::string Quote(const std::string& text);

std::vector<std::uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Netpbm files: P5, P6 and P7 (GRAYSCALE, GRAYSCALE_ALPHA, RGB, RGB_ALPHA) with MAXVAL 255, or
// 65535 whose samples go through reduce16 (default: the high byte).
TPixels ReadNetpbm(const std::string& path, const std::function<std::uint8_t(unsigned)>& reduce16 = {});
void WritePam(const std::string& path, const TPixels& picture);  // RGB_ALPHA
void WritePpm(const std::string& path, const TPixels& picture);  // colour only

// A test pattern with every channel varying, opaque unless with_alpha (then alpha varies too,
// with some pixels fully transparent and some opaque).
TPixels Pattern(int width, int height, bool with_alpha = false);

// Loads a file exactly as the program does (TBitmap32::LoadFromFile) and returns its pixels.
TPixels LoadPicture(const std::string& path);

// "" when equal in the channels of mask, else "at (x, y) have 0x..., want 0x..." or a size text.
std::string Difference(const TPixels& have, const TPixels& want, TColor32 mask = 0xFFFFFFFFu);

}  // namespace plv::test
