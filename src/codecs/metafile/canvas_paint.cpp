// Painting of the GDI canvas: brushes and pens, filling by GDI's pixel rule, stroking, and raster
// operations on the tile's pixels.
#include <algorithm>
#include <cmath>

#include "codecs/metafile/canvas_helpers.h"
#include "codecs/metafile/gdi_canvas.h"
#include "codecs/metafile/premultiplied.h"
#include "codecs/metafile/scanline_fill.h"

namespace plv {

namespace {

// The dash pattern a context strokes with.
struct TDashes {
  std::vector<double> lengths;
  double offset = 0;
};

// Reads the current dash array and offset of cr, so they can be restored after a temporary solid
// stroke or copied to another context.
TDashes DashesOf(cairo_t* cr) {
  TDashes dashes;
  dashes.lengths.resize(static_cast<std::size_t>(cairo_get_dash_count(cr)));
  cairo_get_dash(cr, dashes.lengths.data(), &dashes.offset);
  return dashes;
}

}  // namespace

// Only the operator and the dash are put back; the line width, caps, joins and source stay as the
// last drawing set them.
void TGdiCanvas::ResetCairoState() {
  cairo_set_operator(cr_.get(), CAIRO_OPERATOR_OVER);
  cairo_set_dash(cr_.get(), nullptr, 0, 0);
}

void TGdiCanvas::ApplyClip() {
  // The cairo clip is rebuilt only when the clip region object has changed since it was last
  // applied.
  if (clip_applied_ && applied_clip_ == state_.clip) return;
  cairo_reset_clip(cr_.get());
  if (state_.clip) {
    cairo_new_path(cr_.get());
    const int n = cairo_region_num_rectangles(state_.clip.get());
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(state_.clip.get(), i, &r);
      cairo_rectangle(cr_.get(), r.x, r.y, r.width, r.height);
    }
    // The winding rule makes the clip the union of the region's rectangles.
    cairo_set_fill_rule(cr_.get(), CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_.get());
  }
  applied_clip_ = state_.clip;
  clip_applied_ = true;
}

// Move and line each use one point, a curve uses three, and close uses none; the offset is added
// to every coordinate before it is clamped.
void TGdiCanvas::EmitPath(cairo_t* cr, const TDevPath& path, double offset) {
  cairo_new_path(cr);
  std::size_t i = 0;
  for (TDevPath::Op op : path.ops) {
    switch (op) {
      case TDevPath::opMove:
        cairo_move_to(cr, ClampCoord(path.points[i].X + offset), ClampCoord(path.points[i].Y + offset));
        ++i;
        break;
      case TDevPath::opLine:
        cairo_line_to(cr, ClampCoord(path.points[i].X + offset), ClampCoord(path.points[i].Y + offset));
        ++i;
        break;
      case TDevPath::opCurve:
        cairo_curve_to(cr, ClampCoord(path.points[i].X + offset), ClampCoord(path.points[i].Y + offset),
                       ClampCoord(path.points[i + 1].X + offset), ClampCoord(path.points[i + 1].Y + offset),
                       ClampCoord(path.points[i + 2].X + offset), ClampCoord(path.points[i + 2].Y + offset));
        i += 3;
        break;
      case TDevPath::opClose:
        cairo_close_path(cr);
        break;
    }
  }
}

// Charges a fixed 64 plus the point count, plus the area of the path bounds widened by margin and
// cut to the tile. For example, x from 10 to 20 with a margin of 2 counts a width of 14.
void TGdiCanvas::AddWork(const TDevPath& path, double margin) {
  if (path.points.empty()) return;
  const TDevPath::TBounds b = path.Bounds();
  const double x0 = std::max(b.x0 - margin, 0.0), y0 = std::max(b.y0 - margin, 0.0);
  const double x1 = std::min(b.x1 + margin, double(target_.Width)), y1 = std::min(b.y1 + margin, double(target_.Height));
  work_ += 64 + static_cast<std::int64_t>(path.points.size());  // the cost of the path itself
  if (x1 > x0 && y1 > y0) AddWorkArea((x1 - x0) * (y1 - y0));
}


// A pixel of a pattern brush's bitmap; a monochrome pattern takes its colours from the device
// context, text colour for 0 and background colour for 1.
TColor32 TGdiCanvas::PatternPixel(const TDib& pattern, int u, int v) const {
  // The alpha byte is forced opaque before the monochrome test, so only the colour bits decide it.
  const TColor32 c = pattern.At(u, v) | 0xFF000000;
  if (pattern.monochrome) return (c & 0xFFFFFF) == 0 ? state_.text_color : state_.bk_color;
  return c;
}

