// Paths and clipping of the GDI canvas: the path being recorded and what ends it, and the clip
// region as cairo regions in tile pixels.
#include <algorithm>

#include "codecs/metafile/canvas_helpers.h"
#include "codecs/metafile/gdi_canvas.h"
#include "codecs/metafile/scanline_fill.h"

namespace plv {

// Starts a fresh recording: figures left from an unfinished path are dropped and the widened flag
// is reset, so a later FillPath fills the outline instead of stroking it.
void TGdiCanvas::BeginPath() {
  path_.Clear();
  path_widened_ = false;
  state_recording_ = true;
}

// Also the common last step of FillPath, StrokePath, StrokeAndFillPath and SelectClipPath, so a
// recorded path is used by at most one of them and recording stops afterwards.
void TGdiCanvas::AbortPath() {
  path_.Clear();
  path_widened_ = false;
  state_recording_ = false;
}

void TGdiCanvas::CloseFigure() {
  if (InPath()) path_.Close();
}

// Draws nothing when the pen is missing or psNull or the brush cannot be prepared, but the path is
// still discarded at the end.
void TGdiCanvas::FillPath() {
  if (path_widened_) {
    // A widened path is the outline of the pen's stroke: fill it by stroking with the brush.
    if (state_.pen && state_.brush && state_.pen->Kind() != psNull && PrepareBrush(*state_.brush)) {
      const double width = PenPixels(*state_.pen);
      cairo_set_line_width(cr_.get(), width);
      cairo_set_line_cap(cr_.get(), CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr_.get(), CAIRO_LINE_JOIN_ROUND);
      ApplyClip();
      // Each point is shifted by half a pixel before the brush-coloured stroke is emitted.
      EmitPath(cr_.get(), path_, 0.5);
      cairo_stroke(cr_.get());
      // The margin is the stroke width, so the charged area covers the whole stroke and not just
      // the centre line.
      AddWork(path_, width);
      ResetCairoState();
    }
  } else {
    FillDevPath(path_, state_.brush.get());
  }
  AbortPath();
}

void TGdiCanvas::StrokePath() {
  StrokeDevPath(path_, 0.5);
  AbortPath();
}

void TGdiCanvas::StrokeAndFillPath() {
  // The fill goes first so the pen is drawn over the interior.
  FillDevPath(path_, state_.brush.get());
  StrokeDevPath(path_, 0.5);
  AbortPath();
}

void TGdiCanvas::SelectClipPath(int mode) {
  // Unknown modes return before AbortPath, so the clip is unchanged and the path stays recorded.
  if (mode < rgnAnd || mode > rgnCopy) return;
  CombineClip(RasterizeToRegion(path_, state_.fill_mode), mode);
  AbortPath();
}



// Returns a new region the caller may modify; with no clip set, the result is the whole tile, 0,0
// to Width,Height.
TSharedRegion TGdiCanvas::CurrentClip() const {
  if (state_.clip) return ShareRegion(cairo_region_copy(state_.clip.get()));
  const cairo_rectangle_int_t whole{0, 0, target_.Width, target_.Height};
  return ShareRegion(cairo_region_create_rectangle(&whole));
}

// A null region means no clipping; ApplyClip notices a change only by pointer, so a region must be
// replaced here, never edited in place.
void TGdiCanvas::SetClip(TSharedRegion region) { state_.clip = std::move(region); }

// Logical rectangles go through LogicalToTile; device rectangles go through DeviceToSurface and
// then the tile-origin shift. All four corners are mapped and their bounding box is kept, so a
// rotated rectangle becomes the axis-aligned box around it.
TSharedRegion TGdiCanvas::RectsToRegion(std::span<const TRectD> rects, bool logical) const {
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
    // Edges are clamped to one pixel beyond the tile, which keeps huge values in int range; for
    // example, x from -5000 to 30 on a 256-wide tile gives l = -1 and rr = 30.
    const int l = std::clamp(PixelEdge(x0), -1, target_.Width + 1), t = std::clamp(PixelEdge(y0), -1, target_.Height + 1);
    const int rr = std::clamp(PixelEdge(x1), -1, target_.Width + 1), b = std::clamp(PixelEdge(y1), -1, target_.Height + 1);
    // Empty or inverted boxes are dropped; if none is left, the region is empty.
    if (rr > l && b > t) ints.push_back({l, t, rr - l, b - t});
  }
  return ShareRegion(cairo_region_create_rectangles(ints.data(), static_cast<int>(ints.size())));
}

