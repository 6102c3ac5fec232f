/*
 * Emulates a GDI device context on one tile of a cairo image surface, so that metafile records can
 * be replayed onto it. All drawing state lives in state_: mapping mode, extents and origins, the
 * world transform, the selected pen, brush and font, the clip region and the current position.
 * SaveDC copies state_ onto a stack that RestoreDC pops. Every drawing call turns logical points
 * into a TDevPath in tile pixels through LogicalToTile. Between BeginPath and the path operations,
 * shapes are appended to path_ and not drawn. Otherwise fills are scan-converted straight into the
 * surface's pixel memory, and strokes go through cairo or, for raster operations other than a
 * plain copy, through a coverage mask. Every operation adds to a work counter that limits the
 * total effort.
 */
#include "codecs/gdi_canvas.h"

#include "codecs/premultiplied.h"
#include "codecs/scanline_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plv {
namespace {

// Only the colour channels are used; the source is always opaque.
void SetSourceColor(cairo_t* cr, TColor32 c) {
  cairo_set_source_rgb(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
}

// Rejects matrices with non-finite or huge entries, or with a determinant near zero. A transform
// that would collapse drawing to a line, or that could not be inverted later, leaves the current
// one in place; for example, xx = 1 and yy = 0 gives a determinant of 0.
bool Finite(const cairo_matrix_t& m) {
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::fabs(det) > 1e-12;
}

// Orders the edges so that Left <= Right and Top <= Bottom, whatever corner order the record gave.
TRectD Normalized(const TRectD& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

constexpr double kKappa = 0.5522847498307936;  // quarter-circle Bezier handle length

}  // namespace

// ops and points stay in step because each op uses a fixed number of points: one for move and
// line, three for a curve, none for close, as EmitPath and Flatten read them.
void TGdiCanvas::TDevPath::Append(const TDevPath& other) {
  ops.insert(ops.end(), other.ops.begin(), other.ops.end());
  points.insert(points.end(), other.points.begin(), other.points.end());
}

// Antialiasing is off, so edges land on whole pixels. pixels_ and stride_ count 32-bit pixels, for
// the code that writes the surface directly. The initial selections give state_ a pen, a brush and
// a font before any record runs.
TGdiCanvas::TGdiCanvas(const TCanvasTarget& target, const TCanvasSetup& setup) : target_(target), setup_(setup) {
  cr_ = cairo_create(target_.Surface);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  pixels_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target_.Surface));
  stride_ = cairo_image_surface_get_stride(target_.Surface) / 4;
  objects_.resize(std::min<std::size_t>(setup_.ObjectSlots, 65536));
  SelectStockObject(soBlackPen);
  SelectStockObject(soWhiteBrush);
  SelectStockObject(soSystemFont);
}

// Font faces created for text are released before the context, and the surface is flushed last.
TGdiCanvas::~TGdiCanvas() {
  for (auto& [key, face] : faces_) cairo_font_face_destroy(face);
  cairo_destroy(cr_);
  cairo_surface_flush(target_.Surface);
}

// ---------------------------------------------------------------------------------------------
// Mapping

void TGdiCanvas::SetMapMode(int mode) {
  // Values outside the known range leave the previous mode in place.
  if (mode >= mmText && mode <= mmAnisotropic) state_.map_mode = mode;
}

void TGdiCanvas::SetWindowExt(TPointD e) {
  // A zero extent would make PageMatrix divide by zero or scale to nothing, so such values are
  // ignored.
  if (e.X != 0 && e.Y != 0 && std::isfinite(e.X) && std::isfinite(e.Y)) state_.window_ext = e;
}

void TGdiCanvas::SetViewportExt(TPointD e) {
  if (e.X != 0 && e.Y != 0 && std::isfinite(e.X) && std::isfinite(e.Y)) state_.viewport_ext = e;
}