// Returns 0 for a null or bsNull brush. Cells are aligned to the tile origin, and the double
// modulo keeps negative positions in range: x + OriginX = -3 gives cell column 5. Hatch gaps
// return the background colour whatever the background mode.
TColor32 TGdiCanvas::BrushPixel(const TGdiBrush* brush, int x, int y) const {
  if (!brush || brush->Style == bsNull) return 0;
  const int px = ((x + target_.OriginX) % 8 + 8) % 8, py = ((y + target_.OriginY) % 8 + 8) % 8;
  if (brush->Style == bsHatched) return HatchBit(brush->Hatch, px, py) ? brush->Color : state_.bk_color;
  if (brush->HasPattern()) {
    const TDib& d = *brush->Pattern;
    const int u = ((x + target_.OriginX) % d.width + d.width) % d.width;
    const int v = ((y + target_.OriginY) % d.height + d.height) % d.height;
    return PatternPixel(d, u, v);
  }
  return brush->Color;
}

// Returns false for bsNull or when the cell surface cannot be created; the caller then draws
// nothing. Solid brushes only set the source colour.
bool TGdiCanvas::PrepareBrush(const TGdiBrush& brush) {
  if (brush.Style == bsNull) return false;
  const bool hatched = brush.Style == bsHatched;
  if (!hatched && !brush.HasPattern()) {
    SetSourceColor(cr_.get(), brush.Color);
    return true;
  }
  // One cell of the hatch or the pattern, repeated.
  const int w = hatched ? 8 : brush.Pattern->width, h = hatched ? 8 : brush.Pattern->height;
  const TCairoSurface tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(tile.get()) != CAIRO_STATUS_SUCCESS) return false;
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(tile.get()));
  const int stride = cairo_image_surface_get_stride(tile.get()) / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // In transparent background mode, hatch gaps become fully transparent pixels.
      const TColor32 c = !hatched                        ? PatternPixel(*brush.Pattern, x, y)
                         : HatchBit(brush.Hatch, x, y)    ? brush.Color
                         : state_.bk_mode == bkOpaque     ? state_.bk_color
                                                          : 0;
      data[y * stride + x] = Premultiply(c);
    }
  }
  cairo_surface_mark_dirty(tile.get());
  const TCairoPattern pattern(cairo_pattern_create_for_surface(tile.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;  // patterns are aligned to the destination surface, as brushes are to the device
  // Tile pixel x samples the cell at x + OriginX, the same alignment BrushPixel uses, so cairo
  // fills and per-pixel fills agree.
  cairo_matrix_init_translate(&m, target_.OriginX, target_.OriginY);
  cairo_pattern_set_matrix(pattern.get(), &m);
  cairo_set_source(cr_.get(), pattern.get());
  return true;
}

// The dash pattern of a pen of width tile pixels along path, in tile pixels; empty for a solid
// line.
std::vector<double> TGdiCanvas::PenDashes(const TGdiPen& pen, double width, const TDevPath& path) const {
  // Dashes: thin pens dash in device pixels, wide ones in multiples of their width. A plain pen
  // wider than one logical unit draws solid whatever its style, as GDI's CreatePen does.
  std::vector<double> dashes;
  const bool geometric = (pen.Style & kPenGeometric) != 0;
  // Thin pens use the pixel patterns, while wider pens use patterns in units of their width.
  const bool styled_allowed = pen.Cosmetic || geometric || pen.Width <= 1;
  const bool pixel_pattern = width <= 1;
  const double unit = pixel_pattern ? 1 : width;
  if (styled_allowed) {
    switch (pen.Kind()) {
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
    // Negative or non-finite entries become 0, and each length is capped at 1e6 pixels. For
    // example, psDash at width 4 becomes {12, 4}, with a period of 16.
    if (!std::isfinite(d) || d < 0) d = 0;
    d = std::min(d * unit, 1e6);
    period += d;
  }
  if (!dashes.empty() && period > 0) {
    // Dashing costs one segment per dash: a pattern far finer than the path is long draws solid.
    double length = 0;
    // Length is the sum of straight distances between consecutive stored points, control points
    // included.
    for (std::size_t i = 1; i < path.points.size(); ++i)
      length += std::hypot(ClampCoord(path.points[i].X) - ClampCoord(path.points[i - 1].X), ClampCoord(path.points[i].Y) - ClampCoord(path.points[i - 1].Y));
    // For example, a path 1e6 pixels long with a period of 16 and 2 entries gives 125000 dashes,
    // which stay; above 200000 the line is drawn solid.
    if (length / period * dashes.size() > 200000) dashes.clear();
  } else {
    // A dash array whose lengths are all zero puts a cairo context into an error state, so it is
    // drawn solid instead.
    dashes.clear();
  }
  return dashes;
}

double TGdiCanvas::PenPixels(const TGdiPen& pen) const {
  // A non-cosmetic pen of width 0 still draws at 1 pixel because of the clamp.
  return pen.Cosmetic ? 1 : std::clamp(std::round(pen.Width * ScaleX()), 1.0, 65536.0);
}

// Returns false only for psNull. Wide geometric pens take their end cap and join from the style
// bits, with round as the default. opaque_gaps tells the caller to paint the dash gaps in the
// background colour.
bool TGdiCanvas::PreparePen(const TGdiPen& pen, const TDevPath& path, bool& opaque_gaps) {
  opaque_gaps = false;
  if (pen.Kind() == psNull) return false;
  SetSourceColor(cr_.get(), pen.Color);

  const double width = PenPixels(pen);
  cairo_set_line_width(cr_.get(), width);
  if (pen.Cosmetic || width <= 1) {
    cairo_set_line_cap(cr_.get(), CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_.get(), CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_.get(), 10);
  } else {
    switch (pen.Style & kPenEndCapMask) {
      case 0x100: cairo_set_line_cap(cr_.get(), CAIRO_LINE_CAP_SQUARE); break;
      case 0x200: cairo_set_line_cap(cr_.get(), CAIRO_LINE_CAP_BUTT); break;
      default: cairo_set_line_cap(cr_.get(), CAIRO_LINE_CAP_ROUND); break;
    }
    switch (pen.Style & kPenJoinMask) {
      case 0x1000: cairo_set_line_join(cr_.get(), CAIRO_LINE_JOIN_BEVEL); break;
      case 0x2000: cairo_set_line_join(cr_.get(), CAIRO_LINE_JOIN_MITER); break;
      default: cairo_set_line_join(cr_.get(), CAIRO_LINE_JOIN_ROUND); break;
    }
    cairo_set_miter_limit(cr_.get(), state_.miter_limit);
  }

  const std::vector<double> dashes = PenDashes(pen, width, path);
  cairo_set_dash(cr_.get(), dashes.data(), static_cast<int>(dashes.size()), 0);
  opaque_gaps = !dashes.empty() && state_.bk_mode == bkOpaque;
  return true;
}

// Returns one polygon per figure, with curves flattened into line segments. A line with no earlier
// move starts a polygon at its own point.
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
        // A curve with no current point starts from its first control point.
        if (polygons.empty() || polygons.back().empty()) polygons.emplace_back().push_back(clamp(path.points[i]));
        const TPointD p0 = polygons.back().back(), p1 = clamp(path.points[i]), p2 = clamp(path.points[i + 1]),
                      p3 = clamp(path.points[i + 2]);
        i += 3;
        // Enough segments to stay within a tenth of a pixel of the curve.
        const double dd = std::max(std::hypot(p0.X - 2 * p1.X + p2.X, p0.Y - 2 * p1.Y + p2.Y),
                                   std::hypot(p1.X - 2 * p2.X + p3.X, p1.Y - 2 * p2.Y + p3.Y));
        // dd is the larger second difference of the control points. For example, dd = 40 gives
        // sqrt(300) ≈ 17.3, so 18 segments are used, capped at 1000.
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

// With no clip every row is empty, so callers must check state_.clip to tell "unclipped" from "row
// fully clipped".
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

// Fills pixel by pixel, without antialiasing, over the rows the path bounds cover inside the tile.
// Each span is cut to the clip spans of its row, then written as the brush colour or combined with
// the unpremultiplied destination by the R2 code.
void TGdiCanvas::FillDevPath(const TDevPath& path, const TGdiBrush* brush) {
  if (!brush || path.Empty() || brush->Style == bsNull || state_.rop2 == kR2Nop) return;
  const TDevPath::TBounds bounds = path.Bounds();
  const int top = std::clamp(PixelEdge(bounds.y0), 0, target_.Height);
  const int bottom = std::clamp(PixelEdge(bounds.y1), 0, target_.Height);
  if (top >= bottom) return;
  const auto polygons = Flatten(path);
  const auto clip = ClipRows(top, bottom);
  const bool copy = state_.rop2 == kR2CopyPen;
  const bool solid = brush->Style != bsHatched && !brush->HasPattern();
  const bool hatch_gaps_transparent = brush->Style == bsHatched && state_.bk_mode != bkOpaque;
  const int rop2 = state_.rop2;
  // Cairo needs the flush before the pixels are touched directly, and mark_dirty after, so its own
  // later drawing sees the changes.
  cairo_surface_flush(target_.Surface);
  auto paint = [&](int y, int x0, int x1) {
    std::uint32_t* row = &PixelAt(0, y);
    for (int x = x0; x < x1; ++x) {
      // Transparent hatch gaps leave the destination pixel untouched.
      if (hatch_gaps_transparent && !HatchBit(brush->Hatch, ((x + target_.OriginX) % 8 + 8) % 8, ((y + target_.OriginY) % 8 + 8) % 8))
        continue;
      // Solid brushes skip the per-pixel BrushPixel lookup.
      const std::uint32_t p = solid ? brush->Color : BrushPixel(brush, x, y);
      row[x] = copy ? (p | 0xFF000000u) : (Rop2(rop2, p, Unpremultiply(row[x])) | 0xFF000000u);
    }
  };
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

// With a raster operation other than R2_COPYPEN, the stroke goes through the mask in
// RasterOpStroke; otherwise cairo strokes directly under the applied clip.
void TGdiCanvas::StrokeDevPath(const TDevPath& path, double offset) {
  if (!state_.pen || path.Empty()) return;
  bool opaque_gaps = false;
  if (state_.rop2 == kR2Nop || !PreparePen(*state_.pen, path, opaque_gaps)) return;
  if (state_.rop2 != kR2CopyPen) {
    if (opaque_gaps) {  // the gaps first, as a solid line of the background colour
      // The dashes PreparePen set are saved and restored around the solid background pass.
      const TDashes dashes = DashesOf(cr_.get());
      cairo_set_dash(cr_.get(), nullptr, 0, 0);
      RasterOpStroke(path, offset, state_.bk_color);
      cairo_set_dash(cr_.get(), dashes.lengths.data(), static_cast<int>(dashes.lengths.size()), dashes.offset);
    }
    RasterOpStroke(path, offset, state_.pen->Color);
    ResetCairoState();
    return;
  }
  ApplyClip();
  EmitPath(cr_.get(), path, offset);
  if (opaque_gaps) {
    // save and restore keep the pen's dash and source, and stroke_preserve keeps the path for the
    // pen stroke that follows.
    cairo_save(cr_.get());
    cairo_set_dash(cr_.get(), nullptr, 0, 0);
    SetSourceColor(cr_.get(), state_.bk_color);
    cairo_stroke_preserve(cr_.get());
    cairo_restore(cr_.get());
  }
  cairo_stroke(cr_.get());
  AddWork(path, cairo_get_line_width(cr_.get()));
  ResetCairoState();
}

// While a path is being recorded, only the fill outline is appended; the stroke outline and its
// offset are not used.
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
  // The margin covers the stroke width times the miter limit (at least 1), so miter spikes stay
  // inside the mask.
  const double margin = cairo_get_line_width(cr_.get()) * std::max(1.0, cairo_get_miter_limit(cr_.get())) + 2 + offset;
  const int bx0 = std::clamp(static_cast<int>(std::floor(b.x0 - margin)), 0, target_.Width);
  const int by0 = std::clamp(static_cast<int>(std::floor(b.y0 - margin)), 0, target_.Height);
  const int bx1 = std::clamp(static_cast<int>(std::ceil(b.x1 + margin)), 0, target_.Width);
  const int by1 = std::clamp(static_cast<int>(std::ceil(b.y1 + margin)), 0, target_.Height);
  if (bx1 <= bx0 || by1 <= by0) return;
  const TCairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, bx1 - bx0, by1 - by0));
  {
    const TCairoContext cr(cairo_create(mask.get()));
    // With no antialiasing, each mask pixel is either covered or not, so the R2 code is applied to
    // whole pixels.
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr.get(), -bx0, -by0);
    cairo_set_line_width(cr.get(), cairo_get_line_width(cr_.get()));
    cairo_set_line_cap(cr.get(), cairo_get_line_cap(cr_.get()));
    cairo_set_line_join(cr.get(), cairo_get_line_join(cr_.get()));
    cairo_set_miter_limit(cr.get(), cairo_get_miter_limit(cr_.get()));
    const TDashes dashes = DashesOf(cr_.get());
    cairo_set_dash(cr.get(), dashes.lengths.data(), static_cast<int>(dashes.lengths.size()), dashes.offset);
    EmitPath(cr.get(), path, offset);
    cairo_stroke(cr.get());
  }
  // The mask must be flushed before its data is read.
  cairo_surface_flush(mask.get());
  const unsigned char* coverage = cairo_image_surface_get_data(mask.get());
  const int mask_stride = cairo_image_surface_get_stride(mask.get());
  // No data means the mask surface could not be created.
  if (!coverage) return;
  ForEachClipRect(bx0, by0, bx1, by1, [&](const cairo_rectangle_int_t& r) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      // Subtracting bx0 lets the row be indexed by tile x directly.
      const unsigned char* row = coverage + static_cast<std::ptrdiff_t>(y - by0) * mask_stride - bx0;
      for (int x = r.x; x < r.x + r.width; ++x) {
        if (!row[x]) continue;
        std::uint32_t& d = PixelAt(x, y);
        d = Rop2(state_.rop2, color, Unpremultiply(d)) | 0xFF000000u;
      }
    }
  });
}

}  // namespace plv
