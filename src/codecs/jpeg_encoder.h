#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixels.h"

namespace plv {

class TBitmap;
class TMemoryStream;

// Encodes the colour of width x height pixels (rows top first, no padding; alpha is not part of the
// stream) as a JPEG stream with libjpeg: its standard defaults (JFIF header, 2x2 chroma
// subsampling, standard Huffman tables), the floating-point forward DCT, the quality with baseline
// quantisation tables, sequential. The result equals "cjpeg -quality Q -dct float -baseline" of
// the same 24-bit pixels byte for byte. An empty picture gives an empty stream. Raises
// plv::Error("JPEG error #%d") on a library error.
std::vector<std::uint8_t> EncodeJpeg(const TColor32* pixels, int width, int height, int quality);
// The same for the pixels of a platform bitmap.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);

// The JPEG picture the picture store writes: take a bitmap, set the quality, compress, save.
class TJPEGImage {
 public:
  static constexpr int kDefaultQuality = 90;

  void Assign(const TBitmap& bitmap);
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality) { quality_ = quality; }
  // Encodes the assigned pixels; what Assign took is released.
  void Compress();

  const std::vector<std::uint8_t>& Data() const { return data_; }
  void SaveToStream(TMemoryStream& stream) const;
  // Writes the stream to the file, replacing it; raises the I/O error text on failure.
  void SaveToFile(const std::string& file_name) const;

 private:
  int quality_ = kDefaultQuality;
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor32> pixels_;  // a copy of the assigned pixels
  std::vector<std::uint8_t> data_;
};

}  // namespace plv
