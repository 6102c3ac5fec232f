// Bitmap records, raster operations and gradients of the GDI canvas. These work on the tile's
// pixels directly: GDI's raster operations combine bits, which no cairo operator does.
#include <algorithm>
#include <cmath>

#include "codecs/metafile/gdi_canvas.h"
#include "codecs/metafile/premultiplied.h"

namespace plv {
namespace {

// A ternary raster operation on 32-bit values: bit i of the operation code is the result for the
// pattern, source and destination bits (P << 2 | S << 1 | D) = i.
std::uint32_t Rop3(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Each set bit i adds the minterm of P, S and D picked by i's three bits; for SRCCOPY 0xCC the
  // set bits are 2, 3, 6 and 7, all with the S bit set, so their minterms add up to s whatever p
  // and d are.
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// Bits 0, 1, 4 and 5 (mask 0x33) have S clear, and each is compared with the bit two above it,
// which has S set. For PATCOPY 0xF0: 0x3C ^ 0xF0 = 0xCC, masked gives 0, so no source is used. For
// SRCCOPY 0xCC: 0x33 ^ 0xCC = 0xFF, masked gives 0x33, so the source is used.
bool UsesSource(std::uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }


}  // namespace

// Clamps the tile-space box to the target and calls fn once with the box when there is no clip,
// otherwise once for each rectangle of clip ∩ box; an empty box calls nothing.
void TGdiCanvas::ForEachClipRect(double x0, double y0, double x1, double y1,
                                 const std::function<void(const cairo_rectangle_int_t&)>& fn) {
  const int l = std::clamp(PixelEdge(std::min(x0, x1)), 0, target_.Width);
  const int r = std::clamp(PixelEdge(std::max(x0, x1)), 0, target_.Width);
  const int t = std::clamp(PixelEdge(std::min(y0, y1)), 0, target_.Height);
  const int b = std::clamp(PixelEdge(std::max(y0, y1)), 0, target_.Height);
  if (r <= l || b <= t) return;
  // Pending cairo drawing has to reach the pixels before fn reads or writes them directly.
  cairo_surface_flush(target_.Surface);
  const cairo_rectangle_int_t bounds{l, t, r - l, b - t};
  if (!state_.clip) {
    fn(bounds);
  } else {
    // Intersecting a copy leaves the shared clip region, which saved states also hold, unchanged.
    const TCairoRegion part(cairo_region_copy(state_.clip.get()));
    cairo_region_intersect_rectangle(part.get(), &bounds);
    const int n = cairo_region_num_rectangles(part.get());
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t rect;
      cairo_region_get_rectangle(part.get(), i, &rect);
      fn(rect);
    }
  }
  // Tells cairo that the pixels were changed outside it.
  cairo_surface_mark_dirty(target_.Surface);
  // Work is counted on the whole clamped box, even where the clip removes part of it.
  AddWorkArea(double(r - l) * (b - t));
}

// Builds, for each destination column (or row) of a stretched bitmap, the source column (or row)
// its pixel centre falls in: p0 and p1 are where the source's start and end edges land.
static std::vector<int> SourceIndices(int from, int to, double p0, double p1, double src_pos, double src_len, int size) {
  std::vector<int> indices(static_cast<std::size_t>(std::max(0, to - from)));
  for (int i = from; i < to; ++i) {
    // Maps the destination pixel centre linearly from [p0, p1] onto [src_pos, src_pos + src_len].
    // With p0 = 0, p1 = 4, src_pos = 0, src_len = 2 and i = 3, u = 3.5 / 4 * 2 = 1.75, so index 1.
    // A reversed range mirrors the bitmap.
    const double u = src_pos + (i + 0.5 - p0) / (p1 - p0) * src_len;
    indices[static_cast<std::size_t>(i - from)] = std::clamp(static_cast<int>(std::floor(u)), 0, size - 1);
  }
  return indices;
}

// For each destination column (or row), the range of source columns (or rows) it covers; at least
// one.
static std::vector<std::pair<int, int>> SourceSpans(int from, int to, double p0, double p1, double src_pos, double src_len,
                                                    int size) {
  std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(std::max(0, to - from)));
  for (int i = from; i < to; ++i) {
    // a and b are where the pixel's two edges land in the source. With p0 = 0, p1 = 2 and src_len
    // = 5, pixel 0 gets columns [0, 3) and pixel 1 gets [2, 5); the partly covered column 2 counts
    // in both.
    const double a = src_pos + (i - p0) / (p1 - p0) * src_len, b = src_pos + (i + 1 - p0) / (p1 - p0) * src_len;
    int lo = std::clamp(static_cast<int>(std::floor(std::min(a, b))), 0, size - 1);
    // hi is at least lo + 1, so every span is non-empty and the average below never divides by
    // zero.
    int hi = std::clamp(static_cast<int>(std::ceil(std::max(a, b))), lo + 1, size);
    spans[static_cast<std::size_t>(i - from)] = {lo, hi};
  }
  return spans;
}

