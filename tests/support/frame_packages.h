#pragma once

// Frame packages for tests: small BMP pictures made in code, in an archive as the frame author's
// tool makes it, behind a header and a shift written out in the test (support/package_bytes.h).

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frames/package_format.h"
#include "frames/package_writer.h"
#include "platform/pixels.h"
#include "support/package_bytes.h"

namespace plv::test {

using PixelFn = std::function<TColor32(int x, int y)>;

// A 24-bit BMP file (bottom-up rows padded to 4 bytes) of the pixels' colour bytes.
inline std::vector<std::uint8_t> Bmp24(int width, int height, const PixelFn& pixel) {
  const auto put = [](std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t row_size = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t pixel_bytes = row_size * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> out = {'B', 'M'};
  put(out, 54 + pixel_bytes, 4);
  put(out, 0, 4);
  put(out, 54, 4);
  put(out, 40, 4);
  put(out, static_cast<std::uint32_t>(width), 4);
  put(out, static_cast<std::uint32_t>(height), 4);
  put(out, 1, 2);
  put(out, 24, 2);
  put(out, 0, 4);
  put(out, pixel_bytes, 4);
  put(out, 2835, 4);
  put(out, 2835, 4);
  put(out, 0, 4);
  put(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) put(out, pixel(x, y) & 0x00FFFFFF, 3);
    for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < row_size; ++pad) out.push_back(0);
  }
  return out;
}

inline PixelFn Solid(TColor32 colour) {
  return [colour](int, int) { return colour; };
}

// The entries of a frame: name ("Fo.bmp", "Sh.bmp", "Sht.bmp", ...) and bytes.
using FrameEntries = std::map<std::string, std::vector<std::uint8_t>>;

// A frame of width x height: an outline whose key colour (white) cuts the four corner pixels and
// whose rest is black; a half-transparent shadow, a faint sheen, and a brown frame 2 pixels wide
// (its mask white there, black inside).
inline FrameEntries SimpleFrame(int width, int height) {
  const auto outline = [width, height](int x, int y) -> TColor32 {
    const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
    return corner ? 0xFFFFFF : 0x000000;
  };
  const auto border = [width, height](int x, int y) -> TColor32 {
    return x < 2 || y < 2 || x >= width - 2 || y >= height - 2 ? 0xFFFFFF : 0x000000;
  };
  return {
      {"Fo.bmp", Bmp24(width, height, outline)},
      {"Sh.bmp", Bmp24(width, height, Solid(0x202020))},  {"Sht.bmp", Bmp24(width, height, Solid(0x808080))},
      {"Gs.bmp", Bmp24(width, height, Solid(0xFFFFFF))},  {"Gst.bmp", Bmp24(width, height, Solid(0x101010))},
      {"Fr.bmp", Bmp24(width, height, Solid(0x8B4513))},  {"Frt.bmp", Bmp24(width, height, border)},
  };
}

// What the window shows inside SimpleFrame's border, from the blend rules (each channel
// (F * w + B * (256 - w) + 128) >> 8, w = ((master + 1) * alpha) >> 8), over the black background
// 0xFF000000. The layers are uniform, so stretching them by two rows changes no pixel.
//   Sh 0x202020, alpha 0x80 (its grey mask), master 255: w = 128;
//      colour (0x20 * 128 + 0 + 128) >> 8 = 0x10, alpha (0x80 * 128 + 0xFF * 128 + 128) >> 8 = 0xC0
//   Gs 0xFFFFFF, alpha 0x10, master 200: w = (201 * 16) >> 8 = 12;
//      colour (0xFF * 12 + 0x10 * 244 + 128) >> 8 = 0x1B, alpha (0x10 * 12 + 0xC0 * 244 + 128) >> 8 = 0xB8
//   Fr: its mask is black inside, alpha 0: skipped.
inline constexpr TColor32 kSimpleFrameInside = 0xB81B1B1B;

inline void WriteFramePackage(const std::string& path, const FrameEntries& entries, bool usable = true) {
  std::vector<TPackageEntry> list;
  for (const auto& [name, bytes] : entries) list.push_back({name, bytes});
  const std::vector<std::uint8_t> package = PackageBytes(BuildPackageArchive(list, ArchivePassword()), usable ? 1 : 0);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(package.data()),
                                              static_cast<std::streamsize>(package.size()));
}

}  // namespace plv::test
