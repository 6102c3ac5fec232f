/*
 * Decodes a BMP file: the DIB header and colour table follow the 14-byte file header, the pixels
 * start at its bits offset, and DecodeDib's defaults for picture files turn both into a 24- or
 * 32-bit platform bitmap.
 */
#include "codecs/bitmap.h"
#include "codecs/decoders.h"
#include "codecs/dib.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

std::unique_ptr<TBitmap> DecodeBmpBitmap(std::span<const std::uint8_t> data, std::size_t* consumed) {
  static constexpr const char* kInvalid = "Bitmap image is not valid";
  if (data.size() < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') throw Error(kInvalid);
  // The file header's size field is often wrong and is not needed; the bits offset is.
  const std::size_t bits_offset = static_cast<std::size_t>(data[10]) | (static_cast<std::size_t>(data[11]) << 8) |
                                  (static_cast<std::size_t>(data[12]) << 16) |
                                  (static_cast<std::size_t>(data[13]) << 24);
  // An offset inside the file header or past the data is refused; an offset at the very end leaves
  // DecodeDib no bits for a non-empty picture.
  if (bits_offset < kFileHeaderSize || bits_offset > data.size()) throw Error(kInvalid);
  std::optional<TDib> dib = DecodeDib(data.subspan(kFileHeaderSize), data.subspan(bits_offset), TDibOptions{});
  if (!dib) throw Error(kInvalid);

  if (!dib->has_alpha_channel) {
    for (TColor32& c : dib->pixels) c &= 0x00FFFFFFu;  // a 24-bit bitmap has no fourth byte
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Adopt(dib->width, dib->height, std::move(dib->pixels));
  bitmap->SetPixelFormat(dib->has_alpha_channel ? pf32bit : pf24bit);
  // end_of_bits counts from the bits offset, so adding the two gives a position in the whole file.
  if (consumed != nullptr) *consumed = bits_offset + dib->end_of_bits;
  return bitmap;
}

std::unique_ptr<TGraphic> DecodeBmp(std::span<const std::uint8_t> data) { return DecodeBmpBitmap(data); }

}  // namespace plv