// Rotated or sheared output: cairo draws plain copies and pattern fills; other raster operations
// need an axis-aligned destination and are skipped.
void TGdiCanvas::StretchBltRotated(const TBlitRect& dest, const TDib* source, const TSourceRect& src, std::uint32_t rop) {
  // The ternary operation code is the third byte of the 32-bit raster operation.
  const std::uint8_t rop3 = static_cast<std::uint8_t>(rop >> 16);
  TDevPath area;
  const TPointD corners[4] = {{dest.X, dest.Y}, {dest.X + dest.W, dest.Y}, {dest.X + dest.W, dest.Y + dest.H}, {dest.X, dest.Y + dest.H}};
  AppendPolyline(area, corners, true);
  area.Close();
  // Only a plain copy of an existing bitmap is drawn as an image, every pixel made opaque.
  if (rop == kSrcCopy && source) {
    const TCairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, source->width, source->height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return;
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image.get()));
    // Stride in pixels, since RGB24 rows hold 4 bytes per pixel.
    const int stride = cairo_image_surface_get_stride(image.get()) / 4;
    for (int y = 0; y < source->height; ++y)
      for (int x = 0; x < source->width; ++x) data[y * stride + x] = source->At(x, y) | 0xFF000000;
    cairo_surface_mark_dirty(image.get());
    const TCairoPattern pattern(cairo_pattern_create_for_surface(image.get()));
    // Scales by dest/src and shifts so that src.X lands on dest.X. With src.X = 10, src.W = 20,
    // dest.X = 100 and dest.W = 40, source x 10 maps to 100 and x 30 maps to 140.
    cairo_matrix_t source_to_logical, source_to_tile;
    cairo_matrix_init(&source_to_logical, dest.W / src.W, 0, 0, dest.H / src.H, dest.X - src.X * dest.W / src.W,
                      dest.Y - src.Y * dest.H / src.H);
    const cairo_matrix_t m = LogicalToTile();
    cairo_matrix_multiply(&source_to_tile, &source_to_logical, &m);
    // Inverted because cairo's pattern matrix runs from user space to pattern space; a singular
    // transform draws nothing.
    if (cairo_matrix_invert(&source_to_tile) == CAIRO_STATUS_SUCCESS) {
      cairo_pattern_set_matrix(pattern.get(), &source_to_tile);
      // NEAREST takes one source pixel per destination pixel, as the axis-aligned path does; PAD
      // repeats edge pixels where the filled path reaches past the bitmap.
      cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      cairo_set_source(cr_.get(), pattern.get());
      ApplyClip();
      EmitPath(cr_.get(), area, 0);
      cairo_fill(cr_.get());
      AddWork(area, 0);
    }
    ResetCairoState();
  } else if (!UsesSource(rop3) && (rop3 == 0xF0 || rop3 == 0x00 || rop3 == 0xFF)) {  // PATCOPY, BLACKNESS, WHITENESS
    TGdiBrush solid;
    solid.Color = rop3 == 0x00 ? clBlack32 : clWhite32;
    WithCopyPen([&] { FillDevPath(area, rop3 == 0xF0 ? state_.brush.get() : &solid); });
  }
}

