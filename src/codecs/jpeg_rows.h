#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pixels.h"

namespace plv {

// A JPEG file decoded one row at a time, top row first, exactly as the picture decoder decodes it
// (full scale, floating-point inverse DCT, block smoothing, 24-bit colour; Adobe CMYK turned into
// colour), so that a caller can use each row and let it go. Every decoding failure raises
// plv::Error "JPEG error #%d" with the library's message number.
class TJpegRowReader {
 public:
  // Reads the header and checks the stated size against kMaxPicturePixels and against what the
  // file's length can hold. Decoding (and the decoder's memory) starts with the first row.
  // The file's bytes in memory; they must outlive the reader.
  explicit TJpegRowReader(std::span<const std::uint8_t> data);
  // The file itself, read piece by piece as the rows need it and never whole; a file that cannot
  // be opened raises the I/O error text.
  explicit TJpegRowReader(const std::string& file_name);
  ~TJpegRowReader();
  TJpegRowReader(const TJpegRowReader&) = delete;
  TJpegRowReader& operator=(const TJpegRowReader&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The content of the first APP1 segment that is an Exif block ("Exif\0\0", then a TIFF
  // structure); empty when the file has none. Valid while the reader lives.
  std::span<const std::uint8_t> ExifBlock() const;

  // Decodes the next row into Width() opaque pixels (the library writes them there directly).
  void ReadRow(TColor32* out);
  // Number of rows read so far.
  int RowsRead() const { return rows_read_; }

 private:
  struct TState;
  void Create();
  template <typename OpenSteps>
  void GuardedOpen(OpenSteps&& open);
  // Reads the header from the source in place; length is the file's.
  void Open(std::uint64_t length);
  std::unique_ptr<TState> state_;
  int width_ = 0;
  int height_ = 0;
  int rows_read_ = 0;
  std::vector<std::uint8_t> samples_;  // a CMYK row before it becomes pixels
};

}  // namespace plv
