/*
 * Turns pixels into a JPEG stream with libjpeg, and supports TJPEGImage, which copies a bitmap,
 * compresses it and writes the stream out. EncodeJpeg creates a compressor that carries the error
 * manager and runs the setjmp-guarded Compress. It then destroys the compressor and frees the
 * library's output buffer on success and on error alike, and either copies the bytes into a vector
 * or raises the error text. A TJPEGImage needs Assign and then Compress before Data, SaveToStream
 * or SaveToFile have any bytes to give. Compress drops the pixel copy.
 */
#include "codecs/jpeg_encoder.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "codecs/bitmap.h"
#include "codecs/jpeg_error.h"
#include "platform/error.h"
#include "platform/io_error.h"
#include "platform/memory_stream.h"

namespace plv {

namespace {

// The colour space whose samples are TColor32 pixels in memory, the fourth byte (alpha) ignored:
// the library reads the pixels in place, with the same arithmetic as from plain RGB rows.
constexpr J_COLOR_SPACE kPixelColorSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Lives in EncodeJpeg's frame rather than Compress's, so the output buffer pointer and size
// written by the library are still there after a longjmp out of Compress.
struct TEncoder {
  jpeg_compress_struct info;
  TJpegErrorManager errors;
  unsigned char* buffer = nullptr;  // libjpeg's growing output buffer
  unsigned long size = 0;
};

// Returns false after a library error. Keeps no objects with destructors (see jpeg_error.h).
bool Compress(TEncoder& e, const TColor32* pixels, int width, int height, int quality) {
  // A library error longjmps back here with a nonzero value and leaves the compressor half done;
  // EncodeJpeg still destroys it.
  if (setjmp(e.errors.jump) != 0) return false;
  jpeg_mem_dest(&e.info, &e.buffer, &e.size);
  e.info.image_width = static_cast<JDIMENSION>(width);
  e.info.image_height = static_cast<JDIMENSION>(height);
  // Four bytes per pixel are read in place, so rows need no conversion; the input colour space
  // must be set before jpeg_set_defaults, which reads it.
  e.info.input_components = 4;
  e.info.in_color_space = kPixelColorSpace;
  jpeg_set_defaults(&e.info);
  e.info.dct_method = JDCT_FLOAT;
  jpeg_set_quality(&e.info, quality, TRUE);
  jpeg_start_compress(&e.info, TRUE);
  // The library advances next_scanline by one for each row written, so the loop ends after height
  // rows.
  while (e.info.next_scanline < e.info.image_height) {
    const TColor32* pixel_row = pixels + static_cast<std::size_t>(e.info.next_scanline) * static_cast<std::size_t>(width);
    auto row = reinterpret_cast<JSAMPROW>(const_cast<TColor32*>(pixel_row));
    jpeg_write_scanlines(&e.info, &row, 1);
  }
  jpeg_finish_compress(&e.info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const TColor32* pixels, int width, int height, int quality) {
  if (width <= 0 || height <= 0) return {};
  TEncoder e;
  e.info.err = InstallJpegErrorManager(e.errors);
  jpeg_create_compress(&e.info);
  const bool ok = Compress(e, pixels, width, height, quality);
  jpeg_destroy_compress(&e.info);
  // Taken after destruction so the buffer is released with std::free whether Compress succeeded or
  // failed.
  std::unique_ptr<unsigned char, decltype(&std::free)> buffer(e.buffer, &std::free);
  if (!ok) throw Error(JpegErrorText(e.errors.code));
  return std::vector<std::uint8_t>(e.buffer, e.buffer + e.size);
}

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality) {
  if (bitmap.Empty()) return {};
  return EncodeJpeg(bitmap.Bits(), bitmap.Width(), bitmap.Height(), quality);
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
  pixels_.assign(bitmap.Bits(), bitmap.Bits() + (bitmap.Empty() ? 0 : bitmap.PixelCount()));
  width_ = bitmap.Empty() ? 0 : bitmap.Width();
  height_ = bitmap.Empty() ? 0 : bitmap.Height();
  data_.clear();
}

void TJPEGImage::Compress() {
  data_ = EncodeJpeg(pixels_.data(), width_, height_, quality_);
  // Swapping with an empty vector releases the capacity, which clear would keep.
  std::vector<TColor32>().swap(pixels_);
}

void TJPEGImage::SaveToStream(TMemoryStream& stream) const { stream.Write(data_.data(), data_.size()); }

void TJPEGImage::SaveToFile(const std::string& file_name) const {
  std::FILE* file = std::fopen(file_name.c_str(), "wb");
  if (file == nullptr) RaiseIoErrorFromErrno(errno);
  // An empty stream writes nothing and counts as written; errno is saved before fclose can change
  // it.
  const bool written = data_.empty() || std::fwrite(data_.data(), 1, data_.size(), file) == data_.size();
  const int write_errno = errno;
  if (std::fclose(file) != 0 || !written) RaiseIoErrorFromErrno(written ? errno : write_errno);
}

}  // namespace plv
