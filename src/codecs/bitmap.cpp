/*
 * Stores a bitmap's pixels, either allocated zeroed within the picture size cap or taken from a
 * decoder, and draws them stretched, skipping the transparent colour.
 */
#include "codecs/bitmap.h"

#include <algorithm>
#include <new>

#include "codecs/color32.h"
#include "codecs/decode_limits.h"
#include "codecs/stretch_draw.h"
#include "platform/error.h"

namespace plv {

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Releasing the old memory and zeroing the size before allocating means a throw leaves a valid
  // empty bitmap.
  std::vector<TColor32>().swap(pixels_);
  width_ = 0;
  height_ = 0;
  if (width > 0 && height > 0) {
    if (!PictureSizeAllowed(width, height)) throw Error("Can't allocate the DIB handle");
    try {
      pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
      throw Error("Can't allocate the DIB handle");
    }
  }
  width_ = width;
  height_ = height;
}

void TBitmap::Adopt(int width, int height, std::vector<TColor32>&& pixels) {
  // The caller must hand over exactly width x height pixels, since ScanLine and PixelCount rely on
  // it.
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pf24bit && pixel_format_ == pf32bit) {
    for (TColor32& c : pixels_) c &= 0x00FFFFFFu;
  }
  pixel_format_ = format;
}

void TBitmap::Draw(const TPixelSurface& surface, const TRect& dest) const {
  if (Empty()) return;
  const bool keyed = transparent_;
  const TColor32 key = Color32FromColor(transparent_color_) & 0x00FFFFFFu;
  ForEachStretchedPixel(width_, height_, surface, dest, [&](TColor32& target, int sx, int sy) {
    const TColor32 c = ScanLine(sy)[sx];
    // Only the colour bytes are compared, so a 32-bit pixel's alpha never stops it from matching
    // the key.
    if (keyed && (c & 0x00FFFFFFu) == key) return;
    target = c;
  });
}

}  // namespace plv