// Goes through SetWindowExt, so a product that is zero or not finite is rejected as well. For
// example, an extent of 1000 scaled by 1/2 becomes 500.
void TGdiCanvas::ScaleWindowExt(double xnum, double xden, double ynum, double yden) {
  if (xden == 0 || yden == 0) return;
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

// Mode 1 resets to identity, 2 applies the given matrix before the current one, 3 applies it
// after, and 4 replaces the current one. Any other mode, or a result that fails Finite, leaves the
// world transform as it was.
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

// Metric and English modes scale by device pixels per mm times mm per unit, with y negated; for
// example, 0.01 mm units at 4 pixels per mm give sx = 0.04 and sy = -0.04. The two extent modes
// use viewport over window extent; text mode keeps a scale of 1. The origins apply in every mode.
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
    // The isotropic mode uses the smaller magnitude on both axes and keeps each sign. For example,
    // 0.1 and -0.2 become 0.1 and -0.1.
    if (s.map_mode == mmIsotropic) {
      const double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  cairo_matrix_t m;
  cairo_matrix_init(&m, sx, 0, 0, sy, s.viewport_org.X - s.window_org.X * sx, s.viewport_org.Y - s.window_org.Y * sy);
  return m;
}

// cairo_matrix_multiply applies its first operand first, so points go through world, then page,
// then device-to-surface, then the shift by the tile origin that puts them in this tile's pixels.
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

// Length of the image of a logical unit step along x, in tile pixels; pen widths and dash lengths
// are scaled by it.
double TGdiCanvas::ScaleX() const {
  const cairo_matrix_t m = LogicalToTile();
  return std::hypot(m.xx, m.yx);
}

double TGdiCanvas::ScaleY() const {
  const cairo_matrix_t m = LogicalToTile();
  return std::hypot(m.xy, m.yy);
}

// ---------------------------------------------------------------------------------------------
// State

void TGdiCanvas::SaveDC() {
  // Once the stack holds kMaxSavedStates entries, further saves are ignored.
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

// Example: after three saves, -1 restores the third save and leaves two, while 2 restores the
// second save and leaves one. Zero, or a count past the stack, changes nothing.
void TGdiCanvas::RestoreDC(int which) {
  // Negative: relative to the last save (-1 the last one); positive: the n-th save counted from 1.
  std::size_t index;
  if (which < 0) {
    const std::size_t back = static_cast<std::size_t>(-static_cast<long long>(which));
    if (back > saved_.size()) return;
    index = saved_.size() - back;
  } else {
    if (which == 0 || static_cast<std::size_t>(which) > saved_.size()) return;
    index = static_cast<std::size_t>(which) - 1;
  }
  state_ = saved_[index];
  saved_.resize(index);
}

// Objects are stored as shared pointers to const, so a selected pen or brush stays alive after its
// slot is replaced or deleted.
void TGdiCanvas::PutObject(std::size_t index, TGdiObject object) {
  if (index == 0 || index >= objects_.size()) return;  // slot 0 is the metafile itself
  objects_[index] = std::make_shared<const TGdiObject>(std::move(object));
}

// first_free_ is a hint that only moves forward here and back in DeleteObject. When the table is
// full, the object is dropped.
void TGdiCanvas::AddObject(TGdiObject object) {
  while (first_free_ < objects_.size() && objects_[first_free_]) ++first_free_;
  if (first_free_ < objects_.size()) objects_[first_free_++] = std::make_shared<const TGdiObject>(std::move(object));
}

// The aliasing shared_ptr constructor makes the selected pen, brush or font share ownership of the
// whole stored object. An index past the table or an empty slot is ignored, and a region replaces
// the clip.
void TGdiCanvas::SelectObject(std::size_t index) {
  if (index >= objects_.size() || !objects_[index]) return;
  const std::shared_ptr<const TGdiObject>& object = objects_[index];
  if (auto* pen = std::get_if<TGdiPen>(object.get())) {
    state_.pen = std::shared_ptr<const TGdiPen>(object, pen);
  } else if (auto* brush = std::get_if<TGdiBrush>(object.get())) {
    state_.brush = std::shared_ptr<const TGdiBrush>(object, brush);
  } else if (auto* font = std::get_if<TGdiFont>(object.get())) {
    state_.font = std::shared_ptr<const TGdiFont>(object, font);
  } else if (auto* region = std::get_if<TGdiRegion>(object.get())) {
    SelectClipRegion(region);
  }
}

// Each stock selection builds a fresh object outside the table. Fields not set here keep the
// type's defaults, and unknown ids change nothing.
void TGdiCanvas::SelectStockObject(std::uint32_t stock) {
  auto brush = [&](std::uint32_t style, TColor32 color) {
    TGdiBrush b;
    b.Style = style;
    b.Color = color;
    state_.brush = std::make_shared<const TGdiBrush>(b);
  };
  auto pen = [&](std::uint32_t style, TColor32 color) {
    TGdiPen p;
    p.Style = style;
    p.Color = color;
    state_.pen = std::make_shared<const TGdiPen>(p);
  };
  switch (stock) {
    case soWhiteBrush: brush(bsSolid, 0xFFFFFFFF); break;
    case soLtGrayBrush: brush(bsSolid, 0xFFC0C0C0); break;
    case soGrayBrush: brush(bsSolid, 0xFF808080); break;
    case soDkGrayBrush: brush(bsSolid, 0xFF404040); break;
    case soBlackBrush: brush(bsSolid, 0xFF000000); break;
    case soNullBrush: brush(bsNull, 0xFF000000); break;
    case soDcBrush: brush(bsSolid, 0xFFFFFFFF); break;
    case soWhitePen: pen(psSolid, 0xFFFFFFFF); break;
    case soBlackPen: case soDcPen: pen(psSolid, 0xFF000000); break;
    case soNullPen: pen(psNull, 0xFF000000); break;
    case soOemFixedFont: case soAnsiFixedFont: case soSystemFixedFont: {
      TGdiFont f;
      f.Face = "monospace";
      state_.font = std::make_shared<const TGdiFont>(f);
      break;
    }
    case soAnsiVarFont: case soSystemFont: case soDeviceDefaultFont: case soDefaultGuiFont: {
      TGdiFont f;
      f.Face = "sans-serif";
      state_.font = std::make_shared<const TGdiFont>(f);
      break;
    }
    default: break;
  }
}

// The slot is emptied, but any selection made from it keeps its own reference. Lowering
// first_free_ lets AddObject reuse the slot.
void TGdiCanvas::DeleteObject(std::size_t index) {
  if (index >= objects_.size()) return;
  objects_[index].reset();
  first_free_ = std::min(first_free_, index);
}

// Without a selected font, charset 0 is reported.
std::uint8_t TGdiCanvas::FontCharSet() const { return state_.font ? state_.font->CharSet : 0; }

// ---------------------------------------------------------------------------------------------
// Geometry

void TGdiCanvas::AppendPolyline(TDevPath& path, std::span<const TPointD> points, bool move_first) const {
  // The transform is taken once per call. With move_first false, the first point continues the
  // current figure with a line.
  const cairo_matrix_t m = LogicalToTile();
  for (std::size_t i = 0; i < points.size(); ++i) {
    TPointD p = points[i];
    cairo_matrix_transform_point(&m, &p.X, &p.Y);
    if (i == 0 && move_first) path.MoveTo(p); else path.LineTo(p);
  }
}

void TGdiCanvas::AppendBeziers(TDevPath& path, std::span<const TPointD> points, bool move_first) const {
  // points: a start point (when move_first) followed by groups of control, control, end.
  const cairo_matrix_t m = LogicalToTile();
  auto tile = [&](TPointD p) { cairo_matrix_transform_point(&m, &p.X, &p.Y); return p; };
  std::size_t i = 0;
  if (move_first) {
    if (points.empty()) return;
    path.MoveTo(tile(points[0]));
    i = 1;
  }
  // Points left over after the last full group of three are dropped; for example, a start point
  // plus seven points gives two curves.
  for (; i + 3 <= points.size(); i += 3) path.CurveTo(tile(points[i]), tile(points[i + 1]), tile(points[i + 2]));
}

// Approximates an arc of the unit circle, mapped by unit_to_tile, with cubic curves of at most a
// quarter turn each; the 1e-9 lets exactly 90 degrees stay one piece. The handle length is 4/3
// tan(step/4), for example 0.5523 for a quarter turn. A negative sweep makes step and k negative,
// so the same formulas run the other way.
void TGdiCanvas::EllipticArc(TDevPath& path, const cairo_matrix_t& unit_to_tile, double from, double sweep,
                             bool move_first) const {
  auto map = [&](double x, double y) {
    cairo_matrix_transform_point(&unit_to_tile, &x, &y);
    return TPointD{x, y};
  };
  if (move_first) path.MoveTo(map(std::cos(from), std::sin(from)));
  else path.LineTo(map(std::cos(from), std::sin(from)));
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = from;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    path.CurveTo(map(ca - k * sa, sa + k * ca), map(cb + k * sb, sb - k * cb), map(cb, sb));
    a = b;
  }
}

// The outline of a rectangle or a rounded rectangle (rw, rh > 0) as a filled area and as the
// line of the pen. GDI keeps both inside the box less its right and bottom edge; on an axis-aligned
// mapping the pen runs through the centres of the outermost pixels of that area.
void TGdiCanvas::BoxOutline(TDevPath& fill, TDevPath& stroke, const TRectD& logical_box, double rw, double rh) const {
  const cairo_matrix_t m = LogicalToTile();
  const TRectD box = Normalized(logical_box);
  // Radii are limited to half the box, so corners never overlap. A zero radius on either axis
  // gives a plain four-sided outline; otherwise straight edges alternate with four quarter-ellipse
  // curves.
  auto build = [&](TDevPath& path, double x0, double y0, double x1, double y1, double rx, double ry, auto&& map) {
    rx = std::min(rx, (x1 - x0) / 2);
    ry = std::min(ry, (y1 - y0) / 2);
    if (rx <= 0 || ry <= 0) {
      path.MoveTo(map(x0, y0));
      path.LineTo(map(x1, y0));
      path.LineTo(map(x1, y1));
      path.LineTo(map(x0, y1));
      path.Close();
      return;
    }
    const double kx = rx * kKappa, ky = ry * kKappa;
    path.MoveTo(map(x0 + rx, y0));
    path.LineTo(map(x1 - rx, y0));
    path.CurveTo(map(x1 - rx + kx, y0), map(x1, y0 + ry - ky), map(x1, y0 + ry));
    path.LineTo(map(x1, y1 - ry));
    path.CurveTo(map(x1, y1 - ry + ky), map(x1 - rx + kx, y1), map(x1 - rx, y1));
    path.LineTo(map(x0 + rx, y1));
    path.CurveTo(map(x0 + rx - kx, y1), map(x0, y1 - ry + ky), map(x0, y1 - ry));
    path.LineTo(map(x0, y0 + ry));
    path.CurveTo(map(x0, y0 + ry - ky), map(x0 + rx - kx, y0), map(x0 + rx, y0));
    path.Close();
  };
  // On an axis-aligned mapping the corners are mapped to tile pixels first, and the outline is
  // built there. Corner radii come from rw and rh as full ellipse sizes, halved and scaled.
  if (AxisAligned(m)) {
    double ax = box.Left, ay = box.Top, bx = box.Right, by = box.Bottom;
    cairo_matrix_transform_point(&m, &ax, &ay);
    cairo_matrix_transform_point(&m, &bx, &by);
    const double x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
    const double rx = std::fabs(rw * m.xx) / 2, ry = std::fabs(rh * m.yy) / 2;
    auto same = [](double x, double y) { return TPointD{x, y}; };
    build(fill, x0, y0, x1, y1, rx, ry, same);
    // The pen line is drawn half a pixel inside, so a 1-pixel pen covers the outermost pixels of
    // the filled area. For example, a box from x = 10 to 20 fills pixels 10..19 and strokes at
    // 10.5 and 19.5. The max calls keep a box narrower than one pixel from turning inside out.
    const double sx0 = x0 + 0.5, sx1 = std::max(sx0, x1 - 0.5), sy0 = y0 + 0.5, sy1 = std::max(sy0, y1 - 0.5);
    build(stroke, sx0, sy0, sx1, sy1, std::max(0.0, rx - 0.5), std::max(0.0, ry - 0.5), same);
    return;
  }
  // Under rotation or shear the outline is built in logical units, and each point is mapped; the
  // pen line is shifted by half a pixel after mapping.
  auto to_tile = [&](double x, double y) { cairo_matrix_transform_point(&m, &x, &y); return TPointD{x, y}; };
  auto to_stroke = [&](double x, double y) { cairo_matrix_transform_point(&m, &x, &y); return TPointD{x + 0.5, y + 0.5}; };
  build(fill, box.Left, box.Top, box.Right, box.Bottom, rw / 2, rh / 2, to_tile);
  build(stroke, box.Left, box.Top, box.Right, box.Bottom, rw / 2, rh / 2, to_stroke);
}

// An arc of the ellipse inscribed in box, from the ray towards start to the ray towards end, in
// the DC's arc direction as seen on the output (counter-clockwise by default). shrink: the pen's
// line (see BoxOutline); otherwise the filled area.
void TGdiCanvas::ArcOutline(TDevPath& path, const TRectD& logical_box, TPointD start, TPointD end, TArcKind kind,
                            bool shrink, bool move_first) const {
  // The ellipse is described by a matrix taking the unit circle to tile pixels. Start and end are
  // turned into angles on that circle, so the ray through each point, not its distance, picks the
  // end of the arc.
  const cairo_matrix_t m = LogicalToTile();
  const TRectD box = Normalized(logical_box);
  cairo_matrix_t unit;  // unit circle to tile
  TPointD s = start, e = end;
  if (AxisAligned(m)) {
    double ax = box.Left, ay = box.Top, bx = box.Right, by = box.Bottom;
    cairo_matrix_transform_point(&m, &ax, &ay);
    cairo_matrix_transform_point(&m, &bx, &by);
    double x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
    if (shrink) {
      x0 += 0.5; y0 += 0.5;
      x1 = std::max(x0, x1 - 0.5); y1 = std::max(y0, y1 - 0.5);
    }
    // The radii sit on the diagonal and the centre in the translation, so unit.x0 and unit.y0 are
    // the ellipse centre in tile pixels.
    cairo_matrix_init(&unit, (x1 - x0) / 2, 0, 0, (y1 - y0) / 2, (x0 + x1) / 2, (y0 + y1) / 2);
    cairo_matrix_transform_point(&m, &s.X, &s.Y);
    cairo_matrix_transform_point(&m, &e.X, &e.Y);
    if (shrink) { s.X += 0.5; s.Y += 0.5; e.X += 0.5; e.Y += 0.5; }
    s = {s.X - unit.x0, s.Y - unit.y0};
    e = {e.X - unit.x0, e.Y - unit.y0};
    // Directions in unit space: divide by the radii (a degenerate box keeps the raw direction).
    if (unit.xx > 0) { s.X /= unit.xx; e.X /= unit.xx; }
    if (unit.yy > 0) { s.Y /= unit.yy; e.Y /= unit.yy; }
  } else {
    const double cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
    const double rx = (box.Right - box.Left) / 2, ry = (box.Bottom - box.Top) / 2;
    cairo_matrix_t local;
    cairo_matrix_init(&local, rx, 0, 0, ry, cx, cy);
    // local maps the unit circle onto the logical ellipse and m carries it to the tile. Shrinking
    // shifts only the centre, by half a pixel.
    cairo_matrix_multiply(&unit, &local, &m);
    if (shrink) { unit.x0 += 0.5; unit.y0 += 0.5; }
    s = {s.X - cx, s.Y - cy};
    e = {e.X - cx, e.Y - cy};
    if (rx > 0) { s.X /= rx; e.X /= rx; }
    if (ry > 0) { s.Y /= ry; e.Y /= ry; }
  }
  // The angles come from the directions measured in unit space.
  const double from = std::atan2(s.Y, s.X), to = std::atan2(e.Y, e.X);
  // Counter-clockwise on the output is decreasing angle where the unit circle keeps its
  // orientation (tile y grows downwards), increasing where the mapping mirrors it.
  const bool mirrored = unit.xx * unit.yy - unit.xy * unit.yx < 0;
  // Example: with the default counter-clockwise direction and a mapping that does not mirror,
  // mirrored is false and arc_clockwise is false, so decreasing is true.
  const bool decreasing = mirrored == state_.arc_clockwise;
  double sweep = decreasing ? from - to : to - from;
  while (sweep <= 1e-12) sweep += 2 * std::numbers::pi;
  while (sweep > 2 * std::numbers::pi + 1e-12) sweep -= 2 * std::numbers::pi;
  EllipticArc(path, unit, from, decreasing ? -sweep : sweep, move_first);
  // A pie returns to the centre before closing; a chord closes straight back to the arc's start.
  if (kind == TArcKind::Pie) path.LineTo({unit.x0, unit.y0});
  if (kind != TArcKind::Open) path.Close();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TGdiCanvas::ResetCairoState() {
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_dash(cr_, nullptr, 0, 0);
}

// The applied clip is remembered by pointer, so an unchanged shared region is not re-applied to
// cairo on every draw. The region's rectangles are whole tile pixels, and a null clip leaves cairo
// unclipped.
void TGdiCanvas::ApplyClip() {
  if (clip_applied_ && applied_clip_ == state_.clip) return;
  cairo_reset_clip(cr_);
  if (state_.clip) {
    cairo_new_path(cr_);
    const int n = cairo_region_num_rectangles(state_.clip.get());
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(state_.clip.get(), i, &r);
      cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    }
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
  }
  applied_clip_ = state_.clip;
  clip_applied_ = true;
}

// Walks ops with a separate cursor into points. offset shifts every point, and the callers pass
// 0.5 to put lines of odd width on pixel centres.
void TGdiCanvas::EmitPath(const TDevPath& path, double offset) {
  cairo_new_path(cr_);
  std::size_t i = 0;
  for (TDevPath::Op op : path.ops) {
    switch (op) {
      case TDevPath::opMove:
        cairo_move_to(cr_, ClampCoord(path.points[i].X + offset), ClampCoord(path.points[i].Y + offset));
        ++i;
        break;
      case TDevPath::opLine:
        cairo_line_to(cr_, ClampCoord(path.points[i].X + offset), ClampCoord(path.points[i].Y + offset));
        ++i;
        break;
      case TDevPath::opCurve:
        cairo_curve_to(cr_, ClampCoord(path.points[i].X + offset), ClampCoord(path.points[i].Y + offset),
                       ClampCoord(path.points[i + 1].X + offset), ClampCoord(path.points[i + 1].Y + offset),
                       ClampCoord(path.points[i + 2].X + offset), ClampCoord(path.points[i + 2].Y + offset));
        i += 3;
        break;
      case TDevPath::opClose:
        cairo_close_path(cr_);
        break;
    }
  }
}

// Each path costs 64 plus its point count, and its bounds, grown by margin and cut to the tile,
// add an area. For example, bounds of 10..30 by 10..20 with no margin add 200.
void TGdiCanvas::AddWork(const TDevPath& path, double margin) {
  if (path.points.empty()) return;
  const TDevPath::TBounds b = path.Bounds();
  const double x0 = std::max(b.x0 - margin, 0.0), y0 = std::max(b.y0 - margin, 0.0);
  const double x1 = std::min(b.x1 + margin, double(target_.Width)), y1 = std::min(b.y1 + margin, double(target_.Height));
  work_ += 64 + static_cast<std::int64_t>(path.points.size());  // the cost of the path itself
  if (x1 > x0 && y1 > y0) AddWorkArea((x1 - x0) * (y1 - y0));
}

namespace {

// x and y index an 8 x 8 cell. An unknown hatch code sets every bit, so it paints like a solid
// brush.
bool HatchBit(std::uint32_t hatch, int x, int y) {
  switch (hatch) {
    case 0: return y == 7;                                   // HS_HORIZONTAL
    case 1: return x == 7;                                   // HS_VERTICAL
    case 2: return x == y;                                   // HS_FDIAGONAL
    case 3: return x + y == 7;                               // HS_BDIAGONAL
    case 4: return x == 7 || y == 7;                         // HS_CROSS
    case 5: return x == y || x + y == 7;                     // HS_DIAGCROSS
    default: return true;
  }
}

// A binary raster operation on 32-bit values: R2 code r has the truth table r - 1 over the pen
// and destination bits (P << 1 | D).
std::uint32_t Rop2(int code, std::uint32_t p, std::uint32_t d) {
  // Example: code 13 gives table 12, bits 4 and 8, so the result is (p & ~d) | (p & d) = p, a
  // plain copy; code 6 gives table 5, so the result is (~p & ~d) | (p & ~d) = ~d. Callers set the
  // alpha byte afterwards.
  const int table = code - 1;
  std::uint32_t r = 0;
  if (table & 1) r |= ~p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 4) r |= p & ~d;
  if (table & 8) r |= p & d;
  return r;
}

}  // namespace

