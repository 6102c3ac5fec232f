#pragma once

// Small helpers shared by the parts of the GDI canvas.

#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "codecs/metafile/gdi_canvas.h"

namespace plv {

inline void SetSourceColor(cairo_t* cr, TColor32 c) {
  cairo_set_source_rgb(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
}

inline TRectD Normalized(const TRectD& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Whether pixel (x, y) of an 8 x 8 cell is on a hatch line of the given HS_ style.
inline bool HatchBit(std::uint32_t hatch, int x, int y) {
  switch (hatch) {
    case 0: return y == 7;                    // HS_HORIZONTAL
    case 1: return x == 7;                    // HS_VERTICAL
    case 2: return x == y;                    // HS_FDIAGONAL
    case 3: return x + y == 7;                // HS_BDIAGONAL
    case 4: return x == 7 || y == 7;          // HS_CROSS
    case 5: return x == y || x + y == 7;      // HS_DIAGCROSS
    default: return true;
  }
}

// A binary raster operation on 32-bit values: R2 code r has the truth table r - 1 over the pen
// and destination bits (P << 1 | D).
inline std::uint32_t Rop2(int code, std::uint32_t p, std::uint32_t d) {
  const int table = code - 1;
  std::uint32_t r = 0;
  if (table & 1) r |= ~p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 4) r |= p & ~d;
  if (table & 8) r |= p & d;
  return r;
}

}  // namespace plv
