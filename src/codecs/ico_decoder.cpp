#include <cstring>
#include <vector>

#include "codecs/byte_reader.h"
#include "codecs/decoders.h"
#include "codecs/dib.h"
#include "codecs/icon.h"
#include "codecs/png_decoder.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr const char* kInvalid = "Icon image is not valid";

struct TEntry {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  std::uint32_t offset = 0;
};

// Which image of a multi-image icon is shown: the largest (by area), and among equally large ones
// the one with the most bits per pixel, the first in the directory on a full tie. The picture is
// shown in a frame at up to several hundred pixels, so the largest, richest image carries the most
// detail; the platform's own choice of a 32 x 32 image for the screen means nothing here.
bool Better(const TEntry& a, const TEntry& b) {
  const long long area_a = static_cast<long long>(a.width) * a.height;
  const long long area_b = static_cast<long long>(b.width) * b.height;
  if (area_a != area_b) return area_a > area_b;
  return a.bit_count > b.bit_count;
}

TEntry ChooseEntry(TByteReader& r, int count) {
  TEntry best;
  for (int i = 0; i < count; ++i) {
    TEntry e;
    const int w = r.U8();
    const int h = r.U8();
    const int colors = r.U8();
    r.U8();  // reserved
    r.U16();  // planes
    e.bit_count = r.U16();
    r.U32();  // size of the image data
    e.offset = r.U32();
    if (!r.Ok()) throw Error(kInvalid);
    e.width = w == 0 ? 256 : w;
    e.height = h == 0 ? 256 : h;
    if (e.bit_count == 0) e.bit_count = colors == 0 ? 8 : colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
    if (i == 0 || Better(e, best)) best = e;
  }
  return best;
}

std::unique_ptr<TIcon> FromPng(std::span<const std::uint8_t> image) {
  TPngImage png;
  try {
    png = DecodePngImage(image);
  } catch (const Error&) {
    throw Error(kInvalid);
  }
  auto icon = std::make_unique<TIcon>(png.width, png.height, true);
  std::memcpy(icon->ColorLine(0), png.pixels.data(), png.pixels.size() * sizeof(TColor32));
  return icon;
}

// The 1-bit AND mask that follows the colour bits, bottom row first, as one byte per pixel
// (1: the surface shows), top row first.
std::vector<std::uint8_t> ReadAndMask(std::span<const std::uint8_t> image, const TDib& dib) {
  const std::size_t width = static_cast<std::size_t>(dib.width);
  const std::size_t height = static_cast<std::size_t>(dib.height);
  const std::size_t row_bytes = (width + 31) / 32 * 4;
  TByteReader r(image, dib.end_of_bits);
  const auto bits = r.Bytes(row_bytes * height);
  if (!r.Ok()) throw Error(kInvalid);
  std::vector<std::uint8_t> mask(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* in = bits.data() + (height - 1 - y) * row_bytes;
    for (std::size_t x = 0; x < width; ++x) mask[y * width + x] = (in[x / 8] >> (7 - x % 8)) & 1;
  }
  return mask;
}

std::unique_ptr<TIcon> FromDib(std::span<const std::uint8_t> image) {
  TDibOptions options;
  options.icon_height = true;
  const std::optional<TDib> dib = DecodePackedDib(image, options);
  if (!dib) throw Error(kInvalid);
  const std::size_t count = dib->pixels.size();
  if (dib->has_alpha) {  // the mask is not used, and some writers leave it out
    auto icon = std::make_unique<TIcon>(dib->width, dib->height, true);
    std::memcpy(icon->ColorLine(0), dib->pixels.data(), count * sizeof(TColor32));
    return icon;
  }
  const std::vector<std::uint8_t> mask = ReadAndMask(image, *dib);
  // A 32-bit image whose alpha is 0 everywhere has no alpha: the AND mask alone says what it
  // covers, so the mask becomes its alpha. Its writers leave the picture's own colours under set
  // mask bits, which as a classic icon would invert the surface there.
  const bool mask_as_alpha = dib->has_alpha_channel;
  auto icon = std::make_unique<TIcon>(dib->width, dib->height, mask_as_alpha);
  TColor32* colors = icon->ColorLine(0);
  for (std::size_t i = 0; i < count; ++i) {
    if (mask_as_alpha) {
      colors[i] = (dib->pixels[i] & 0x00FFFFFFu) | (mask[i] != 0 ? 0u : 0xFF000000u);
    } else {
      colors[i] = dib->pixels[i];
      icon->MaskLine(0)[i] = mask[i];
    }
  }
  return icon;
}

}  // namespace

std::unique_ptr<TGraphic> DecodeIco(std::span<const std::uint8_t> data) {
  TByteReader r(data);
  const std::uint16_t reserved = r.U16();
  const std::uint16_t type = r.U16();
  const std::uint16_t count = r.U16();
  if (!r.Ok() || reserved != 0 || type != 1 || count == 0) throw Error(kInvalid);
  const TEntry entry = ChooseEntry(r, count);
  if (entry.offset >= data.size()) throw Error(kInvalid);
  // Writers get the size field wrong often enough: the image may use whatever the file holds
  // from its offset on.
  const auto image = data.subspan(entry.offset);
  static constexpr std::uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
  if (image.size() >= 4 && std::memcmp(image.data(), kPngSignature, 4) == 0) return FromPng(image);
  return FromDib(image);
}

}  // namespace plv
