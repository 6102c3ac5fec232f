/*
 * Converts between a PNG file on disk, an in-memory RGB image and the bytes of a 24-bit Windows
 * bitmap, and reads the picture size a bitmap header states. ReadPngAsRgb drives libpng with
 * setjmp-based error handling. The error callback stores libpng's message in a TPngError and
 * long-jumps back; the structures are then freed and an Error naming the file is thrown.
 * EncodeBmp24 builds its headers with the little-endian Put helpers, and BmpSize reads header
 * fields back with Get32; the functions share no state.
 */
#include "bitmap_files.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/error.h"

namespace plv::tool {

namespace {

// Passed to png_set_user_limits, so a PNG wider or taller than this fails inside png_read_info and
// is reported as a damaged file.
constexpr std::uint32_t kMaxSide = 16384;

// Deleter that lets unique_ptr close the file on every exit, including each throw below.
struct TFileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Carries libpng's error text from OnPngError to the setjmp branch; its address is registered as
// the error pointer when the read struct is created.
struct TPngError {
  std::string text;
};

// Must not return to libpng: it records the message and jumps back to the setjmp in ReadPngAsRgb.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<TPngError*>(png_get_error_ptr(png));
  error->text = message;
  png_longjmp(png, 1);
}

// Warnings are dropped, so a readable file with minor problems loads silently.
void OnPngWarning(png_structp, png_const_charp) {}

// Little-endian, low byte first; only the low 16 bits are written, so 0x1234 becomes 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Reads four little-endian bytes at at..at+3, so the caller must have checked the length; the
// result is signed, so a top-down height comes out negative.
std::int32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                                   static_cast<std::uint32_t>(b[at + 2]) << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

TRgbImage ReadPngAsRgb(const std::string& path) {
  std::unique_ptr<std::FILE, TFileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Error(path + ": cannot be opened");
  unsigned char signature[8] = {};
  // The signature is checked before libpng is involved, so a non-PNG file gets its own message
  // instead of a libpng error.
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
    throw Error(path + ": not a PNG file");
  }

  TPngError error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  // One null check covers both allocations, because info stays null when png could not be created.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw Error(path + ": out of memory");
  }
  TRgbImage image;
  std::vector<png_bytep> rows;
  // Everything libpng may jump out of stays in plain locals declared above this point.
  if (setjmp(png_jmpbuf(png))) {
    // Reached by longjmp from OnPngError at any later libpng call; the file is closed by its
    // unique_ptr as the exception unwinds.
    png_destroy_read_struct(&png, &info, nullptr);
    throw Error(path + ": damaged PNG file (" + error.text + ")");
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_init_io(png, file.get());
  // Tells libpng the 8 signature bytes were already consumed from the stream.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_set_expand(png);  // palette to RGB, low grey depths to 8 bits, tRNS to alpha
  // 16-bit channels become 8-bit, and alpha is removed without blending against any background.
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Makes png_read_image return finished rows for interlaced files instead of single passes.
  png_set_interlace_handling(png);
  // Must follow the transforms so that the row size read below reflects them.
  png_read_update_info(png, info);

  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  // After the transforms each row should hold exactly 3 bytes per pixel (width 100 gives 300); any
  // other layout is refused rather than overrunning the row buffers.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(image.width) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw Error(path + ": unexpected PNG layout");
  }
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  rows.resize(image.height);
  // Row pointers into one contiguous buffer, top row first and unpadded, as TRgbImage requires.
  for (int y = 0; y < image.height; ++y) rows[y] = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

std::vector<std::uint8_t> EncodeBmp24(const TRgbImage& image) {
  // Each row is rounded up to a multiple of 4 bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 =
  // 16, so one pad byte.
  const std::uint32_t row_size = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  const std::uint32_t pixel_bytes = row_size * static_cast<std::uint32_t>(image.height);
  // 14-byte file header plus the 40-byte info header, so the pixels start at offset 54.
  constexpr std::uint32_t kHeaders = 14 + 40;
  std::vector<std::uint8_t> out;
  out.reserve(kHeaders + pixel_bytes);
  out.push_back('B');
  out.push_back('M');
  // Total file size; a 5 x 2 picture gives 54 + 16 * 2 = 86.
  Put32(out, kHeaders + pixel_bytes);
  Put32(out, 0);
  Put32(out, kHeaders);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(image.width));
  Put32(out, static_cast<std::uint32_t>(image.height));  // positive: bottom row first
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, pixel_bytes);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
    for (int x = 0; x < image.width; ++x) {
      // BMP stores each pixel as blue, green, red, so the RGB bytes are written in reverse.
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < row_size; ++pad) out.push_back(0);
  }
  return out;
}

std::optional<TBmpSize> BmpSize(std::span<const std::uint8_t> bytes) {
  // 26 bytes cover the 14-byte file header and the width and height fields at offsets 18 to 25.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::int32_t header_size = Get32(bytes, 14);
  if (header_size == 12) {  // the old OS/2 core header: 16-bit sizes
    return TBmpSize{bytes[18] | bytes[19] << 8, bytes[20] | bytes[21] << 8};
  }
  // Every other header of at least 40 bytes keeps width and height at offsets 18 and 22.
  if (header_size < 40) return std::nullopt;
  const std::int32_t width = Get32(bytes, 18);
  const std::int32_t height = Get32(bytes, 22);
  // INT32_MIN is refused because negating it overflows.
  if (width < 0 || height == INT32_MIN) return std::nullopt;
  // A negative height marks a top-down file; -480 is reported as 480.
  return TBmpSize{width, height < 0 ? -height : height};
}

}  // namespace plv::tool
