#pragma once

#include <functional>
#include <vector>

namespace plv {

struct TPointD;

// Fills polygons the way GDI does, exactly: a pixel belongs to the area when its centre does
// (by the even-odd or the winding rule), and a centre on an edge belongs to the area on the edge's
// right or below. So polygons that share an edge never both take a pixel and never leave one out
// between them, which metafiles that paint by XOR, or in strips, depend on.
//
// fn(y, x0, x1) receives each run of pixels x0 .. x1 - 1 of row y inside the clip rectangle
// (left, top) - (right, bottom), rows from the top, runs from the left.
void FillSpans(const std::vector<std::vector<TPointD>>& polygons, bool even_odd, int left, int top, int right,
               int bottom, const std::function<void(int y, int x0, int x1)>& fn);

}  // namespace plv
