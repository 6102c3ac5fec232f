// Lines and shapes of the GDI canvas: their outlines in tile pixels, and each drawing call
// adding them to the path being recorded or painting them at once.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "codecs/metafile/canvas_helpers.h"
#include "codecs/metafile/gdi_canvas.h"

namespace plv {

namespace {

constexpr double kKappa = 0.5522847498307936;  // quarter-circle Bezier handle length

}  // namespace


// Each point goes through LogicalToTile. The first point starts a new figure only when move_first
// is set; otherwise every point is a LineTo that continues the path's open figure. An empty span
// appends nothing.
void TGdiCanvas::AppendPolyline(TDevPath& path, std::span<const TPointD> points, bool move_first) const {
  const cairo_matrix_t m = LogicalToTile();
  for (std::size_t i = 0; i < points.size(); ++i) {
    TPointD p = points[i];
    cairo_matrix_transform_point(&m, &p.X, &p.Y);
    if (i == 0 && move_first) path.MoveTo(p); else path.LineTo(p);
  }
}

// Curves are taken in whole groups of three points, and leftover points are dropped. For example,
// with move_first and 6 points, point 0 is the start, points 1..3 make one curve, and points 4 and
// 5 are ignored.
void TGdiCanvas::AppendBeziers(TDevPath& path, std::span<const TPointD> points, bool move_first) const {
  // points: a start point (when move_first) followed by groups of control, control, end.
  const cairo_matrix_t m = LogicalToTile();
  // The point is taken by value, so the caller's span is never modified.
  auto tile = [&](TPointD p) { cairo_matrix_transform_point(&m, &p.X, &p.Y); return p; };
  std::size_t i = 0;
  if (move_first) {
    // With move_first set and no points, nothing is appended, not even a move.
    if (points.empty()) return;
    path.MoveTo(tile(points[0]));
    i = 1;
  }
  for (; i + 3 <= points.size(); i += 3) path.CurveTo(tile(points[i]), tile(points[i + 1]), tile(points[i + 2]));
}

// Draws the unit circle's arc from angle from through sweep radians (negative sweep runs
// backwards), mapped by unit_to_tile. Any affine image of a circle, such as a rotated or mirrored
// ellipse, comes out exact up to the Bezier approximation. The first point either starts a figure
// or joins the current one with a line.
void TGdiCanvas::EllipticArc(TDevPath& path, const cairo_matrix_t& unit_to_tile, double from, double sweep,
                             bool move_first) const {
  auto map = [&](double x, double y) {
    cairo_matrix_transform_point(&unit_to_tile, &x, &y);
    return TPointD{x, y};
  };
  if (move_first) path.MoveTo(map(std::cos(from), std::sin(from)));
  else path.LineTo(map(std::cos(from), std::sin(from)));
  // The sweep is split into pieces of at most a quarter turn. The 1e-9 keeps an exact multiple of
  // π/2 from rounding up to an extra piece: π gives 2 pieces, 2π gives 4, and a zero sweep still
  // gives 1.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Handle length for a circular arc of angle step. For a quarter turn it equals kKappa. A
  // negative step gives a negative k, which flips the handles to match the reversed direction.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = from;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // The tangent at angle t is (-sin t, cos t). The first handle leaves a along that tangent, and
    // the second approaches b against it.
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
  auto build = [&](TDevPath& path, double x0, double y0, double x1, double y1, double rx, double ry, auto&& map) {
    // Radii are capped at half the box so that opposite corners never overlap.
    rx = std::min(rx, (x1 - x0) / 2);
    ry = std::min(ry, (y1 - y0) / 2);
    // Zero radii (Rectangle, FillRegion) give four straight sides.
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
  // The corners are mapped and then sorted, so a mapping that flips x or y still yields x0 < x1
  // and y0 < y1.
  if (AxisAligned(m)) {
    double ax = box.Left, ay = box.Top, bx = box.Right, by = box.Bottom;
    cairo_matrix_transform_point(&m, &ax, &ay);
    cairo_matrix_transform_point(&m, &bx, &by);
    const double x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
    // The corner ellipse's width and height are scaled to tile pixels and halved to radii. For
    // example, rw = 20 with m.xx = -0.5 gives rx = 5.
    const double rx = std::fabs(rw * m.xx) / 2, ry = std::fabs(rh * m.yy) / 2;
    auto same = [](double x, double y) { return TPointD{x, y}; };
    build(fill, x0, y0, x1, y1, rx, ry, same);
    // The stroke box is inset half a pixel on each side. A fill of 10..20 gives a pen line at
    // 10.5..19.5, the centres of columns 10 and 19. The max keeps a box narrower than a pixel from
    // turning inside out: 10..10.4 gives 10.5..10.5.
    const double sx0 = x0 + 0.5, sx1 = std::max(sx0, x1 - 0.5), sy0 = y0 + 0.5, sy1 = std::max(sy0, y1 - 0.5);
    // The corner radii shrink with the inset but never go below zero, which gives square corners.
    build(stroke, sx0, sy0, sx1, sy1, std::max(0.0, rx - 0.5), std::max(0.0, ry - 0.5), same);
    return;
  }
  // Under rotation or shear the box is built in logical units and each point is mapped, so the
  // sides and corners follow the mapping. The stroke here is shifted half a pixel right and down
  // rather than inset.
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
  const cairo_matrix_t m = LogicalToTile();
  const TRectD box = Normalized(logical_box);
  // In both branches this matrix scales by the half-widths and translates to the centre. For
  // example, a tile box of 0..10 by 0..6 gives xx = 5, yy = 3, x0 = 5, y0 = 3.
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
    cairo_matrix_init(&unit, (x1 - x0) / 2, 0, 0, (y1 - y0) / 2, (x0 + x1) / 2, (y0 + y1) / 2);
    // Start and end get the same mapping and the same half-pixel shift as the box. They are then
    // made relative to its centre, so only their directions matter, not their distance.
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
    // cairo_matrix_multiply applies local first and then m, taking the unit circle to the logical
    // ellipse and then to the tile.
    cairo_matrix_multiply(&unit, &local, &m);
    // Only the translation moves by half a pixel; the radii keep the filled area's size.
    if (shrink) { unit.x0 += 0.5; unit.y0 += 0.5; }
    s = {s.X - cx, s.Y - cy};
    e = {e.X - cx, e.Y - cy};
    if (rx > 0) { s.X /= rx; e.X /= rx; }
    if (ry > 0) { s.Y /= ry; e.Y /= ry; }
  }
  // A start or end point at the centre gives atan2(0, 0) = 0, the rightmost point.
  const double from = std::atan2(s.Y, s.X), to = std::atan2(e.Y, e.X);
  // Counter-clockwise on the output is decreasing angle where the unit circle keeps its
  // orientation (tile y grows downwards), increasing where the mapping mirrors it.
  const bool mirrored = unit.xx * unit.yy - unit.xy * unit.yx < 0;
  // For example, an unmirrored mapping with the counter-clockwise default (arc_clockwise false)
  // compares false == false, so the angle decreases.
  const bool decreasing = mirrored == state_.arc_clockwise;
  // The sweep is kept in (0, 2π]. Equal start and end rays give a full turn, which is how Ellipse
  // gets a whole ellipse.
  double sweep = decreasing ? from - to : to - from;
  while (sweep <= 1e-12) sweep += 2 * std::numbers::pi;
  while (sweep > 2 * std::numbers::pi + 1e-12) sweep -= 2 * std::numbers::pi;
  EllipticArc(path, unit, from, decreasing ? -sweep : sweep, move_first);
  // unit.x0 and unit.y0 are the ellipse's centre in tile pixels, so a pie runs back to the centre
  // before closing.
  if (kind == TArcKind::Pie) path.LineTo({unit.x0, unit.y0});
  if (kind != TArcKind::Open) path.Close();
}



// Outside a path bracket this only moves the current position and draws nothing.
void TGdiCanvas::MoveTo(TPointD p) {
  state_.current = p;
  if (InPath()) path_.MoveTo(ToTile(p));
}

// Used by calls that start their own figure. The 0.5 passed here, as with Polygon, differs from
// the 0 passed for box and arc outlines, whose stroke paths already carry the half-pixel offset.
void TGdiCanvas::AddOrStroke(const TDevPath& path) {
  if (InPath()) path_.Append(path);
  else StrokeDevPath(path, 0.5);
}

void TGdiCanvas::DrawFromCurrent(const std::function<void(TDevPath&)>& append) {
  if (InPath()) {
    // Inside a bracket, a move to the current position is added only when no figure is open.
    // Otherwise the drawing continues the open figure.
    if (path_.Empty() || path_.ops.back() == TDevPath::opClose) path_.MoveTo(ToTile(state_.current));
    append(path_);
    return;
  }
  TDevPath path;
  path.MoveTo(ToTile(state_.current));
  append(path);
  StrokeDevPath(path, 0.5);
}

void TGdiCanvas::ContinueOrStroke(TDevPath& path) {
  if (!InPath()) {
    StrokeDevPath(path, 0.5);
    return;
  }
  // The path must start with a move, as its callers ensure. If an open figure exists, that move
  // becomes a line so the drawing joins the figure instead of starting a new one.
  if (!path_.Empty() && path_.ops.back() != TDevPath::opClose) path.ops.front() = TDevPath::opLine;
  path_.Append(path);
}

void TGdiCanvas::LineTo(TPointD p) {
  DrawFromCurrent([&](TDevPath& path) { path.LineTo(ToTile(p)); });
  // The current position is updated after drawing, because the lambda's line starts from the old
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
  // A start point plus one three-point curve is the minimum.
  if (points.size() < 4) return;
  TDevPath path;
  AppendBeziers(path, points, true);
  AddOrStroke(path);
}

void TGdiCanvas::PolyBezierTo(std::span<const TPointD> points) {
  if (points.size() < 3) return;
  // The count is rounded down to whole curves: 7 points give 6 used, and point 5 becomes the
  // current position.
  const std::size_t used = points.size() / 3 * 3;
  DrawFromCurrent([&](TDevPath& path) { AppendBeziers(path, points.first(used), false); });
  state_.current = points[used - 1];
}

void TGdiCanvas::PolyDraw(std::span<const TPointD> points, std::span<const std::uint8_t> types) {
  const std::size_t n = std::min(points.size(), types.size());
  TDevPath path;
  // The path starts at the current position, so leading line or curve points connect to it.
  path.MoveTo(ToTile(state_.current));
  TPointD figure_start = state_.current;
  for (std::size_t i = 0; i < n; ++i) {
    // Bit 0x01 is masked off here and checked on its own after the point is drawn.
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
      // This moves i onto the curve's third point, so the close flag below is read from that
      // point's type.
      i += 2;
    } else {
      // An unknown type, or a curve with fewer than three points left, ends the loop. What was
      // built so far is still drawn.
      break;
    }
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
  // A polygon has no separate pen outline, so the same path serves as both fill and stroke.
  DrawShape(path, path, 0.5);
}

void TGdiCanvas::PolyPolygon(const std::vector<std::vector<TPointD>>& polygons) {
  TDevPath path;
  for (const auto& polygon : polygons) {
    if (polygon.size() < 2) continue;
    AppendPolyline(path, polygon, true);
    path.Close();
  }
  // All polygons go into one path and are filled and stroked by a single DrawShape.
  DrawShape(path, path, 0.5);
}

void TGdiCanvas::Rectangle(const TRectD& box) {
  TDevPath fill, stroke;
  BoxOutline(fill, stroke, box, 0, 0);
  DrawShape(fill, stroke, 0);
}

void TGdiCanvas::RoundRect(const TRectD& box, double corner_width, double corner_height) {
  TDevPath fill, stroke;
  // Negative corner sizes count as their absolute values.
  BoxOutline(fill, stroke, box, std::fabs(corner_width), std::fabs(corner_height));
  DrawShape(fill, stroke, 0);
}

void TGdiCanvas::Ellipse(const TRectD& box) {
  const TRectD b = Normalized(box);
  const TPointD right{b.Right, (b.Top + b.Bottom) / 2};
  TDevPath fill, stroke;
  // Start and end at the same rightmost point make ArcOutline sweep a full turn, and Chord closes
  // it.
  ArcOutline(fill, b, right, right, TArcKind::Chord, false, true);
  ArcOutline(stroke, b, right, right, TArcKind::Chord, true, true);
  DrawShape(fill, stroke, 0);
}

void TGdiCanvas::Arc(const TRectD& box, TPointD start, TPointD end) {
  TDevPath path;
  if (InPath()) {
    // Inside a bracket the unshrunk outline joins the path as a new figure.
    ArcOutline(path, box, start, end, TArcKind::Open, false, true);
    path_.Append(path);
    return;
  }
  ArcOutline(path, box, start, end, TArcKind::Open, true, true);
  StrokeDevPath(path, 0);
}

void TGdiCanvas::ArcTo(const TRectD& box, TPointD start, TPointD end) {
  TDevPath path;
  path.MoveTo(ToTile(state_.current));
  // With move_first false, EllipticArc draws a line from the current position to the arc's start.
  ArcOutline(path, box, start, end, TArcKind::Open, false, false);
  // The new current position is where the arc ends, taken back to logical units.
  cairo_matrix_t inverse = LogicalToTile();
  // If the mapping cannot be inverted, for example at a zero scale, the current position stays
  // where it was.
  if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
    TPointD last = path.points.back();
    cairo_matrix_transform_point(&inverse, &last.X, &last.Y);
    state_.current = last;
  }
  ContinueOrStroke(path);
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

void TGdiCanvas::AngleArc(TPointD centre, double radius, double start_degrees, double sweep_degrees) {
  if (!std::isfinite(radius) || !std::isfinite(start_degrees) || !std::isfinite(sweep_degrees)) return;
  // The clamp to ten turns bounds the work: 3600° gives 40 curve pieces in EllipticArc.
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
  // The end point is computed directly in logical units, with the same y flip as local.
  state_.current = {centre.X + radius * std::cos(a + sweep), centre.Y - radius * std::sin(a + sweep)};
  ContinueOrStroke(path);
}

void TGdiCanvas::SetPixel(TPointD p, TColor32 color) {
  const TPointD t = ToTile(p);
  // ClampCoord runs before floor, so a far-off point still yields a finite pixel index. The
  // 0xFF000000 forces the written pixel fully opaque.
  const double x = std::floor(ClampCoord(t.X)), y = std::floor(ClampCoord(t.Y));
  ForEachClipRect(x, y, x + 1, y + 1, [&](const cairo_rectangle_int_t& r) { PixelAt(r.x, r.y) = color | 0xFF000000; });
}

void TGdiCanvas::FillRegion(const TGdiRegion& region, const TGdiBrush* brush) {
  // A null brush means the DC's current brush.
  const TGdiBrush* b = brush ? brush : state_.brush.get();
  for (const TRectD& r : region.Rects) {
    TDevPath fill, stroke;
    // Only the fill outline is used; the stroke outline is discarded.
    BoxOutline(fill, stroke, r, 0, 0);
    FillDevPath(fill, b);
  }
}

void TGdiCanvas::FrameRegion(const TGdiRegion& region, const TGdiBrush& brush, double w, double h) {
  for (const TRectD& r0 : region.Rects) {
    const TRectD r = Normalized(r0);
    // The bands are drawn inside the rectangle, top and bottom h high and left and right w wide,
    // in logical units. The corners are covered by two bands.
    const TRectD edges[4] = {{r.Left, r.Top, r.Right, r.Top + h}, {r.Left, r.Bottom - h, r.Right, r.Bottom},
                             {r.Left, r.Top, r.Left + w, r.Bottom}, {r.Right - w, r.Top, r.Right, r.Bottom}};
    for (const TRectD& e : edges) {
      TDevPath fill, stroke;
      BoxOutline(fill, stroke, e, 0, 0);
      FillDevPath(fill, &brush);
    }
  }
}

void TGdiCanvas::InvertRegion(const TGdiRegion& region) {
  // Each rectangle is turned into origin-and-size form for PatBlt.
  for (const TRectD& r : region.Rects) PatBlt({r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}, 0x00550009);
}

}  // namespace plv
