#pragma once

// Outlines of frames as cairo paths in window pixels, and their rasterisation.

#include <cairo.h>

#include <functional>
#include <vector>

#include "image.h"

namespace framegen {

struct Point {
  double x = 0, y = 0;
};

// Adds closed sub-paths to a cairo context, in window pixel coordinates. Sub-paths are drawn
// clockwise, so that several of them fill as their union.
using PathFn = std::function<void(cairo_t*)>;

PathFn RoundedRect(double x, double y, double w, double h, double r);
PathFn Ellipse(double cx, double cy, double rx, double ry);
// The classic heart curve fitted into the box: lobes at the top, the point at the bottom.
PathFn Heart(double x, double y, double w, double h);
// An ellipse whose edge is scalloped into `lobes` round lobes, cut `depth` (0..1) of the radius deep.
PathFn ScallopedEllipse(double cx, double cy, double rx, double ry, int lobes, double depth);
// The relative radius of that edge at an angle: 1 at the top of a lobe.
double ScallopRadius(double angle, int lobes, double depth);
PathFn Union(std::vector<PathFn> parts);

// Coverage of the path on a plane of w x h window pixels sampled `scale` times per pixel (0..1).
// Without antialiasing a pixel is either in or out, by its centre.
Plane Rasterize(int w, int h, int scale, const PathFn& path, bool antialias);

// The path flattened into one polyline per sub-path (window pixels).
std::vector<std::vector<Point>> Flatten(const PathFn& path);

// Points every `spacing` pixels along a closed polyline; the spacing is adjusted so that a whole
// number of points fits.
std::vector<Point> PointsAlong(const std::vector<Point>& polyline, double spacing, double phase = 0.5);

}  // namespace framegen
