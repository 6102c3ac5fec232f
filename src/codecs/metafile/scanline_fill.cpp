/*
 * Turns closed polygons into horizontal pixel runs by testing each row at its pixel centre. Edges
 * that are not horizontal are gathered and sorted by their upper end. Rows are then walked top to
 * bottom: an edge becomes active when the row centre reaches it and drops out once the centre
 * passes its lower end. Each row's crossings are sorted by x, and the winding count decides which
 * gaps between neighbouring crossings are filled.
 */
#include "codecs/metafile/scanline_fill.h"

#include <algorithm>
#include <cmath>

#include "codecs/metafile/gdi_canvas.h"

namespace plv {
namespace {

struct TEdge {
  // An edge covers row centres c with y0 <= c < y1, so a vertex shared by two edges is counted
  // once.
  double x0, y0, x1, y1;  // y0 < y1
  int direction;          // +1 going down in the polygon, -1 going up
};

struct TCrossing {
  double x;
  int direction;
  bool operator<(const TCrossing& other) const { return x < other.x; }
};

}  // namespace

void FillSpans(const std::vector<std::vector<TPointD>>& polygons, bool even_odd, int left, int top, int right,
               int bottom, const std::function<void(int y, int x0, int x1)>& fn) {
  std::vector<TEdge> edges;
  double min_y = INFINITY, max_y = -INFINITY;
  for (const auto& polygon : polygons) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
      const TPointD& a = polygon[i];
      const TPointD& b = polygon[(i + 1) % n];  // every polygon is closed
      // Horizontal edges never cross a row centre, so they are dropped; edges with an infinite or
      // NaN coordinate are dropped too.
      if (!(a.Y != b.Y) || !std::isfinite(a.X + a.Y + b.X + b.Y)) continue;
      if (a.Y < b.Y) edges.push_back({a.X, a.Y, b.X, b.Y, 1});
      else edges.push_back({b.X, b.Y, a.X, a.Y, -1});
      min_y = std::min(min_y, std::min(a.Y, b.Y));
      max_y = std::max(max_y, std::max(a.Y, b.Y));
    }
  }
  if (edges.empty() || right <= left) return;
  // Rows whose centres y + 0.5 fall in [min_y, max_y).
  const int first = std::max(top, static_cast<int>(std::ceil(min_y - 0.5)));
  // For example, min_y 2 and max_y 5 give first 2 and last 5, so rows 2 to 4 are scanned, with
  // centres 2.5 to 4.5.
  const int last = std::min(bottom, static_cast<int>(std::ceil(max_y - 0.5)));
  if (first >= last) return;
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.y0 < b.y0; });

  std::vector<const TEdge*> active;
  std::vector<TCrossing> crossings;
  std::size_t next = 0;
  for (int y = first; y < last; ++y) {
    const double centre = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= centre) active.push_back(&edges[next++]);
    std::erase_if(active, [centre](const TEdge* e) { return e->y1 <= centre; });
    crossings.clear();
    for (const TEdge* e : active) {
      const double x = e->x0 + (centre - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
      crossings.push_back({x, e->direction});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += even_odd ? 1 : crossings[i].direction;
      const bool inside = even_odd ? (winding & 1) != 0 : winding != 0;
      if (!inside) continue;
      // Pixel x is inside when its centre x + 0.5 lies in [from, to).
      const double from = crossings[i].x, to = crossings[i + 1].x;
      // For example, from 3.5 and to 7.5 give x0 3 and x1 7, which fills pixels 3 to 6.
      const int x0 = static_cast<int>(std::clamp(std::ceil(from - 0.5), double(left), double(right)));
      const int x1 = static_cast<int>(std::clamp(std::ceil(to - 0.5), double(left), double(right)));
      if (x0 < x1) fn(y, x0, x1);
    }
  }
}

}  // namespace plv
