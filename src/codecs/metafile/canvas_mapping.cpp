// Mapping of the GDI canvas: mapping modes, window and viewport, the world transform, and the
// one matrix from logical units to tile pixels.
#include <algorithm>
#include <cmath>

#include "codecs/metafile/gdi_canvas.h"

namespace plv {

namespace {

// Rejects any matrix with a non-finite entry, an entry above 1e9 in magnitude, or a determinant of
// 1e-12 or less, so the world-transform setters ignore degenerate or inverted-to-nothing matrices.
bool Finite(const cairo_matrix_t& m) {
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::fabs(det) > 1e-12;
}

}  // namespace

// Maps box onto dest. For example, box 0..1000 by 0..500 shown in a 200 by 100 dest at (10, 20)
// gives sx = sy = 0.2 and offsets 10 and 20. MaxFontPixels is twice the larger dest side, kept
// between 64 and 16384.
TCanvasSetup CanvasSetupShowing(const TRectD& box, const TRect& dest) {
  TCanvasSetup setup;
  const double sx = dest.Width() / (box.Right - box.Left), sy = dest.Height() / (box.Bottom - box.Top);
  cairo_matrix_init(&setup.DeviceToSurface, sx, 0, 0, sy, dest.Left - box.Left * sx, dest.Top - box.Top * sy);
  setup.MaxFontPixels = std::clamp(2.0 * std::max(dest.Width(), dest.Height()), 64.0, 16384.0);
  return setup;
}

void TGdiCanvas::SetMapMode(int mode) {
  // Out-of-range modes are ignored.
  if (mode >= mmText && mode <= mmAnisotropic) state_.map_mode = mode;
}

void TGdiCanvas::SetWindowExt(TPointD e) {
  // Zero or non-finite extents are ignored, so an extent set here is never a zero divisor in
  // PageMatrix.
  if (e.X != 0 && e.Y != 0 && std::isfinite(e.X) && std::isfinite(e.Y)) state_.window_ext = e;
}

void TGdiCanvas::SetViewportExt(TPointD e) {
  if (e.X != 0 && e.Y != 0 && std::isfinite(e.X) && std::isfinite(e.Y)) state_.viewport_ext = e;
}

void TGdiCanvas::ScaleWindowExt(double xnum, double xden, double ynum, double yden) {
  if (xden == 0 || yden == 0) return;
  // Because the result goes through SetWindowExt, a zero numerator is ignored as well as a zero
  // denominator.
  SetWindowExt({state_.window_ext.X * xnum / xden, state_.window_ext.Y * ynum / yden});
}

void TGdiCanvas::ScaleViewportExt(double xnum, double xden, double ynum, double yden) {
  if (xden == 0 || yden == 0) return;
  SetViewportExt({state_.viewport_ext.X * xnum / xden, state_.viewport_ext.Y * ynum / yden});
}

void TGdiCanvas::SetWorldTransform(const double (&m)[6]) {
  cairo_matrix_t w{m[0], m[1], m[2], m[3], m[4], m[5]};
  if (Finite(w)) state_.world = w;
}

// Mode 1 resets to identity, mode 3 applies x after the current transform, and mode 4 replaces it;
// other modes, and any result that fails Finite, leave the transform unchanged.
void TGdiCanvas::ModifyWorldTransform(const double (&m)[6], std::uint32_t mode) {
  cairo_matrix_t x{m[0], m[1], m[2], m[3], m[4], m[5]};
  cairo_matrix_t result;
  switch (mode) {
    case 1: cairo_matrix_init_identity(&result); break;
    case 2: cairo_matrix_multiply(&result, &x, &state_.world); break;  // the new transform applies first
    case 3: cairo_matrix_multiply(&result, &state_.world, &x); break;
    case 4: result = x; break;
    default: return;
  }
  if (Finite(result)) state_.world = result;
}

// Metric modes scale by device units per millimetre times millimetres per unit. For example,
// mmLoMetric with DevicePerMmX 4 gives sx = 0.4. mmText and any mode not handled here keep a scale
// of 1.
cairo_matrix_t TGdiCanvas::PageMatrix() const {
  const TDcState& s = state_;
  double mm_per_unit = 0;
  switch (s.map_mode) {
    case mmLoMetric: mm_per_unit = 0.1; break;
    case mmHiMetric: mm_per_unit = 0.01; break;
    case mmLoEnglish: mm_per_unit = 0.254; break;
    case mmHiEnglish: mm_per_unit = 0.0254; break;
    case mmTwips: mm_per_unit = 25.4 / 1440; break;
    default: break;
  }
  double sx = 1, sy = 1;
  if (mm_per_unit != 0) {  // y grows upwards in the metric modes
    sx = setup_.DevicePerMmX * mm_per_unit;
    sy = -setup_.DevicePerMmY * mm_per_unit;
  } else if (s.map_mode == mmIsotropic || s.map_mode == mmAnisotropic) {
    sx = s.viewport_ext.X / s.window_ext.X;
    sy = s.viewport_ext.Y / s.window_ext.Y;
    // The isotropic mode uses the smaller magnitude on both axes but keeps each sign: viewport
    // (100, -50) over window (10, 10) gives 10 and -5, which become 5 and -5.
    if (s.map_mode == mmIsotropic) {
      const double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  cairo_matrix_t m;
  // The window origin maps onto the viewport origin.
  cairo_matrix_init(&m, sx, 0, 0, sy, s.viewport_org.X - s.window_org.X * sx, s.viewport_org.Y - s.window_org.Y * sy);
  return m;
}

// Applies the world transform first, then the page mapping, then device-to-surface, and finally
// subtracts the tile origin.
cairo_matrix_t TGdiCanvas::LogicalToTile() const {
  const cairo_matrix_t page = PageMatrix();
  cairo_matrix_t world_page, logical_surface, result, tile;
  cairo_matrix_multiply(&world_page, &state_.world, &page);
  cairo_matrix_multiply(&logical_surface, &world_page, &setup_.DeviceToSurface);
  cairo_matrix_init_translate(&tile, -target_.OriginX, -target_.OriginY);
  cairo_matrix_multiply(&result, &logical_surface, &tile);
  return result;
}

TPointD TGdiCanvas::ToTile(TPointD p) const {
  const cairo_matrix_t m = LogicalToTile();
  cairo_matrix_transform_point(&m, &p.X, &p.Y);
  return p;
}

// Measures the length that one logical unit along x gets in tile pixels, so it stays correct under
// rotation; pen widths and geometric user dashes use it.
double TGdiCanvas::ScaleX() const {
  const cairo_matrix_t m = LogicalToTile();
  return std::hypot(m.xx, m.yx);
}

double TGdiCanvas::ScaleY() const {
  const cairo_matrix_t m = LogicalToTile();
  return std::hypot(m.xy, m.yy);
}

}  // namespace plv
