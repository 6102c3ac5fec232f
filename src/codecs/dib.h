#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pixels.h"

namespace plv {

// A device-independent bitmap decoded from its header, colour table and bits: the shared core of
// the BMP reader and of the bitmap images inside icons.
struct TDib {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  // True for 32 bits per pixel: then the alpha byte of each pixel is the picture's alpha (from the
  // alpha mask, or the bits no colour mask uses). Otherwise every alpha is 255.
  bool has_alpha_channel = false;
  std::vector<TColor32> pixels;  // top row first
  std::size_t end_of_bits = 0;   // offset just past the pixel data in the span given
};

struct TDibRequest {
  std::size_t header_offset = 0;  // where the header (its size field first) starts
  // Where the pixel bits start; 0 means right after the colour table, as inside an icon.
  std::size_t bits_offset = 0;
  // Icons store the colour image and the mask one above the other, with twice the height.
  bool icon_height = false;
  // The message of the error raised for any fault.
  const char* error_text = "Bitmap image is not valid";
};

// Decodes the DIB of data described by request: core, OS/2 2.x, info, V4 and V5 headers; 1, 2,
// 4, 8, 16, 24 and 32 bits per pixel; RLE4 and RLE8; bottom-up and top-down rows; bit fields.
// Raises plv::Error(request.error_text) for anything else, and for sizes the data cannot hold.
TDib DecodeDib(std::span<const std::uint8_t> data, const TDibRequest& request);

}  // namespace plv
