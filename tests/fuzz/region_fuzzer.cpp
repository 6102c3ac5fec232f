// The window shape of any outline a package may carry: the BMP is decoded as a frame load decodes
// "Fo.bmp", and the region BitmapToRegion builds must hold exactly the pixels that are not of the
// key colour, in banded order.

#include <cstdint>
#include <memory>
#include <span>

#include "codecs/bitmap.h"
#include "codecs/decoders.h"
#include "platform/error.h"
#include "window/window_region.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<plv::TBitmap> outline;
  try {
    outline = plv::DecodeBmpBitmap(std::span<const std::uint8_t>(data, size));
  } catch (const plv::Error&) {
    return 0;
  }
  if (outline->PixelCount() > 4'000'000) return 0;  // the check below walks every pixel
  const plv::TRegion region = plv::BitmapToRegion(*outline);
  const int width = outline->Width();
  const int height = outline->Height();
  if (width == 0 || height == 0) {
    if (!region.Empty()) __builtin_trap();
    return 0;
  }
  // Every rectangle lies inside, in banded order; together they cover exactly the kept pixels.
  const plv::TColor32 key = outline->ScanLine(0)[0] & 0xFFFFFF;
  std::uint64_t kept = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) kept += (outline->ScanLine(y)[x] & 0xFFFFFF) != key;
  }
  const std::vector<plv::TRect>& rects = region.Rects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const plv::TRect& r = rects[i];
    if (r.IsEmpty() || r.Left < 0 || r.Top < 0 || r.Right > width || r.Bottom > height) __builtin_trap();
    if (i > 0 && !(rects[i - 1].Top == r.Top ? rects[i - 1].Right < r.Left : rects[i - 1].Bottom <= r.Top)) {
      __builtin_trap();
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
      for (int x = r.Left; x < r.Right; ++x) {
        if ((outline->ScanLine(y)[x] & 0xFFFFFF) == key) __builtin_trap();
      }
    }
  }
  if (region.Area() != kept) __builtin_trap();
  return 0;
}
