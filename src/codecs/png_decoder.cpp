/*
 * Decodes PNG files with libpng into 32-bit ARGB pixels and flattens them onto an opaque picture.
 * DecodePngImage first checks the header chunk itself, then RunLibpng reads through a TReadState
 * that libpng reaches as both its I/O pointer and its error pointer. Any libpng error longjmps
 * back into RunLibpng, which returns false, and the caller throws kCorrupt. libpng transforms make
 * every row 8-bit RGBA, which DecodePngImage repacks into ARGB words; DecodePng then blends each
 * pixel over the file's bKGD colour or black.
 */
#include "codecs/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "codecs/decode_limits.h"
#include "codecs/decoders.h"
#include "codecs/raster_image.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr const char* kCorrupt = "PNG file is not valid or corrupted";

// Deflate cannot expand data by more than about 1032:1, so a file of n bytes holds at most this
// many bytes of filtered rows.
constexpr std::uint64_t kMaxInflateRatio = 1100;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Checks the header chunk ourselves, so that its faults get their own messages and sizes are
// bounded before libpng allocates anything.
void CheckHeaderChunk(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Needs the 8-byte signature, the IHDR length and type (8 bytes) and its 13 data bytes: 29 bytes
  // in all.
  if (data.size() < 8 + 8 + 13 || std::memcmp(data.data(), kSignature, 8) != 0 ||
      BigEndian32(data.data() + 8) != 13 || std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
    throw Error(kCorrupt);
  }
  const std::uint8_t* h = data.data() + 16;
  const std::uint32_t width = BigEndian32(h);
  const std::uint32_t height = BigEndian32(h + 4);
  const int depth = h[8];
  const int color_type = h[9];
  const int interlace = h[12];
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) throw Error("Invalid bit depth");
  bool depth_fits = false;
  // Grey allows any depth, palette at most 8, the other colour types 8 or 16; an unknown colour
  // type keeps depth_fits false.
  switch (color_type) {
    case 0:
      depth_fits = true;
      break;
    case 3:
      depth_fits = depth <= 8;
      break;
    case 2:
    case 4:
    case 6:
      depth_fits = depth >= 8;
      break;
  }
  if (!depth_fits) throw Error("Invalid color type for bit depth");
  if (interlace > 1) throw Error("Interlace type not valid");
  if (!PictureSizeAllowed(width, height)) throw Error(kCorrupt);
  const int channels = color_type == 2 ? 3 : color_type == 4 ? 2 : color_type == 6 ? 4 : 1;
  // Filtered row size plus its filter byte: width 100, RGB at depth 8 gives 301; with height 1000
  // the file needs at least 274 bytes.
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * channels * depth + 7) / 8 + 1;
  if (row_bytes * height > data.size() * kMaxInflateRatio) throw Error(kCorrupt);
}

struct TReadState {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
  std::jmp_buf jump;
};

void ReadData(png_structp png, png_bytep out, png_size_t count) {
  auto* state = static_cast<TReadState*>(png_get_io_ptr(png));
  // position never exceeds the data size, so the subtraction cannot wrap; png_error ends in
  // OnError's longjmp.
  if (count > state->data.size() - state->position) png_error(png, "read past the end");
  std::memcpy(out, state->data.data() + state->position, count);
  state->position += count;
}

