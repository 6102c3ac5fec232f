#include <array>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/decode_limits.h"
#include "codecs/decoders.h"
#include "codecs/raster_image.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr const char* kInvalid = "PCX image is not valid";
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTrailingPaletteSize = 769;  // 0x0C, then 256 RGB entries

struct THeader {
  int bits = 0;     // per pixel in each plane
  int planes = 0;
  int width = 0;
  int height = 0;
  std::size_t line_bytes = 0;  // per plane
  bool rle = false;
  std::array<TColor32, 16> palette{};  // the header's 16-colour palette
};

THeader ReadHeader(std::span<const std::uint8_t> data) {
  TByteReader r(data);
  THeader h;
  const std::uint8_t manufacturer = r.U8();
  r.U8();  // version
  const std::uint8_t encoding = r.U8();
  h.bits = r.U8();
  const int x_min = r.U16();
  const int y_min = r.U16();
  const int x_max = r.U16();
  const int y_max = r.U16();
  r.Skip(4);  // resolution
  for (TColor32& c : h.palette) {
    const std::uint32_t red = r.U8();
    const std::uint32_t green = r.U8();
    const std::uint32_t blue = r.U8();
    c = 0xFF000000u | (red << 16) | (green << 8) | blue;
  }
  r.U8();  // reserved
  h.planes = r.U8();
  h.line_bytes = r.U16();
  if (!r.Ok() || data.size() < kHeaderSize || manufacturer != 0x0A || encoding > 1 || x_max < x_min || y_max < y_min) throw Error(kInvalid);
  h.rle = encoding == 1;
  h.width = x_max - x_min + 1;
  h.height = y_max - y_min + 1;
  const bool palette_kind = h.planes == 1 && (h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8);
  const bool planar_kind = h.bits == 1 && (h.planes >= 2 && h.planes <= 4);
  const bool rgb_kind = h.bits == 8 && (h.planes == 3 || h.planes == 4);
  if (!(palette_kind || planar_kind || rgb_kind)) throw Error(kInvalid);
  if (h.line_bytes * 8 < static_cast<std::size_t>(h.width) * h.bits) throw Error(kInvalid);
  if (!PictureSizeAllowed(h.width, h.height)) throw Error(kInvalid);
  return h;
}

// The colours of palette pictures: black and white for 1 bit (the header palette of such files is
// often left empty), the trailing 256-entry palette for 8 bits (a grey ramp when the file has
// none), else the header palette.
std::vector<TColor32> Palette(std::span<const std::uint8_t> data, const THeader& h) {
  std::vector<TColor32> palette(256, 0xFF000000u);
  if (h.bits == 1 && h.planes == 1) {
    palette[1] = 0xFFFFFFFFu;
  } else if (h.bits == 8) {
    const bool present = data.size() >= kHeaderSize + kTrailingPaletteSize &&
                         data[data.size() - kTrailingPaletteSize] == 0x0C;
    for (std::uint32_t i = 0; i < 256; ++i) {
      if (present) {
        const std::uint8_t* p = data.data() + data.size() - kTrailingPaletteSize + 1 + i * 3;
        palette[i] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
      } else {
        palette[i] = 0xFF000000u | (i * 0x010101u);
      }
    }
  } else {
    std::copy(h.palette.begin(), h.palette.end(), palette.begin());
  }
  return palette;
}

// All planes of all lines as stored, run-length decoded: a byte with its top two bits set repeats
// the next byte (its low 6 bits) times; runs may cross lines.
std::vector<std::uint8_t> DecodeLines(std::span<const std::uint8_t> data, const THeader& h) {
  const std::size_t total = h.line_bytes * h.planes * static_cast<std::size_t>(h.height);
  const std::size_t available = data.size() - kHeaderSize;
  // A run of 2 bytes stands for at most 63, so the data must be able to hold what the header claims.
  if (total > (h.rle ? available / 2 * 63 + 63 : available)) throw Error(kInvalid);
  std::vector<std::uint8_t> lines(total);
  TByteReader r(data, kHeaderSize);
  if (!h.rle) {
    const auto raw = r.Bytes(total);
    std::copy(raw.begin(), raw.end(), lines.begin());
    return lines;
  }
  std::size_t i = 0;
  while (i < total) {
    std::uint8_t b = r.U8();
    std::size_t count = 1;
    if ((b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      b = r.U8();
    }
    if (!r.Ok()) throw Error(kInvalid);
    for (std::size_t k = 0; k < count && i < total; ++k) lines[i++] = b;
  }
  return lines;
}

}  // namespace

std::unique_ptr<TGraphic> DecodePcx(std::span<const std::uint8_t> data) {
  const THeader h = ReadHeader(data);
  const std::vector<std::uint8_t> lines = DecodeLines(data, h);
  const std::vector<TColor32> palette = Palette(data, h);

  auto picture = std::make_unique<TRasterImage>(h.width, h.height);
  const std::size_t stride = h.line_bytes * h.planes;
  for (int y = 0; y < h.height; ++y) {
    const std::uint8_t* line = lines.data() + static_cast<std::size_t>(y) * stride;
    TColor32* out = picture->ScanLine(y);
    for (int x = 0; x < h.width; ++x) {
      if (h.bits == 8 && h.planes >= 3) {  // one plane each for red, green and blue
        const std::uint32_t red = line[x];
        const std::uint32_t green = line[h.line_bytes + x];
        const std::uint32_t blue = line[2 * h.line_bytes + x];
        out[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        continue;
      }
      // Palette index: packed bits in one plane, or one bit from each plane (plane 0 lowest).
      unsigned index = 0;
      for (int p = 0; p < h.planes; ++p) {
        const std::uint8_t* plane = line + p * h.line_bytes;
        const int bit_offset = x * h.bits;
        const unsigned value = (plane[bit_offset / 8] >> (8 - h.bits - bit_offset % 8)) & ((1u << h.bits) - 1);
        index |= value << (p * h.bits);
      }
      out[x] = palette[index];
    }
  }
  return picture;
}

}  // namespace plv