// HALFTONE shrinks a copied bitmap by averaging the source pixels under each destination pixel,
// as GDI does.
void TGdiCanvas::HalftoneShrink(double x0, double y0, double x1, double y1, const TDib& source, const TSourceRect& src) {
  // Each destination pixel becomes the rounded mean colour of every source pixel its span pair
  // covers, opaque.
  ForEachClipRect(x0, y0, x1, y1, [&](const cairo_rectangle_int_t& r) {
    const auto columns = SourceSpans(r.x, r.x + r.width, x0, x1, src.X, src.W, source.width);
    const auto rows = SourceSpans(r.y, r.y + r.height, y0, y1, src.Y, src.H, source.height);
    for (int y = r.y; y < r.y + r.height; ++y) {
      const auto [v0, v1] = rows[y - r.y];
      for (int x = r.x; x < r.x + r.width; ++x) {
        const auto [u0, u1] = columns[x - r.x];
        std::uint64_t red = 0, green = 0, blue = 0;
        for (int v = v0; v < v1; ++v) {
          const TColor32* row = source.pixels.data() + static_cast<std::size_t>(v) * source.width;
          for (int u = u0; u < u1; ++u) {
            red += RedOf(row[u]);
            green += GreenOf(row[u]);
            blue += BlueOf(row[u]);
          }
        }
        // n is at least 1 because spans are non-empty. A 2 x 3 span with a red sum of 700 gives
        // (700 + 3) / 6 = 117.
        const std::uint64_t n = static_cast<std::uint64_t>(u1 - u0) * (v1 - v0);
        PixelAt(x, y) = 0xFF000000u | static_cast<std::uint32_t>((red + n / 2) / n) << 16 |
                        static_cast<std::uint32_t>((green + n / 2) / n) << 8 | static_cast<std::uint32_t>((blue + n / 2) / n);
      }
    }
  });
  // Work is counted by source area, since each source pixel under the destination is read.
  AddWorkArea(std::fabs(src.W * src.H));
}

// Every mode but HALFTONE takes the source pixel at the destination pixel's centre; the pattern,
// source and destination bits are combined by the raster operation.
void TGdiCanvas::StretchBlt(const TBlitRect& dest, const TDib* source, const TSourceRect& src, std::uint32_t rop) {
  const std::uint8_t rop3 = static_cast<std::uint8_t>(rop >> 16);
  const bool uses_source = UsesSource(rop3);
  // An operation that reads the source draws nothing without pixels or with a zero-sized source
  // rectangle; pattern-only and constant operations go on without one.
  if (uses_source && (!source || source->pixels.empty() || src.W == 0 || src.H == 0)) return;
  const cairo_matrix_t m = LogicalToTile();
  if (!AxisAligned(m)) {
    StretchBltRotated(dest, source, src, rop);
    return;
  }
  double x0 = dest.X, y0 = dest.Y, x1 = dest.X + dest.W, y1 = dest.Y + dest.H;
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  // A destination of zero width or height after transformation draws nothing.
  if (x0 == x1 || y0 == y1) return;
  // Averaging applies only to a plain copy in HALFTONE mode that shrinks along at least one axis;
  // anything else picks the nearest source pixel.
  if (rop3 == 0xCC && state_.stretch_mode == smHalftone &&
      (std::fabs(src.W) > std::fabs(x1 - x0) || std::fabs(src.H) > std::fabs(y1 - y0))) {
    HalftoneShrink(x0, y0, x1, y1, *source, src);
    return;
  }
  const TGdiBrush* brush = state_.brush.get();
  // The same test as UsesSource for P: the low nibble (P clear) is compared with the high nibble
  // (P set). For 0xCC: 0x0C ^ 0xCC = 0xC0, masked gives 0, so no brush pixel is fetched.
  const bool uses_pattern = (((rop3 >> 4) ^ rop3) & 0x0F) != 0;
  ForEachClipRect(x0, y0, x1, y1, [&](const cairo_rectangle_int_t& r) {
    std::vector<int> columns, rows;
    if (uses_source) {
      columns = SourceIndices(r.x, r.x + r.width, x0, x1, src.X, src.W, source->width);
      rows = SourceIndices(r.y, r.y + r.height, y0, y1, src.Y, src.H, source->height);
    }
    for (int y = r.y; y < r.y + r.height; ++y) {
      const TColor32* source_row = uses_source ? source->pixels.data() + static_cast<std::size_t>(rows[y - r.y]) * source->width : nullptr;
      for (int x = r.x; x < r.x + r.width; ++x) {
        std::uint32_t& d = PixelAt(x, y);
        const std::uint32_t s = uses_source ? source_row[columns[x - r.x]] : 0;
        // Gives what Rop3(0xCC, ...) would give, without the bit loop.
        if (rop3 == 0xCC) {  // SRCCOPY
          d = s | 0xFF000000;
        } else {
          const std::uint32_t p = uses_pattern ? BrushPixel(brush, x, y) : 0;
          // The destination is stored premultiplied, so it is unpremultiplied before the bits are
          // combined, and the result is made opaque. For PATINVERT 0x5A the set minterms (1, 3, 4,
          // 6) give p XOR d whatever s is.
          d = Rop3(rop3, p, s, Unpremultiply(d)) | 0xFF000000;
        }
      }
    }
  });
}