// The position is taken modulo the cell with the tile origin added, so patterns line up across
// tiles; the double modulo keeps negatives in range, for example -3 becomes 5. Hatch gaps give the
// background colour, and a null brush gives 0.
TColor32 TGdiCanvas::BrushPixel(const TGdiBrush* brush, int x, int y) const {
  if (!brush || brush->Style == bsNull) return 0;
  const int px = ((x + target_.OriginX) % 8 + 8) % 8, py = ((y + target_.OriginY) % 8 + 8) % 8;
  if (brush->Style == bsHatched) return HatchBit(brush->Hatch, px, py) ? brush->Color : state_.bk_color;
  if ((brush->Style == bsPattern || brush->Style == bsDibPattern || brush->Style == bsDibPatternPt) && brush->Pattern &&
      !brush->Pattern->pixels.empty()) {
    const TDib& d = *brush->Pattern;
    const int u = ((x + target_.OriginX) % d.width + d.width) % d.width;
    const int v = ((y + target_.OriginY) % d.height + d.height) % d.height;
    const TColor32 c = d.At(u, v) | 0xFF000000;
    if (d.monochrome) return (c & 0xFFFFFF) == 0 ? state_.text_color : state_.bk_color;
    return c;
  }
  return brush->Color;
}

// A solid brush only sets the colour. Hatched and pattern brushes are drawn once into a repeating
// tile surface with nearest filtering. Returns false for a null brush or when the tile cannot be
// created.
bool TGdiCanvas::PrepareBrush(const TGdiBrush& brush) {
  if (brush.Style == bsNull) return false;
  const bool hatched = brush.Style == bsHatched;
  const bool patterned = (brush.Style == bsPattern || brush.Style == bsDibPattern || brush.Style == bsDibPatternPt) &&
                         brush.Pattern && !brush.Pattern->pixels.empty();
  if (!hatched && !patterned) {
    SetSourceColor(cr_, brush.Color);
    return true;
  }
  const int w = hatched ? 8 : brush.Pattern->width, h = hatched ? 8 : brush.Pattern->height;
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(tile);
    return false;
  }
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(tile));
  const int stride = cairo_image_surface_get_stride(tile) / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      TColor32 c;
      if (hatched) {
        // With a transparent background the hatch gaps are left at zero, so they do not cover what
        // lies below.
        c = HatchBit(brush.Hatch, x, y) ? brush.Color : (state_.bk_mode == bkOpaque ? state_.bk_color : 0);
      } else {
        c = brush.Pattern->At(x, y) | 0xFF000000;
        if (brush.Pattern->monochrome) c = (c & 0xFFFFFF) == 0 ? state_.text_color : state_.bk_color;
      }
      data[y * stride + x] = Premultiply(c);
    }
  }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  // The pattern matrix maps tile pixels to pattern pixels, so translating by the tile origin gives
  // the same phase as BrushPixel.
  cairo_matrix_t m;  // patterns are aligned to the destination surface, as brushes are to the device
  cairo_matrix_init_translate(&m, target_.OriginX, target_.OriginY);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr_, pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

