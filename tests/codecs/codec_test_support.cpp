/*
 * Shared helpers for the codec tests: test data paths, a self-removing temporary folder, shell
 * commands, whole-file reads and writes, and netpbm pictures as TPixels. A typical check runs a
 * reference program with RunCommand into a TTempDir path, reads its output with ReadNetpbm, loads
 * the same file with LoadPicture and compares the two with Difference. Every reader and writer
 * here packs pixels as 0xAARRGGBB, top row first.
 */
#include "codecs/codec_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "raster/bitmap32.h"
#include "support/reference_tools.h"

namespace plv::test {

// Without PLV_TESTDATA the path is relative, so it then depends on the working directory.
std::string TestData(const std::string& relative) {
  const char* root = std::getenv("PLV_TESTDATA");
  return std::string(root != nullptr ? root : "tests/data") + "/" + relative;
}

TTempDir::TTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/plv-codecs-XXXXXX";
  // mkdtemp replaces the six X characters in place and creates the folder, which is why pattern is
  // passed as writable data and then kept as the path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  // The error_code overload does not throw, so the destructor cannot throw during unwinding.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool HaveProgram(const std::string& program) { return HaveTool(program); }

bool RunCommand(const std::string& command_line) {
  // The parentheses make the redirection cover the whole line, including pipes or redirects inside
  // it. A nonzero exit status gives false.
  return std::system(("( " + command_line + " ) >/dev/null 2>&1").c_str()) == 0;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot read " + path);
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  // An empty vector counts as written, so an empty file is still created. fclose is checked
  // because buffered data may fail only when flushed.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

namespace {

// The next whitespace-separated token of a netpbm header; comments skipped.
std::string Token(const std::vector<std::uint8_t>& d, std::size_t& i) {
  // Loops because whitespace and '#' comment lines may alternate. At the end of the data it
  // returns "".
  for (;;) {
    while (i < d.size() && std::isspace(d[i])) ++i;
    if (i < d.size() && d[i] == '#') {
      while (i < d.size() && d[i] != '\n') ++i;
      continue;
    }
    break;
  }
  std::string t;
  while (i < d.size() && !std::isspace(d[i])) t += static_cast<char>(d[i++]);
  return t;
}

}  // namespace

TPixels ReadNetpbm(const std::string& path, const std::function<std::uint8_t(unsigned)>& reduce16) {
  const std::vector<std::uint8_t> d = ReadFile(path);
  std::size_t i = 0;
  const std::string magic = Token(d, i);
  TPixels p;
  int depth = 0;
  int maxval = 0;
  if (magic == "P7") {
    // The empty-key test ends the loop at the end of the data when ENDHDR is missing. Unknown keys
    // such as TUPLTYPE are dropped along with their values.
    for (std::string key; (key = Token(d, i)) != "ENDHDR" && !key.empty();) {
      const std::string value = Token(d, i);
      if (key == "WIDTH") p.Width = std::stoi(value);
      if (key == "HEIGHT") p.Height = std::stoi(value);
      if (key == "DEPTH") depth = std::stoi(value);
      if (key == "MAXVAL") maxval = std::stoi(value);
    }
  } else if (magic == "P6" || magic == "P5") {
    p.Width = std::stoi(Token(d, i));
    p.Height = std::stoi(Token(d, i));
    maxval = std::stoi(Token(d, i));
    depth = magic == "P6" ? 3 : 1;
  } else {
    throw std::runtime_error(path + " is not a netpbm file");
  }
  // Token stopped on the one whitespace byte that ends the header. Skipping more could swallow
  // sample bytes that look like whitespace.
  ++i;  // the single whitespace after the header
  const int sample_bytes = maxval > 255 ? 2 : 1;
  // Two-byte samples are big-endian. Without reduce16 the high byte is kept, so 0x1234 gives 0x12.
  auto sample = [&](std::size_t at) -> std::uint32_t {
    if (sample_bytes == 1) return d.at(at);
    const unsigned v = (d.at(at) << 8) | d.at(at + 1);
    return reduce16 ? reduce16(v) : v >> 8;
  };
  p.Pixels.resize(static_cast<std::size_t>(p.Width) * p.Height);
  for (std::size_t k = 0; k < p.Pixels.size(); ++k) {
    const std::size_t at = i + k * depth * sample_bytes;
    std::uint32_t r, g, b, a = 255;
    // Grey depths copy one sample into all three colour channels. Alpha stays 255 unless depth 2
    // or 4 stores it.
    if (depth <= 2) {
      r = g = b = sample(at);
      if (depth == 2) a = sample(at + sample_bytes);
    } else {
      r = sample(at);
      g = sample(at + sample_bytes);
      b = sample(at + 2 * sample_bytes);
      if (depth == 4) a = sample(at + 3 * sample_bytes);
    }
    p.Pixels[k] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  return p;
}

void WritePam(const std::string& path, const TPixels& picture) {
  std::ostringstream header;
  header << "P7\nWIDTH " << picture.Width << "\nHEIGHT " << picture.Height
         << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  const std::string h = header.str();
  std::vector<std::uint8_t> bytes(h.begin(), h.end());
  for (TColor32 c : picture.Pixels) {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                               static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(AlphaOf(c))});
  }
  WriteFile(path, bytes);
}

void WritePpm(const std::string& path, const TPixels& picture) {
  const std::string h = "P6\n" + std::to_string(picture.Width) + " " + std::to_string(picture.Height) + "\n255\n";
  std::vector<std::uint8_t> bytes(h.begin(), h.end());
  for (TColor32 c : picture.Pixels) {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                               static_cast<std::uint8_t>(BlueOf(c))});
  }
  WriteFile(path, bytes);
}