// Nearest-pixel mapping as in StretchBlt, for AlphaBlend and TransparentBlt. put gets the
// destination pixel by reference and the source pixel. A rotated or sheared transform, an empty
// bitmap or a zero source rectangle draws nothing.
template <class Put>
void TGdiCanvas::ForEachSourcePixel(const TBlitRect& dest, const TDib& source, const TSourceRect& src, Put put) {
  const cairo_matrix_t m = LogicalToTile();
  if (!AxisAligned(m) || source.pixels.empty() || src.W == 0 || src.H == 0) return;
  double x0 = dest.X, y0 = dest.Y, x1 = dest.X + dest.W, y1 = dest.Y + dest.H;
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  if (x0 == x1 || y0 == y1) return;
  ForEachClipRect(x0, y0, x1, y1, [&](const cairo_rectangle_int_t& r) {
    const auto columns = SourceIndices(r.x, r.x + r.width, x0, x1, src.X, src.W, source.width);
    const auto rows = SourceIndices(r.y, r.y + r.height, y0, y1, src.Y, src.H, source.height);
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) put(PixelAt(x, y), source.At(columns[x - r.x], rows[y - r.y]));
    }
  });
}

void TGdiCanvas::AlphaBlend(const TBlitRect& dest, const TDib& source, const TSourceRect& src, int constant_alpha,
                            bool source_alpha) {
  // Constant alpha outside 0..255 is clamped.
  const std::uint32_t ca = static_cast<std::uint32_t>(std::clamp(constant_alpha, 0, 255));
  const bool per_pixel = source_alpha && source.has_alpha;
  ForEachSourcePixel(dest, source, src, [&](std::uint32_t& d, TColor32 s) {  // d is premultiplied
    // The source of a per-pixel blend is premultiplied, as GDI expects it; otherwise the constant
    // alpha weighs the plain colours. Either way the colours are weighed by the constant alpha.
    const std::uint32_t sa = per_pixel ? (AlphaOf(s) * ca + 127) / 255 : ca;
    // Source colour scaled by the constant alpha, plus the destination weighted by 255 - sa,
    // capped at 255. With ca = 128, no per-pixel alpha, source red 200 and opaque destination red
    // 100: 100 + 50 = 150.
    auto channel = [&](int shift) {
      const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
      return std::min<std::uint32_t>(255, (sc * ca + 127) / 255 + (dc * (255 - sa) + 127) / 255);
    };
    const std::uint32_t da = d >> 24;
    // Source-over alpha: sa + da * (255 - sa) / 255. With sa = 128 and da = 255, 128 + 127 = 255.
    const std::uint32_t a = std::min<std::uint32_t>(255, sa + (da * (255 - sa) + 127) / 255);
    // Capping each channel at the new alpha keeps d a valid premultiplied pixel.
    d = (a << 24) | (std::min(a, channel(16)) << 16) | (std::min(a, channel(8)) << 8) | std::min(a, channel(0));
  });
}