// Sets colour, width, caps, joins and dashes on cr_ for the given path. Returns false for a null
// pen. opaque_gaps tells the caller to paint the dash gaps in the background colour first.
bool TGdiCanvas::PreparePen(const TGdiPen& pen, const TDevPath& path, bool& opaque_gaps) {
  opaque_gaps = false;
  if (pen.Kind() == psNull) return false;
  SetSourceColor(cr_, pen.Color);

  double width = 1;
  // A geometric width is scaled to tile pixels and rounded, with a minimum of 1; for example, 3
  // units at a scale of 0.5 gives 1.5, which rounds to 2.
  if (!pen.Cosmetic) width = std::clamp(std::round(pen.Width * ScaleX()), 1.0, 65536.0);
  cairo_set_line_width(cr_, width);
  // Cosmetic and one-pixel pens always use butt caps and miter joins; the style's end-cap and join
  // bits matter only for wider pens.
  if (pen.Cosmetic || width <= 1) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, 10);
  } else {
    switch (pen.Style & kPenEndCapMask) {
      case 0x100: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE); break;
      case 0x200: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT); break;
      default: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND); break;
    }
    switch (pen.Style & kPenJoinMask) {
      case 0x1000: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL); break;
      case 0x2000: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER); break;
      default: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); break;
    }
    cairo_set_miter_limit(cr_, state_.miter_limit);
  }

  // Dashes: thin pens dash in device pixels, wide ones in multiples of their width. A plain pen
  // wider than one logical unit draws solid whatever its style, as GDI's CreatePen does.
  std::vector<double> dashes;
  const bool geometric = (pen.Style & kPenGeometric) != 0;
  // For example, a plain pen five units wide draws solid even when its style is dashed.
  const bool styled_allowed = pen.Cosmetic || geometric || pen.Width <= 1;
  const bool pixel_pattern = width <= 1;
  const double unit = pixel_pattern ? 1 : width;
  if (styled_allowed) {
    switch (pen.Kind()) {
      // Thin pens get fixed pixel patterns. Wide ones get patterns in multiples of their width, so
      // psDash at width 4 becomes 12 on, 4 off.
      case psDash: dashes = pixel_pattern ? std::vector<double>{18, 6} : std::vector<double>{3, 1}; break;
      case psDot: dashes = pixel_pattern ? std::vector<double>{3, 3} : std::vector<double>{1, 1}; break;
      case psDashDot: dashes = pixel_pattern ? std::vector<double>{9, 6, 3, 6} : std::vector<double>{3, 1, 1, 1}; break;
      case psDashDotDot:
        dashes = pixel_pattern ? std::vector<double>{9, 3, 3, 3, 3, 3} : std::vector<double>{3, 1, 1, 1, 1, 1};
        break;
      case psAlternate: dashes = {1, 1}; break;
      case psUserStyle:
        // Entries are pixels for cosmetic pens and logical units for geometric ones.
        for (double d : pen.Dashes) dashes.push_back(pen.Cosmetic ? d / unit : d * ScaleX() / unit);
        break;
      default: break;
    }
  }
  double period = 0;
  for (double& d : dashes) {
    if (!std::isfinite(d) || d < 0) d = 0;
    // Entries are scaled by unit here, after the cases above divided user entries by it. Negative
    // or non-finite entries become 0, and each is capped at 1e6 pixels.
    d = std::min(d * unit, 1e6);
    period += d;
  }
  if (!dashes.empty() && period > 0) {
    // Dashing costs one segment per dash: a pattern far finer than the path is long draws solid.
    double length = 0;
    for (std::size_t i = 1; i < path.points.size(); ++i)
      length += std::hypot(ClampCoord(path.points[i].X) - ClampCoord(path.points[i - 1].X), ClampCoord(path.points[i].Y) - ClampCoord(path.points[i - 1].Y));
    // Example: a {1, 1} pattern along a 300000-pixel path needs 150000 periods of 2 entries, which
    // exceeds 200000, so the line is drawn solid.
    if (length / period * dashes.size() > 200000) dashes.clear();
  } else {
    dashes.clear();
  }
  cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
  opaque_gaps = !dashes.empty() && state_.bk_mode == bkOpaque;
  return true;
}