void OnError(png_structp png, png_const_charp) {
  auto* state = static_cast<TReadState*>(png_get_error_ptr(png));
  // Jumps back to the setjmp in RunLibpng; libpng's message is dropped.
  std::longjmp(state->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

std::uint32_t To8Bits(unsigned value, int depth) {
  // 16-bit values round as libpng's scaling does, 65535 giving 255; lower depths scale by their
  // maximum, so value 10 at depth 4 gives (2550 + 7) / 15 = 170.
  if (depth == 16) return (value * 255u + 32895u) >> 16;  // as png_set_scale_16 reduces samples
  const unsigned max = (1u << depth) - 1;
  return (std::min(value, max) * 255u + max / 2) / max;
}

std::optional<TColor32> Background(png_structp png, png_infop info) {
  png_color_16p bkgd = nullptr;
  // Read before any transform is set, so bKGD values are still at the file's depth; a palette
  // index outside PLTE gives no background.
  if (png_get_bKGD(png, info, &bkgd) == 0 || bkgd == nullptr) return std::nullopt;
  const int depth = png_get_bit_depth(png, info);
  const int color_type = png_get_color_type(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) == 0 || bkgd->index >= count) return std::nullopt;
    const png_color c = palette[bkgd->index];
    return 0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue;
  }
  if ((color_type & PNG_COLOR_MASK_COLOR) == 0) {
    const std::uint32_t g = To8Bits(bkgd->gray, depth);
    return 0xFF000000u | (g << 16) | (g << 8) | g;
  }
  return 0xFF000000u | (To8Bits(bkgd->red, depth) << 16) | (To8Bits(bkgd->green, depth) << 8) |
         To8Bits(bkgd->blue, depth);
}

// The libpng part. Kept free of objects with destructors between setjmp and longjmp: the rows go
// into a buffer the caller owns.
bool RunLibpng(TReadState& state, TPngImage& image, std::vector<std::uint8_t>& rgba,
               std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // A non-zero return means a later libpng call failed and OnError jumped here.
  if (setjmp(state.jump) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &state, ReadData);
  // Sizes were already bounded by CheckHeaderChunk, so libpng's own width and height limits are
  // lifted.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  image.background = Background(png, info);

  // Together these turn every format into 8-bit RGBA: palette, low depths and tRNS expand, 16-bit
  // samples scale down, grey becomes RGB, the filler adds 0xFF alpha where none exists, and
  // png_read_image merges interlaced passes.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // RGB becomes RGBA with opaque alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Confirms the transforms gave 4 bytes per pixel before rows are laid out.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row size");
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  // Row pointers index into rgba, which the caller owns, so nothing here needs destroying after a
  // longjmp.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  // Chunks after the image data are not read: a file cut short after its last row still shows.
  png_destroy_read_struct(&png, &info, nullptr);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  return true;
}

}  // namespace

TPngImage DecodePngImage(std::span<const std::uint8_t> data) {
  CheckHeaderChunk(data);
  TReadState state;
  state.data = data;
  TPngImage image;
  std::vector<std::uint8_t> rgba;
  std::vector<png_bytep> rows;
  if (!RunLibpng(state, image, rgba, rows)) throw Error(kCorrupt);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint8_t* p = rgba.data() + i * 4;
    // The RGBA bytes become one word with alpha in the top byte.
    image.pixels[i] = (static_cast<std::uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
  }
  return image;
}

std::unique_ptr<TGraphic> DecodePng(std::span<const std::uint8_t> data) {
  const TPngImage png = DecodePngImage(data);
  // Without bKGD, transparent pixels blend onto opaque black.
  const TColor32 background = png.background.value_or(0xFF000000u);
  auto picture = std::make_unique<TRasterImage>(png.width, png.height);
  for (int y = 0; y < png.height; ++y) {
    const TColor32* in = png.pixels.data() + static_cast<std::size_t>(y) * png.width;
    TColor32* out = picture->ScanLine(y);
    for (int x = 0; x < png.width; ++x) {
      const TColor32 c = in[x];
      const std::uint32_t a = AlphaOf(c);
      auto mix = [&](int shift) {
        const std::uint32_t f = (c >> shift) & 0xFF;
        const std::uint32_t b = (background >> shift) & 0xFF;
        // Rounded blend per channel: alpha 128 with foreground 255 over 0 gives (32640 + 127) /
        // 255 = 128.
        return ((f * a + b * (255 - a) + 127) / 255) << shift;
      };
      // The output is always opaque.
      out[x] = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }
  }
  return picture;
}

}  // namespace plv
