/*
 * Writes a 32-bit bitmap as a PAM or as an 8-bit RGBA PNG, both fed from the same unpacked byte
 * array, and tells from an output name which of the two formats to use.
 */
#include "picture_files.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "platform/ascii_case.h"
#include "raster/bitmap32.h"

namespace plv::tool {

namespace {

// Rows top to bottom, each pixel red, green, blue, alpha.
std::vector<std::uint8_t> RgbaBytes(const TBitmap32& bitmap) {
  std::vector<std::uint8_t> bytes;
  // An empty bitmap gives no bytes, so WritePam writes only its 0 x 0 header.
  if (bitmap.Empty()) return bytes;
  // Four bytes per pixel: a 128 x 96 bitmap gives 49152 bytes.
  bytes.reserve(bitmap.PixelCount() * 4);
  for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
    const TColor32 c = bitmap.Bits()[i];
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                               static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(AlphaOf(c))});
  }
  return bytes;
}

}  // namespace

bool WritePam(std::FILE* file, const TBitmap32& bitmap) {
  const int width = bitmap.Empty() ? 0 : bitmap.Width();
  const int height = bitmap.Empty() ? 0 : bitmap.Height();
  std::fprintf(file, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
  const std::vector<std::uint8_t> bytes = RgbaBytes(bitmap);
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WritePng(std::FILE* file, const TBitmap32& bitmap) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> bytes = RgbaBytes(bitmap);
  std::vector<png_bytep> rows(static_cast<std::size_t>(bitmap.Height()));
  // Each row pointer points into bytes, Width * 4 bytes apart, so bytes must live until
  // png_write_image has run.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = bytes.data() + y * bitmap.Width() * 4;
  // libpng reports an error by jumping back to this setjmp, and a null info also lands here; both
  // paths free the structs and return false.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EndsWithPng(const std::string& name) {
  // Only the last four characters decide: "out.PNG" matches, while "png" is too short.
  return name.size() >= 4 && EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".png");
}

}  // namespace plv::tool