// Turns the path into one point list per figure. Curves are cut into n equal steps in t, where n
// grows with the square root of the largest second difference of the control points; for example,
// dd = 40 gives ceil(sqrt(300)) = 18 steps, with a cap of 1000.
std::vector<std::vector<TPointD>> TGdiCanvas::Flatten(const TDevPath& path) const {
  std::vector<std::vector<TPointD>> polygons;
  auto clamp = [](TPointD p) { return TPointD{ClampCoord(p.X), ClampCoord(p.Y)}; };
  std::size_t i = 0;
  for (TDevPath::Op op : path.ops) {
    switch (op) {
      case TDevPath::opMove:
        polygons.emplace_back().push_back(clamp(path.points[i++]));
        break;
      case TDevPath::opLine:
        if (polygons.empty()) polygons.emplace_back();
        polygons.back().push_back(clamp(path.points[i++]));
        break;
      case TDevPath::opCurve: {
        // A curve with no open figure starts one at its own first control point.
        if (polygons.empty() || polygons.back().empty()) polygons.emplace_back().push_back(clamp(path.points[i]));
        const TPointD p0 = polygons.back().back(), p1 = clamp(path.points[i]), p2 = clamp(path.points[i + 1]),
                      p3 = clamp(path.points[i + 2]);
        i += 3;
        // Enough segments to stay within a tenth of a pixel of the curve.
        const double dd = std::max(std::hypot(p0.X - 2 * p1.X + p2.X, p0.Y - 2 * p1.Y + p2.Y),
                                   std::hypot(p1.X - 2 * p2.X + p3.X, p1.Y - 2 * p2.Y + p3.Y));
        const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dd * 0.75 / 0.1))), 1, 1000);
        for (int k = 1; k <= n; ++k) {
          const double t = double(k) / n, u = 1 - t;
          const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          polygons.back().push_back({a * p0.X + b * p1.X + c * p2.X + d * p3.X, a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y});
        }
        break;
      }
      case TDevPath::opClose:
        // The next figure starts where this one started.
        if (!polygons.empty() && !polygons.back().empty()) {
          const TPointD start = polygons.back().front();
          polygons.emplace_back().push_back(start);
        }
        break;
    }
  }
  return polygons;
}

// Lists, for each row from top to bottom, the x-intervals of the clip rectangles that cross that
// row. Without a clip the rows stay empty, which is why callers test state_.clip first.
std::vector<std::vector<std::pair<int, int>>> TGdiCanvas::ClipRows(int top, int bottom) const {
  std::vector<std::vector<std::pair<int, int>>> rows(static_cast<std::size_t>(std::max(0, bottom - top)));
  if (!state_.clip) return rows;
  const int n = cairo_region_num_rectangles(state_.clip.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(state_.clip.get(), i, &r);
    for (int y = std::max(r.y, top); y < std::min(r.y + r.height, bottom); ++y)
      rows[static_cast<std::size_t>(y - top)].push_back({r.x, r.x + r.width});
  }
  return rows;
}

// Fills by scanline straight into pixel memory rather than through cairo, so every raster
// operation applies per pixel. The flush before and mark_dirty after keep cairo's view of the
// surface in step. A null brush, an empty path or the no-op raster operation draws nothing.
void TGdiCanvas::FillDevPath(const TDevPath& path, const TGdiBrush* brush) {
  if (!brush || path.Empty() || brush->Style == bsNull || state_.rop2 == kR2Nop) return;
  const TDevPath::TBounds bounds = path.Bounds();
  // Rows are limited to the tile; a path wholly above or below it returns before flattening.
  const int top = std::clamp(PixelEdge(bounds.y0), 0, target_.Height);
  const int bottom = std::clamp(PixelEdge(bounds.y1), 0, target_.Height);
  if (top >= bottom) return;
  const auto polygons = Flatten(path);
  const auto clip = ClipRows(top, bottom);
  const bool copy = state_.rop2 == kR2CopyPen;
  const bool solid = brush->Style != bsHatched &&
                     !((brush->Style == bsPattern || brush->Style == bsDibPattern || brush->Style == bsDibPatternPt) &&
                       brush->Pattern && !brush->Pattern->pixels.empty());
  // With a transparent background the hatch gaps are skipped, so the destination shows through.
  const bool hatch_gaps_transparent = brush->Style == bsHatched && state_.bk_mode != bkOpaque;
  const int rop2 = state_.rop2;
  cairo_surface_flush(target_.Surface);
  auto paint = [&](int y, int x0, int x1) {
    std::uint32_t* row = &PixelAt(0, y);
    for (int x = x0; x < x1; ++x) {
      if (hatch_gaps_transparent && !HatchBit(brush->Hatch, ((x + target_.OriginX) % 8 + 8) % 8, ((y + target_.OriginY) % 8 + 8) % 8))
        continue;
      const std::uint32_t p = solid ? brush->Color : BrushPixel(brush, x, y);
      // A copy writes the brush colour directly; other raster operations combine it with the
      // unpremultiplied destination. The result is always opaque.
      row[x] = copy ? (p | 0xFF000000u) : (Rop2(rop2, p, Unpremultiply(row[x])) | 0xFF000000u);
    }
  };
  // The fill mode chooses alternate or winding rules, and each span is cut to the clip intervals
  // of its row.
  FillSpans(polygons, state_.fill_mode != pfWinding, 0, top, target_.Width, bottom, [&](int y, int x0, int x1) {
    if (!state_.clip) {
      paint(y, x0, x1);
      return;
    }
    for (const auto& [c0, c1] : clip[static_cast<std::size_t>(y - top)]) {
      const int a = std::max(x0, c0), b = std::min(x1, c1);
      if (a < b) paint(y, a, b);
    }
  });
  cairo_surface_mark_dirty(target_.Surface);
  AddWork(path, 0);
}