TPixels Pattern(int width, int height, bool with_alpha) {
  TPixels p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // max(..., 1) avoids dividing by zero on 1-wide or 1-high pictures. For width 16, x = 15
      // gives 15 * 255 / 15 = 255.
      const std::uint32_t r = (x * 255 / std::max(width - 1, 1)) & 0xFF;
      const std::uint32_t g = (y * 255 / std::max(height - 1, 1)) & 0xFF;
      const std::uint32_t b = ((x * 7 + y * 13) * 5) & 0xFF;
      std::uint32_t a = 255;
      // For width 16, x 0..3 get alpha 0, x 4..7 get 255, and x 8 at y 0 gets 88.
      if (with_alpha) a = x < width / 4 ? 0 : x < width / 2 ? 255 : (y * 37 + x * 11) & 0xFF;
      p.Pixels.push_back((a << 24) | (r << 16) | (g << 8) | b);
    }
  }
  return p;
}

TPixels LoadPicture(const std::string& path) {
  TBitmap32 bitmap;
  bitmap.LoadFromFile(path);
  TPixels p{bitmap.Empty() ? 0 : bitmap.Width(), bitmap.Empty() ? 0 : bitmap.Height(), {}};
  if (!bitmap.Empty()) p.Pixels.assign(bitmap.Bits(), bitmap.Bits() + bitmap.PixelCount());
  return p;
}

std::string Difference(const TPixels& have, const TPixels& want, TColor32 mask) {
  char text[160];
  // Sizes are checked first so that At never indexes past either picture.
  if (have.Width != want.Width || have.Height != want.Height) {
    std::snprintf(text, sizeof text, "size: have %d x %d, want %d x %d", have.Width, have.Height, want.Width,
                  want.Height);
    return text;
  }
  for (int y = 0; y < have.Height; ++y) {
    for (int x = 0; x < have.Width; ++x) {
      // XOR marks the differing bits and the mask keeps only the compared channels. Only the first
      // mismatch is reported, in row order.
      if (((have.At(x, y) ^ want.At(x, y)) & mask) != 0) {
        std::snprintf(text, sizeof text, "at (%d, %d) have 0x%08X, want 0x%08X", x, y, have.At(x, y) & mask,
                      want.At(x, y) & mask);
        return text;
      }
    }
  }
  return "";
}

}  // namespace plv::test