// rgnCopy stores a copy, so the caller's region is never shared with the state. The other modes
// combine into a copy of CurrentClip, so with no clip, rgnDiff yields the tile minus the region.
void TGdiCanvas::CombineClip(const TSharedRegion& region, int mode) {
  if (mode == rgnCopy) {
    SetClip(ShareRegion(cairo_region_copy(region.get())));
    return;
  }
  TSharedRegion result = CurrentClip();
  switch (mode) {
    case rgnAnd: cairo_region_intersect(result.get(), region.get()); break;
    case rgnOr: cairo_region_union(result.get(), region.get()); break;
    case rgnXor: cairo_region_xor(result.get(), region.get()); break;
    case rgnDiff: cairo_region_subtract(result.get(), region.get()); break;
    // An unknown mode leaves the clip unchanged.
    default: return;
  }
  // The cost grows with the number of rectangles the combined region holds.
  AddWorkArea(cairo_region_num_rectangles(result.get()));
  SetClip(std::move(result));
}

// The scanline filler reports one-pixel-high runs inside the tile, and each run becomes a
// rectangle of height 1. Any fill mode other than pfWinding is passed as true.
TSharedRegion TGdiCanvas::RasterizeToRegion(const TDevPath& path, int fill_mode) {
  std::vector<cairo_rectangle_int_t> runs;
  FillSpans(Flatten(path), fill_mode != pfWinding, 0, 0, target_.Width, target_.Height,
            [&](int y, int x0, int x1) { runs.push_back({x0, y, x1 - x0, 1}); });
  AddWork(path, 0);
  return ShareRegion(cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
}

void TGdiCanvas::IntersectClipRect(const TRectD& box) {
  // Normalizing makes swapped corners still describe a positive rectangle.
  const TRectD r = Normalized(box);
  CombineClip(RectsToRegion({&r, 1}, true), rgnAnd);
}

void TGdiCanvas::ExcludeClipRect(const TRectD& box) {
  const TRectD r = Normalized(box);
  CombineClip(RectsToRegion({&r, 1}, true), rgnDiff);
}

// Without a clip there is nothing to offset. The offset is mapped as a distance, ignoring
// translation, and snapped to pixel edges: with a mapping scale of 2, an offset of (3, -1) moves
// the region by (6, -2).
void TGdiCanvas::OffsetClipRegion(TPointD offset) {
  if (!state_.clip) return;
  const cairo_matrix_t m = LogicalToTile();
  double dx = offset.X, dy = offset.Y;
  cairo_matrix_transform_distance(&m, &dx, &dy);
  TSharedRegion moved = CurrentClip();
  cairo_region_translate(moved.get(), PixelEdge(dx), PixelEdge(dy));
  SetClip(std::move(moved));
}

void TGdiCanvas::SelectClipDeviceRects(std::span<const TRectD> rects, int mode) {
  // Copying an empty list removes clipping altogether; this case is checked before the range
  // check.
  if (mode == rgnCopy && rects.empty()) {
    SetClip(nullptr);
    return;
  }
  if (mode < rgnAnd || mode > rgnCopy) return;
  CombineClip(RectsToRegion(rects, false), mode);
}

void TGdiCanvas::SelectClipRegion(const TGdiRegion* region) {
  if (!region) {
    SetClip(nullptr);
    return;
  }
  // A null region clears the clip; otherwise the region's rectangles are taken as logical units
  // and replace the clip.
  CombineClip(RectsToRegion(region->Rects, true), rgnCopy);
}

}  // namespace plv