// A copy pen strokes through cairo under the clip. Other raster operations go through
// RasterOpStroke. In both cases an opaque background first draws the whole line undashed in the
// background colour, then the dashes on top.
void TGdiCanvas::StrokeDevPath(const TDevPath& path, double offset) {
  if (!state_.pen || path.Empty()) return;
  bool opaque_gaps = false;
  if (state_.rop2 == kR2Nop || !PreparePen(*state_.pen, path, opaque_gaps)) return;
  if (state_.rop2 != kR2CopyPen) {
    if (opaque_gaps) {
      std::vector<double> dashes(static_cast<std::size_t>(cairo_get_dash_count(cr_)));
      double dash_offset = 0;
      cairo_get_dash(cr_, dashes.data(), &dash_offset);
      cairo_set_dash(cr_, nullptr, 0, 0);
      RasterOpStroke(path, offset, state_.bk_color);
      cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), dash_offset);
    }
    RasterOpStroke(path, offset, state_.pen->Color);
    ResetCairoState();
    return;
  }
  ApplyClip();
  EmitPath(path, offset);
  if (opaque_gaps) {
    // save and restore bring back the pen colour and dashes after the background pass.
    cairo_save(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
    SetSourceColor(cr_, state_.bk_color);
    cairo_stroke_preserve(cr_);
    cairo_restore(cr_);
  }
  cairo_stroke(cr_);
  // The margin equals the line width, so the work counted covers the stroke's spread beyond the
  // path.
  AddWork(path, cairo_get_line_width(cr_));
  ResetCairoState();
}

// While a path is being recorded only the filled outline is added, since the pen's line is inset
// and is not part of the shape. Filling comes before stroking, so the pen lies on top.
void TGdiCanvas::DrawShape(const TDevPath& fill, const TDevPath& stroke, double stroke_offset) {
  if (InPath()) {
    path_.Append(fill);
    return;
  }
  FillDevPath(fill, state_.brush.get());
  StrokeDevPath(stroke, stroke_offset);
}

// Strokes a path with a raster operation other than R2_COPYPEN: the pen's pixels come from a
// non-antialiased mask, and each is combined bit by bit with the colour, as GDI combines them.
void TGdiCanvas::RasterOpStroke(const TDevPath& path, double offset, TColor32 color) {
  const TDevPath::TBounds b = path.Bounds();
  // The mask box grows by the line width times the miter limit to contain miter spikes, plus the
  // offset and two pixels.
  const double margin = cairo_get_line_width(cr_) * std::max(1.0, cairo_get_miter_limit(cr_)) + 2 + offset;
  const int bx0 = std::clamp(static_cast<int>(std::floor(b.x0 - margin)), 0, target_.Width);
  const int by0 = std::clamp(static_cast<int>(std::floor(b.y0 - margin)), 0, target_.Height);
  const int bx1 = std::clamp(static_cast<int>(std::ceil(b.x1 + margin)), 0, target_.Width);
  const int by1 = std::clamp(static_cast<int>(std::ceil(b.y1 + margin)), 0, target_.Height);
  if (bx1 <= bx0 || by1 <= by0) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, bx1 - bx0, by1 - by0);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -bx0, -by0);
  cairo_set_line_width(cr, cairo_get_line_width(cr_));
  cairo_set_line_cap(cr, cairo_get_line_cap(cr_));
  cairo_set_line_join(cr, cairo_get_line_join(cr_));
  cairo_set_miter_limit(cr, cairo_get_miter_limit(cr_));
  std::vector<double> dashes(static_cast<std::size_t>(cairo_get_dash_count(cr_)));
  double dash_offset = 0;
  cairo_get_dash(cr_, dashes.data(), &dash_offset);
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), dash_offset);
  // Swapping the contexts lets EmitPath write into the mask's context; the second swap puts cr_
  // back before anything else uses it.
  std::swap(cr, cr_);
  EmitPath(path, offset);
  std::swap(cr, cr_);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* coverage = cairo_image_surface_get_data(mask);
  const int mask_stride = cairo_image_surface_get_stride(mask);
  if (coverage) {
    ForEachClipRect(bx0, by0, bx1, by1, [&](const cairo_rectangle_int_t& r) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        // The row pointer is biased by -bx0, so row[x] can be indexed with tile x.
        const unsigned char* row = coverage + static_cast<std::ptrdiff_t>(y - by0) * mask_stride - bx0;
        for (int x = r.x; x < r.x + r.width; ++x) {
          if (!row[x]) continue;
          std::uint32_t& d = PixelAt(x, y);
          // Every pixel the mask covers is combined with the colour, once per pass and regardless
          // of how much coverage it has.
          d = Rop2(state_.rop2, color, Unpremultiply(d)) | 0xFF000000u;
        }
      }
    });
  }
  cairo_surface_destroy(mask);
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

void TGdiCanvas::MoveTo(TPointD p) {
  // During path recording a move starts a new figure; otherwise it only sets the position.
  state_.current = p;
  if (InPath()) path_.MoveTo(ToTile(p));
}

// The 0.5 offset centres thin lines on pixel centres.
void TGdiCanvas::AddOrStroke(const TDevPath& path) {
  if (InPath()) path_.Append(path);
  else StrokeDevPath(path, 0.5);
}

void TGdiCanvas::DrawFromCurrent(const std::function<void(TDevPath&)>& append) {
  if (InPath()) {
    // If the recorded path is empty or its last figure is closed, the line starts at the current
    // position; otherwise it continues the open figure.
    if (path_.Empty() || path_.ops.back() == TDevPath::opClose) path_.MoveTo(ToTile(state_.current));
    append(path_);
    return;
  }
  TDevPath path;
  path.MoveTo(ToTile(state_.current));
  append(path);
  StrokeDevPath(path, 0.5);
}

void TGdiCanvas::LineTo(TPointD p) {
  DrawFromCurrent([&](TDevPath& path) { path.LineTo(ToTile(p)); });
  // The current position moves only after drawing, because the lambda starts the line from the old
  // position.
  state_.current = p;
}

void TGdiCanvas::Polyline(std::span<const TPointD> points) {
  if (points.size() < 2) return;
  TDevPath path;
  AppendPolyline(path, points, true);
  AddOrStroke(path);
}

void TGdiCanvas::PolylineTo(std::span<const TPointD> points) {
  if (points.empty()) return;
  DrawFromCurrent([&](TDevPath& path) { AppendPolyline(path, points, false); });
  state_.current = points.back();
}

void TGdiCanvas::PolyBezier(std::span<const TPointD> points) {
  if (points.size() < 4) return;
  TDevPath path;
  AppendBeziers(path, points, true);
  AddOrStroke(path);
}

void TGdiCanvas::PolyBezierTo(std::span<const TPointD> points) {
  if (points.size() < 3) return;
  // Only whole groups of three points are used; for example, 7 points use 6, and the current
  // position becomes the sixth.
  const std::size_t used = points.size() / 3 * 3;
  DrawFromCurrent([&](TDevPath& path) { AppendBeziers(path, points.first(used), false); });
  state_.current = points[used - 1];
}

// Bits 1 and 2 of each type byte give move, line or curve, and bit 0 closes the figure after that
// point. A curve needs three points; an unknown type, or a curve too short, stops the loop, and
// what was built so far is drawn.
void TGdiCanvas::PolyDraw(std::span<const TPointD> points, std::span<const std::uint8_t> types) {
  const std::size_t n = std::min(points.size(), types.size());
  TDevPath path;
  path.MoveTo(ToTile(state_.current));
  TPointD figure_start = state_.current;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t type = types[i] & 0x06;
    if (type == 0x06) {  // PT_MOVETO
      path.MoveTo(ToTile(points[i]));
      figure_start = points[i];
      state_.current = points[i];
    } else if (type == 0x02) {  // PT_LINETO
      path.LineTo(ToTile(points[i]));
      state_.current = points[i];
    } else if (type == 0x04 && i + 2 < n) {  // PT_BEZIERTO, three points
      path.CurveTo(ToTile(points[i]), ToTile(points[i + 1]), ToTile(points[i + 2]));
      state_.current = points[i + 2];
      i += 2;
    } else {
      break;
    }
    // After a curve, i points at its last point, so the close flag is read from that point's type.
    if (types[i] & 0x01) {  // PT_CLOSEFIGURE
      path.Close();
      state_.current = figure_start;
    }
  }
  AddOrStroke(path);
}