// Copies each mapped source pixel as opaque unless its RGB equals the transparent colour's RGB;
// the alpha bytes of both are not compared.
void TGdiCanvas::TransparentBlt(const TBlitRect& dest, const TDib& source, const TSourceRect& src, TColor32 transparent) {
  ForEachSourcePixel(dest, source, src, [&](std::uint32_t& d, TColor32 s) {
    if ((s & 0xFFFFFF) != (transparent & 0xFFFFFF)) d = s | 0xFF000000;
  });
}

namespace {

// Per-channel linear mix with rounding: t = 0 gives a, t = 1 gives b, and the result is opaque.
std::uint32_t Mix(TColor32 a, TColor32 b, double t) {
  auto ch = [&](int shift) {
    const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

}  // namespace

// Only an axis-aligned transform is drawn. The box spanned by the two vertices gets a linear mix
// along one axis.
void TGdiCanvas::GradientFillRect(const TGradientVertex& a, const TGradientVertex& b, bool vertical) {
  const cairo_matrix_t m = LogicalToTile();
  if (!AxisAligned(m)) return;
  const TPointD p = ToTile(a.Point), q = ToTile(b.Point);
  ForEachClipRect(p.X, p.Y, q.X, q.Y, [&](const cairo_rectangle_int_t& r) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        // t is taken at the pixel centre; with p.X = 0, q.X = 10 and x = 4, t = 0.45. An extent of
        // zero on either axis yields no rectangle, so the division never meets zero.
        const double t = vertical ? (y + 0.5 - p.Y) / (q.Y - p.Y) : (x + 0.5 - p.X) / (q.X - p.X);
        PixelAt(x, y) = Mix(a.Color, b.Color, std::clamp(t, 0.0, 1.0));
      }
  });
}

void TGdiCanvas::GradientFillTriangle(const TGradientVertex& a, const TGradientVertex& b, const TGradientVertex& c) {
  const TPointD p[3] = {ToTile(a.Point), ToTile(b.Point), ToTile(c.Point)};
  // Twice the signed area of the triangle. A degenerate or non-finite triangle draws nothing.
  const double area = (p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[2].X - p[0].X) * (p[1].Y - p[0].Y);
  if (!std::isfinite(area) || std::fabs(area) < 1e-9) return;
  const double x0 = std::min({p[0].X, p[1].X, p[2].X}), x1 = std::max({p[0].X, p[1].X, p[2].X});
  const double y0 = std::min({p[0].Y, p[1].Y, p[2].Y}), y1 = std::max({p[0].Y, p[1].Y, p[2].Y});
  const TColor32 colors[3] = {a.Color, b.Color, c.Color};
  ForEachClipRect(x0, y0, x1, y1, [&](const cairo_rectangle_int_t& r) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        double w[3];
        for (int i = 0; i < 3; ++i) {
          const TPointD& u = p[(i + 1) % 3];
          const TPointD& v = p[(i + 2) % 3];
          // w[i] is the signed area of the sub-triangle facing vertex i over the whole area. The
          // sign cancels, so either winding works and the three weights sum to 1.
          w[i] = ((v.X - u.X) * (py - u.Y) - (px - u.X) * (v.Y - u.Y)) / area;
        }
        // A negative weight puts the pixel centre outside the triangle; centres on an edge (weight
        // 0) are drawn.
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        auto ch = [&](int shift) {
          double v = 0;
          // Each channel is the weighted sum of the three vertex colours, rounded and clamped to
          // 0..255.
          for (int i = 0; i < 3; ++i) v += w[i] * ((colors[i] >> shift) & 0xFF);
          return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
        };
        PixelAt(x, y) = 0xFF000000u | ch(16) | ch(8) | ch(0);
      }
  });
}

}  // namespace plv
