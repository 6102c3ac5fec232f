#include <cstdint>
#include <vector>

#include "codecs/decode_limits.h"
#include "codecs/decoders.h"
#include "codecs/jpeg_error.h"
#include "codecs/raster_image.h"
#include "platform/error.h"

// The picture is always decoded to 24-bit colour. The classic reader's other output, quantised to
// 236 colours for displays of 8 bits per pixel or fewer, has no meaning on our targets (every
// display we run on has true colour) and does not exist here.

namespace plv {

namespace {

// How many pixels a file of n bytes may claim. A sequential Huffman-coded scan spends at least
// 2 bits on every block of a component, and every component has a block per 64 x 16 pixels at the
// least: 4096 n. Progressive files (end-of-band runs) and arithmetic coding compress flat areas far
// further, so they get a much wider bound, 65536 n, which still refuses a header of a hundred
// megapixels in a few hundred bytes instead of decoding it for seconds.
constexpr std::uint64_t kMaxPixelsPerByteSequential = 4096;
constexpr std::uint64_t kMaxPixelsPerByteOther = 65536;

// The most memory libjpeg may take for one picture (whole-image buffers of progressive files).
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

struct TDecoder {
  jpeg_decompress_struct info;
  TJpegErrorManager errors;
};

// Phase 1: the header and the output settings. Returns false after a library error.
bool ReadHeader(TDecoder& d, std::span<const std::uint8_t> data) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.info, TRUE);
  d.info.scale_num = 1;
  d.info.scale_denom = 1;
  d.info.dct_method = JDCT_FLOAT;
  d.info.do_block_smoothing = TRUE;
  d.info.quantize_colors = FALSE;
  const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  return true;
}

// Phase 2: the decoder's set-up, which takes the whole-image buffers of progressive files (and
// fails there when they pass the memory limit). Returns false after a library error.
bool StartDecompress(TDecoder& d) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_start_decompress(&d.info);
  return true;
}

// Phase 3: every scan line into the picture. Returns false after a library error.
bool ReadPixels(TDecoder& d, TRasterImage& picture, std::vector<std::uint8_t>& row) {
  if (setjmp(d.errors.jump) != 0) return false;
  const int width = static_cast<int>(d.info.output_width);
  const int channels = d.info.output_components;
  if (width != picture.Width() || static_cast<int>(d.info.output_height) != picture.Height()) return false;
  row.resize(static_cast<std::size_t>(width) * channels);
  JSAMPROW rows[1] = {row.data()};
  while (d.info.output_scanline < d.info.output_height) {
    const int y = static_cast<int>(d.info.output_scanline);
    if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
    TColor32* out = picture.ScanLine(y);
    const std::uint8_t* in = row.data();
    if (channels == 4) {
      // Adobe writes CMYK inverted: each stored value is already 255 - ink.
      for (int x = 0; x < width; ++x, in += 4) {
        const std::uint32_t k = in[3];
        out[x] = 0xFF000000u | (((in[0] * k + 127) / 255) << 16) | (((in[1] * k + 127) / 255) << 8) |
                 ((in[2] * k + 127) / 255);
      }
    } else {
      for (int x = 0; x < width; ++x, in += 3) out[x] = 0xFF000000u | (in[0] << 16) | (in[1] << 8) | in[2];
    }
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

std::unique_ptr<TGraphic> DecodeJpeg(std::span<const std::uint8_t> data) {
  // An empty file is what the encoder writes for an empty picture.
  if (data.empty()) return std::make_unique<TRasterImage>();

  TDecoder d;
  d.info.err = InstallJpegErrorManager(d.errors);
  jpeg_create_decompress(&d.info);
  d.info.mem->max_memory_to_use = kMaxLibraryMemory;
  struct Destroy {
    TDecoder& d;
    ~Destroy() { jpeg_destroy_decompress(&d.info); }
  } destroy{d};

  if (!ReadHeader(d, data)) throw Error(JpegErrorText(d.errors.code));
  const std::uint64_t width = d.info.image_width;
  const std::uint64_t height = d.info.image_height;
  const std::uint64_t per_byte =
      d.info.progressive_mode || d.info.arith_code ? kMaxPixelsPerByteOther : kMaxPixelsPerByteSequential;
  const bool dense_enough = width * height <= data.size() * per_byte;
  if (!PictureSizeAllowed(width, height) || !dense_enough) throw Error(JpegErrorText(JERR_IMAGE_TOO_BIG));

  if (!StartDecompress(d)) throw Error(JpegErrorText(d.errors.code));
  auto picture = std::make_unique<TRasterImage>(static_cast<int>(width), static_cast<int>(height));
  std::vector<std::uint8_t> row;
  if (!ReadPixels(d, *picture, row)) throw Error(JpegErrorText(d.errors.code));
  return picture;
}

}  // namespace plv