void TGdiCanvas::PolyPolyline(const std::vector<std::vector<TPointD>>& lines) {
  TDevPath path;
  for (const auto& line : lines)
    if (line.size() >= 2) AppendPolyline(path, line, true);
  AddOrStroke(path);
}

void TGdiCanvas::Polygon(std::span<const TPointD> points) {
  if (points.size() < 2) return;
  TDevPath path;
  AppendPolyline(path, points, true);
  path.Close();
  // Fill and pen share one closed outline, with the pen offset half a pixel.
  DrawShape(path, path, 0.5);
}

void TGdiCanvas::PolyPolygon(const std::vector<std::vector<TPointD>>& polygons) {
  TDevPath path;
  for (const auto& polygon : polygons) {
    if (polygon.size() < 2) continue;
    AppendPolyline(path, polygon, true);
    path.Close();
  }
  DrawShape(path, path, 0.5);
}

void TGdiCanvas::Rectangle(const TRectD& box) {
  TDevPath fill, stroke;
  // The offset is 0 because BoxOutline already placed the pen line on pixel centres.
  BoxOutline(fill, stroke, box, 0, 0);
  DrawShape(fill, stroke, 0);
}

void TGdiCanvas::RoundRect(const TRectD& box, double corner_width, double corner_height) {
  TDevPath fill, stroke;
  BoxOutline(fill, stroke, box, std::fabs(corner_width), std::fabs(corner_height));
  DrawShape(fill, stroke, 0);
}

// Start and end both at the rightmost point give a full turn of the ellipse (see ArcOutline's
// sweep rule).
void TGdiCanvas::Ellipse(const TRectD& box) {
  const TRectD b = Normalized(box);
  const TPointD right{b.Right, (b.Top + b.Bottom) / 2};
  TDevPath fill, stroke;
  ArcOutline(fill, b, right, right, TArcKind::Chord, false, true);
  ArcOutline(stroke, b, right, right, TArcKind::Chord, true, true);
  DrawShape(fill, stroke, 0);
}

void TGdiCanvas::Arc(const TRectD& box, TPointD start, TPointD end) {
  TDevPath path;
  // A recorded arc keeps the full geometry; a drawn arc uses the inset pen line, already on pixel
  // centres, hence offset 0.
  if (InPath()) {
    ArcOutline(path, box, start, end, TArcKind::Open, false, true);
    path_.Append(path);
    return;
  }
  ArcOutline(path, box, start, end, TArcKind::Open, true, true);
  StrokeDevPath(path, 0);
}

// Draws a line from the current position to the arc's start, then the arc, because the arc is
// appended without a move.
void TGdiCanvas::ArcTo(const TRectD& box, TPointD start, TPointD end) {
  TDevPath path;
  path.MoveTo(ToTile(state_.current));
  ArcOutline(path, box, start, end, TArcKind::Open, false, false);
  // The new current position is where the arc ends, taken back to logical units.
  cairo_matrix_t inverse = LogicalToTile();
  // If the transform cannot be inverted, the current position stays where it was.
  if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
    TPointD last = path.points.back();
    cairo_matrix_transform_point(&inverse, &last.X, &last.Y);
    state_.current = last;
  }
  if (InPath()) {
    // When a figure is open in the recorded path, the leading move becomes a line so the arc joins
    // that figure.
    if (!path_.Empty() && path_.ops.back() != TDevPath::opClose) path.ops.front() = TDevPath::opLine;
    path_.Append(path);
  } else {
    StrokeDevPath(path, 0.5);
  }
}

void TGdiCanvas::Chord(const TRectD& box, TPointD start, TPointD end) {
  TDevPath fill, stroke;
  ArcOutline(fill, box, start, end, TArcKind::Chord, false, true);
  ArcOutline(stroke, box, start, end, TArcKind::Chord, true, true);
  DrawShape(fill, stroke, 0);
}

void TGdiCanvas::Pie(const TRectD& box, TPointD start, TPointD end) {
  TDevPath fill, stroke;
  ArcOutline(fill, box, start, end, TArcKind::Pie, false, true);
  ArcOutline(stroke, box, start, end, TArcKind::Pie, true, true);
  DrawShape(fill, stroke, 0);
}

// The sweep is limited to ten turns either way. The new current position is computed in logical
// units, with y negated like the local matrix.
void TGdiCanvas::AngleArc(TPointD centre, double radius, double start_degrees, double sweep_degrees) {
  if (!std::isfinite(radius) || !std::isfinite(start_degrees) || !std::isfinite(sweep_degrees)) return;
  sweep_degrees = std::clamp(sweep_degrees, -3600.0, 3600.0);
  const double a = start_degrees * std::numbers::pi / 180, sweep = sweep_degrees * std::numbers::pi / 180;
  // Angles count counter-clockwise on the output: the logical y axis points down.
  cairo_matrix_t local, unit;
  cairo_matrix_init(&local, radius, 0, 0, -radius, centre.X, centre.Y);
  const cairo_matrix_t m = LogicalToTile();
  cairo_matrix_multiply(&unit, &local, &m);
  TDevPath path;
  path.MoveTo(ToTile(state_.current));
  EllipticArc(path, unit, a, sweep, false);
  state_.current = {centre.X + radius * std::cos(a + sweep), centre.Y - radius * std::sin(a + sweep)};
  if (InPath()) {
    if (!path_.Empty() && path_.ops.back() != TDevPath::opClose) path.ops.front() = TDevPath::opLine;
    path_.Append(path);
  } else {
    StrokeDevPath(path, 0.5);
  }
}

// The point is floored to a pixel and written only where the clip allows. The raster operation
// does not apply, and the colour is made opaque.
void TGdiCanvas::SetPixel(TPointD p, TColor32 color) {
  const TPointD t = ToTile(p);
  const double x = std::floor(ClampCoord(t.X)), y = std::floor(ClampCoord(t.Y));
  ForEachClipRect(x, y, x + 1, y + 1, [&](const cairo_rectangle_int_t& r) { PixelAt(r.x, r.y) = color | 0xFF000000; });
}

// Each rectangle is filled with the same outline as a rectangle's interior. A null brush means the
// current brush.
void TGdiCanvas::FillRegion(const TGdiRegion& region, const TGdiBrush* brush) {
  const TGdiBrush* b = brush ? brush : state_.brush.get();
  for (const TRectD& r : region.Rects) {
    TDevPath fill, stroke;
    BoxOutline(fill, stroke, r, 0, 0);
    FillDevPath(fill, b);
  }
}

// Paints four bands inside each rectangle, h high at top and bottom and w wide at the sides. For
// example, a 0..10 square with w = h = 1 gives a top band 0..10 by 0..1. Corners are painted
// twice.
void TGdiCanvas::FrameRegion(const TGdiRegion& region, const TGdiBrush& brush, double w, double h) {
  for (const TRectD& r0 : region.Rects) {
    const TRectD r = Normalized(r0);
    const TRectD edges[4] = {{r.Left, r.Top, r.Right, r.Top + h}, {r.Left, r.Bottom - h, r.Right, r.Bottom},
                             {r.Left, r.Top, r.Left + w, r.Bottom}, {r.Right - w, r.Top, r.Right, r.Bottom}};
    for (const TRectD& e : edges) {
      TDevPath fill, stroke;
      BoxOutline(fill, stroke, e, 0, 0);
      FillDevPath(fill, &brush);
    }
  }
}

// Each rectangle goes through PatBlt with one fixed raster operation.
void TGdiCanvas::InvertRegion(const TGdiRegion& region) {
  for (const TRectD& r : region.Rects) PatBlt({r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}, 0x00550009);
}

// ---------------------------------------------------------------------------------------------
// Paths

void TGdiCanvas::BeginPath() {
  // Starting a path discards any unfinished one and clears the widened flag.
  path_.Clear();
  path_widened_ = false;
  state_recording_ = true;
}

