/*
 * Per-pixel filters that turn a bitmap's intensity into alpha or grey; each checks both pointers,
 * sizes the destination like the source, maps pixels by index and reports the change even when the
 * result is empty.
 */
#include "raster/filters.h"

#include "platform/error.h"

namespace plv {

namespace {

// The source is checked first, so when both are missing the source message is raised.
void CheckArguments(const TBitmap32* dst, const TBitmap32* src) {
  if (src == nullptr) throw Error("The source is nil");
  if (dst == nullptr) throw Error("Destination is nil");
}

}  // namespace

void IntensityToAlpha(TBitmap32* dst, const TBitmap32* src) {
  CheckArguments(dst, src);
  dst->SetSize(src->Width(), src->Height());
  if (!dst->Empty()) {
    TColor32* d = dst->Bits();
    const TColor32* s = src->Bits();
    for (std::size_t i = 0, n = dst->PixelCount(); i < n; ++i) {
      d[i] = (d[i] & 0x00FFFFFFu) | (static_cast<TColor32>(Intensity(s[i])) << 24);
    }
  }
  dst->Changed();
}

void ColorToGrayscale(TBitmap32* dst, const TBitmap32* src, bool preserve_alpha) {
  CheckArguments(dst, src);
  dst->SetSize(src->Width(), src->Height());
  if (!dst->Empty()) {
    TColor32* d = dst->Bits();
    const TColor32* s = src->Bits();
    for (std::size_t i = 0, n = dst->PixelCount(); i < n; ++i) {
      // Each source pixel is read before the destination pixel at the same index is written, so
      // dst and src may be the same bitmap.
      const TColor32 alpha = preserve_alpha ? (s[i] & 0xFF000000u) : 0xFF000000u;
      // Multiplying by 0x010101 copies the intensity into all three colour bytes: 128 gives
      // 0x808080.
      d[i] = alpha | (static_cast<TColor32>(Intensity(s[i])) * 0x010101u);
    }
  }
  dst->Changed();
}

}  // namespace plv
