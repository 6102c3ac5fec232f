#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codecs/decode_limits.h"
#include "platform/pixels.h"

namespace plv {

// A device-independent bitmap decoded to straight ARGB rows, top row first: the picture of a BMP
// file, the image inside an icon, the bitmap of a metafile record.
struct TDib {
  int width = 0;
  int height = 0;
  int bit_count = 0;  // bits per pixel as stored
  // How the rows were stored: source rectangles of StretchDIBits count from the bottom row.
  bool bottom_up = true;
  // 1 bit per pixel: a mono pattern brush takes its colours from the device context.
  bool monochrome = false;
  // The alpha of the pixels comes from the data (see TDibBitFields); otherwise every alpha is 255.
  bool has_alpha_channel = false;
  // An alpha channel in which at least one pixel's alpha is not 0.
  bool has_alpha = false;
  std::vector<TColor32> pixels;
  // Offset just past the pixel data, counted from the start of the bits (of the packed DIB).
  std::size_t end_of_bits = 0;

  TColor32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// How the colour table of a DIB is meant: DIB_RGB_COLORS (0) or DIB_PAL_COLORS (1), whose 16-bit
// entries index a logical palette that is not kept; they show as a grey ramp.
enum class TDibColors { Rgb = 0, PaletteIndices = 1 };

// How 16- and 32-bit pixels are read through their colour masks.
enum class TDibBitFields {
  // As picture files are read: a mask must be one run of bits (of the low 16 for 16-bit pixels);
  // a field is widened to 8 bits by repeating its bits, a wider one keeps its top 8. The alpha of
  // 32-bit pixels is the fourth byte without bit fields (BI_RGB, whatever the header's length);
  // with bit fields it comes from the alpha mask where the header has one (V3 and later headers,
  // BI_ALPHABITFIELDS), else from the bits no colour mask uses; every 32-bit picture has an alpha
  // channel.
  Files,
  // As GDI draws them: any mask; a field of largest value max is scaled by (v * 255 + max / 2) /
  // max; 32-bit pixels without bit fields take their alpha from the fourth byte, bit fields only
  // from an alpha mask; an alpha channel that is 0 everywhere means none, and the picture is opaque.
  Gdi,
};

// What a caller's format makes of a DIB. The defaults are those of BMP files and icons; the
// metafile player reads DIBs as GDI draws them (metafile_dib.cpp).
struct TDibOptions {
  TDibColors colors = TDibColors::Rgb;
  // Icons store the colour image and the mask one above the other, with twice the height.
  bool icon_height = false;
  // Pictures with a longer side or more pixels are refused (never more than PictureSizeAllowed).
  std::int64_t max_side = kMaxPictureSize;
  std::int64_t max_pixels = kMaxPictureSize;

  // The points in which the readers of picture files and GDI differ.
  // Headers of 16 to 64 bytes other than 40, 52 and 56 are OS/2 2.x headers (fields past their
  // end count as 0); otherwise any header of 40 bytes or more is read as an info header.
  bool os2_headers = true;
  bool planes_must_be_one = true;
  bool two_bit_pixels = true;  // as Windows CE writes them
  // The most colour table entries of a 1- to 8-bit DIB; only the first 256 can be used.
  std::uint32_t max_table_entries = 65536;
  // A 16- to 32-bit DIB has the colour table its header announces, before the bits.
  bool true_color_table = false;
  // An absolute run of RLE data is drawn only when its pad byte is there too.
  bool rle_run_needs_pad = true;
  // RLE pictures claiming more than 4096 pixels per byte of bits are refused.
  bool rle_density_limit = true;
  TDibBitFields bit_fields = TDibBitFields::Files;
};

// Decodes a DIB whose header (core, OS/2 2.x, info, V4 or V5) and colour table are info and
// whose pixel bits are bits: 1, 2, 4, 8, 16, 24 and 32 bits per pixel; RLE4 and RLE8; bottom-up
// and top-down rows; bit fields. Nothing for anything else (JPEG or PNG inside), for sizes the
// data cannot hold and for pictures above the limits of options.
std::optional<TDib> DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                              const TDibOptions& options);

// A packed DIB: the header and colour table immediately followed by the bits, as icons and WMF
// records hold them.
std::optional<TDib> DecodePackedDib(std::span<const std::uint8_t> packed, const TDibOptions& options);

}  // namespace plv