void TGdiCanvas::AbortPath() {
  path_.Clear();
  path_widened_ = false;
  state_recording_ = false;
}

void TGdiCanvas::CloseFigure() {
  if (InPath()) path_.Close();
}

void TGdiCanvas::FillPath() {
  // A widened path is stroked with the brush as source, with round caps and joins, at the pen's
  // width computed as in PreparePen.
  if (path_widened_) {
    // A widened path is the outline of the pen's stroke: fill it by stroking with the brush.
    if (state_.pen && state_.brush && state_.pen->Kind() != psNull && PrepareBrush(*state_.brush)) {
      const double width = state_.pen->Cosmetic ? 1 : std::clamp(std::round(state_.pen->Width * ScaleX()), 1.0, 65536.0);
      cairo_set_line_width(cr_, width);
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      ApplyClip();
      EmitPath(path_, 0.5);
      cairo_stroke(cr_);
      AddWork(path_, width);
      ResetCairoState();
    }
  } else {
    FillDevPath(path_, state_.brush.get());
  }
  // Every path operation ends recording and empties the path, whether or not anything was drawn.
  AbortPath();
}

void TGdiCanvas::StrokePath() {
  StrokeDevPath(path_, 0.5);
  AbortPath();
}

void TGdiCanvas::StrokeAndFillPath() {
  FillDevPath(path_, state_.brush.get());
  StrokeDevPath(path_, 0.5);
  AbortPath();
}

void TGdiCanvas::SelectClipPath(int mode) {
  // An invalid mode returns before AbortPath, so the recorded path is kept.
  if (mode < rgnAnd || mode > rgnCopy) return;
  CombineClip(RasterizeToRegion(path_, state_.fill_mode), mode);
  AbortPath();
}

// ---------------------------------------------------------------------------------------------
// Clipping

namespace {

// The region is destroyed when the last holder lets go, so saved states can share one clip.
std::shared_ptr<cairo_region_t> WrapRegion(cairo_region_t* region) {
  return std::shared_ptr<cairo_region_t>(region, cairo_region_destroy);
}

}  // namespace

// Always returns a new region, so combining never changes a region that state_ or a saved state
// still holds. With no clip, the whole tile is returned.
TGdiCanvas::TRegionPtr TGdiCanvas::CurrentClip() const {
  if (state_.clip) return WrapRegion(cairo_region_copy(state_.clip.get()));
  const cairo_rectangle_int_t whole{0, 0, target_.Width, target_.Height};
  return WrapRegion(cairo_region_create_rectangle(&whole));
}

void TGdiCanvas::SetClip(TRegionPtr region) { state_.clip = std::move(region); }

// Logical rectangles go through the full transform; device rectangles skip world and page. Each
// rectangle becomes the pixel box around its four mapped corners, so a rotated rectangle clips to
// its bounding box, within one pixel outside the tile.
TGdiCanvas::TRegionPtr TGdiCanvas::RectsToRegion(std::span<const TRectD> rects, bool logical) const {
  cairo_matrix_t m;
  if (logical) {
    m = LogicalToTile();
  } else {
    cairo_matrix_t tile;
    cairo_matrix_init_translate(&tile, -target_.OriginX, -target_.OriginY);
    cairo_matrix_multiply(&m, &setup_.DeviceToSurface, &tile);
  }
  std::vector<cairo_rectangle_int_t> ints;
  ints.reserve(rects.size());
  for (const TRectD& r : rects) {
    double xs[4] = {r.Left, r.Right, r.Right, r.Left}, ys[4] = {r.Top, r.Top, r.Bottom, r.Bottom};
    double x0 = kCoordLimit, y0 = kCoordLimit, x1 = -kCoordLimit, y1 = -kCoordLimit;
    for (int i = 0; i < 4; ++i) {
      cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
      x0 = std::min(x0, ClampCoord(xs[i])); x1 = std::max(x1, ClampCoord(xs[i]));
      y0 = std::min(y0, ClampCoord(ys[i])); y1 = std::max(y1, ClampCoord(ys[i]));
    }
    const int l = std::clamp(PixelEdge(x0), -1, target_.Width + 1), t = std::clamp(PixelEdge(y0), -1, target_.Height + 1);
    const int rr = std::clamp(PixelEdge(x1), -1, target_.Width + 1), b = std::clamp(PixelEdge(y1), -1, target_.Height + 1);
    if (rr > l && b > t) ints.push_back({l, t, rr - l, b - t});
  }
  return WrapRegion(cairo_region_create_rectangles(ints.data(), static_cast<int>(ints.size())));
}

// The copy mode takes a copy of the region. The other modes start from the current clip, or the
// whole tile when there is none; for example, excluding a rectangle with no clip leaves the tile
// minus that rectangle.
void TGdiCanvas::CombineClip(const TRegionPtr& region, int mode) {
  if (mode == rgnCopy) {
    SetClip(WrapRegion(cairo_region_copy(region.get())));
    return;
  }
  TRegionPtr result = CurrentClip();
  switch (mode) {
    case rgnAnd: cairo_region_intersect(result.get(), region.get()); break;
    case rgnOr: cairo_region_union(result.get(), region.get()); break;
    case rgnXor: cairo_region_xor(result.get(), region.get()); break;
    case rgnDiff: cairo_region_subtract(result.get(), region.get()); break;
    default: return;
  }
  // The work counted is the number of rectangles in the result.
  AddWorkArea(cairo_region_num_rectangles(result.get()));
  SetClip(std::move(result));
}

// Each filled span becomes a one-pixel-high rectangle of the region, using the given fill mode.
TGdiCanvas::TRegionPtr TGdiCanvas::RasterizeToRegion(const TDevPath& path, int fill_mode) {
  std::vector<cairo_rectangle_int_t> runs;
  FillSpans(Flatten(path), fill_mode != pfWinding, 0, 0, target_.Width, target_.Height,
            [&](int y, int x0, int x1) { runs.push_back({x0, y, x1 - x0, 1}); });
  AddWork(path, 0);
  return WrapRegion(cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
}

void TGdiCanvas::IntersectClipRect(const TRectD& box) {
  const TRectD r = Normalized(box);
  CombineClip(RectsToRegion({&r, 1}, true), rgnAnd);
}

void TGdiCanvas::ExcludeClipRect(const TRectD& box) {
  const TRectD r = Normalized(box);
  CombineClip(RectsToRegion({&r, 1}, true), rgnDiff);
}

// The offset is mapped as a distance, without translation, and rounded to whole pixels. With no
// clip, nothing moves.
void TGdiCanvas::OffsetClipRegion(TPointD offset) {
  if (!state_.clip) return;
  const cairo_matrix_t m = LogicalToTile();
  double dx = offset.X, dy = offset.Y;
  cairo_matrix_transform_distance(&m, &dx, &dy);
  TRegionPtr moved = CurrentClip();
  cairo_region_translate(moved.get(), PixelEdge(dx), PixelEdge(dy));
  SetClip(std::move(moved));
}

void TGdiCanvas::SelectClipDeviceRects(std::span<const TRectD> rects, int mode) {
  // The empty copy case is handled before the range check, so it always removes the clip.
  if (mode == rgnCopy && rects.empty()) {
    SetClip(nullptr);
    return;
  }
  if (mode < rgnAnd || mode > rgnCopy) return;
  CombineClip(RectsToRegion(rects, false), mode);
}

// A null region removes the clip; otherwise the region's logical rectangles replace it.
void TGdiCanvas::SelectClipRegion(const TGdiRegion* region) {
  if (!region) {
    SetClip(nullptr);
    return;
  }
  CombineClip(RectsToRegion(region->Rects, true), rgnCopy);
}

}  // namespace plv
