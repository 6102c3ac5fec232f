#include <algorithm>
#include <string>
#include <vector>

#include "codecs/bitmap.h"
#include "codecs/byte_reader.h"
#include "codecs/decoders.h"
#include "platform/error.h"
#include "platform/io_error.h"

namespace plv {

namespace {

// Data that ends before the picture does fails as a read past the end of the file would.
[[noreturn]] void FailShort() { RaiseIoError(ioReadBeyondEnd); }

TColor32 ReadPixel(const std::uint8_t* p, std::size_t bytes) {
  const TColor32 alpha = bytes == 4 ? static_cast<TColor32>(p[3]) << 24 : 0;
  return alpha | (p[2] << 16) | (p[1] << 8) | p[0];
}

// Run-length packets into the whole picture: a header byte with the high bit set repeats the one
// pixel value that follows (low 7 bits + 1) times, a clear high bit is followed by (low 7 bits + 1)
// literal pixel values. Packets may cross rows; a run that passes the end is cut there.
void DecodeRle(TByteReader& r, std::size_t bytes, std::vector<TColor32>& out) {
  std::size_t i = 0;
  while (i < out.size()) {
    const std::uint8_t header = r.U8();
    const std::size_t count = (header & 0x7F) + 1u;
    if (header & 0x80) {
      const auto value = r.Bytes(bytes);
      if (!r.Ok()) FailShort();
      const TColor32 c = ReadPixel(value.data(), bytes);
      for (std::size_t k = 0; k < count && i < out.size(); ++k) out[i++] = c;
    } else {
      // Only the values that still fit are needed: the picture ends inside this packet otherwise.
      const std::size_t used = std::min(count, out.size() - i);
      const auto values = r.Bytes(used * bytes);
      if (!r.Ok()) FailShort();
      for (std::size_t k = 0; k < used; ++k) out[i++] = ReadPixel(values.data() + k * bytes, bytes);
    }
  }
}

}  // namespace

std::unique_ptr<TGraphic> DecodeTga(std::span<const std::uint8_t> data) {
  TByteReader r(data);
  const std::uint8_t id_length = r.U8();
  const std::uint8_t color_map_type = r.U8();
  const std::uint8_t image_type = r.U8();
  r.Skip(5 + 4);  // colour map fields, origin
  const std::uint16_t width = r.U16();
  const std::uint16_t height = r.U16();
  const std::uint8_t depth = r.U8();
  const std::uint8_t descriptor = r.U8();
  if (!r.Ok()) FailShort();
  if (color_map_type != 0) throw Error("ColorMapped TGA unsupported");
  if (depth != 24 && depth != 32) throw Error("Unsupported TGA ImageType");
  r.Skip(id_length);
  if (!r.Ok()) FailShort();

  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(depth == 32 ? pf32bit : pf24bit);
  if (image_type == 0) return bitmap;  // no image data: an empty picture
  if (image_type != 2 && image_type != 10) throw Error("Unsupported TGA ImageType " + std::to_string(image_type));
  if (width == 0 || height == 0) return bitmap;

  const std::size_t bytes = depth / 8;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  // The data must be able to hold the picture: every pixel stored, or up to 128 pixels per run
  // packet of 1 + bytes bytes.
  const std::size_t most = image_type == 2 ? r.Remaining() / bytes : r.Remaining() / (1 + bytes) * 128;
  if (pixels > most) FailShort();
  bitmap->SetSize(width, height);  // raises for sizes beyond what a picture may have

  std::vector<TColor32> stored(pixels);
  if (image_type == 2) {
    const auto values = r.Bytes(pixels * bytes);
    for (std::size_t i = 0; i < pixels; ++i) stored[i] = ReadPixel(values.data() + i * bytes, bytes);
  } else {
    DecodeRle(r, bytes, stored);
  }

  const bool top_down = (descriptor & 0x20) != 0;  // the right-to-left bit is ignored
  for (int y = 0; y < height; ++y) {
    const int source_row = top_down ? y : height - 1 - y;
    std::copy_n(stored.data() + static_cast<std::size_t>(source_row) * width, width, bitmap->ScanLine(y));
  }
  return bitmap;
}

}  // namespace plv
