/*
 * Each shape function returns a lambda that captures its parameters by value and adds one closed
 * sub-path to a cairo context when called. Union chains several such lambdas into one path.
 * Rasterize fills a path on an A8 surface and copies the coverage into a Plane. Flatten turns a
 * path into polylines, and PointsAlong places evenly spaced points along one of them.
 */
#include "shapes.h"

#include <cmath>
#include <stdexcept>

namespace framegen {

PathFn RoundedRect(double x, double y, double w, double h, double r) {
  return [=](cairo_t* cr) {
    cairo_new_sub_path(cr);
    // A radius of zero or less gives a plain rectangle.
    if (r <= 0) {
      cairo_rectangle(cr, x, y, w, h);
      return;
    }
    // Four quarter arcs run clockwise in cairo's downward y from the top right corner; cairo joins
    // each arc to the previous one with a straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  };
}

PathFn Ellipse(double cx, double cy, double rx, double ry) {
  return [=](cairo_t* cr) {
    cairo_new_sub_path(cr);
    // The save and restore keep the scale only while the arc is added, so the unit circle becomes
    // the ellipse and the context's transform is left unchanged.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
  };
}

PathFn Heart(double x, double y, double w, double h) {
  return [=](cairo_t* cr) {
    // x = 16 sin^3 t, y = 13 cos t - 5 cos 2t - 2 cos 3t - cos 4t spans x -16..16, y -17..12.
    constexpr int kSteps = 720;
    cairo_new_sub_path(cr);
    for (int i = 0; i < kSteps; ++i) {
      const double t = 2 * M_PI * i / kSteps;
      const double hx = 16 * std::pow(std::sin(t), 3);
      const double hy = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
      // The curve's x range -16..16 maps onto x..x+w, and y is flipped into 12..-17 over 29 units.
      // At t = 0, hx = 0 and hy = 5, so the point is (x + w/2, y + 7h/29), the dip between the
      // lobes.
      const double px = x + (hx + 16) / 32 * w;
      const double py = y + (12 - hy) / 29.0 * h;
      if (i == 0) {
        cairo_move_to(cr, px, py);
      } else {
        cairo_line_to(cr, px, py);
      }
    }
    cairo_close_path(cr);
  };
}

double ScallopRadius(double angle, int lobes, double depth) {
  // At angle 0, c = 1 and the radius is 1. At angle pi/lobes, c = 0 and the radius is 1 - depth.
  // The square root rounds the lobes.
  const double c = std::abs(std::cos(angle * lobes / 2));
  return 1 - depth * (1 - std::sqrt(c));
}

PathFn ScallopedEllipse(double cx, double cy, double rx, double ry, int lobes, double depth) {
  return [=](cairo_t* cr) {
    constexpr int kSteps = 720;
    cairo_new_sub_path(cr);
    for (int i = 0; i < kSteps; ++i) {
      const double a = 2 * M_PI * i / kSteps;
      const double r = ScallopRadius(a, lobes, depth);
      const double x = cx + std::cos(a) * rx * r, y = cy + std::sin(a) * ry * r;
      if (i == 0) {
        cairo_move_to(cr, x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
    }
    cairo_close_path(cr);
  };
}

PathFn Union(std::vector<PathFn> parts) {
  return [parts](cairo_t* cr) {
    // All parts go into one path, and Rasterize fills it with the winding rule.
    for (const PathFn& p : parts) p(cr);
  };
}

Plane Rasterize(int w, int h, int scale, const PathFn& path, bool antialias) {
  const int sw = w * scale, sh = h * scale;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, sw, sh);
  cairo_t* cr = cairo_create(surface);
  // The surface is scale times the window size, so the path can stay in window pixels. For
  // example, w = 100 with scale 4 gives 400 samples per row.
  cairo_scale(cr, scale, scale);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The surface is flushed before its bytes are read directly; rows are reached through the
  // stride, which may exceed the width.
  cairo_surface_flush(surface);
  Plane out(sw, sh);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) out.at(x, y) = data[static_cast<std::ptrdiff_t>(y) * stride + x] / 255.0f;
  }
  cairo_surface_destroy(surface);
  return out;
}

std::vector<std::vector<Point>> Flatten(const PathFn& path) {
  // The 1 x 1 surface only provides a context, since nothing is filled. A tolerance of 0.05 keeps
  // the flattened segments within that distance of the curves.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, 0.05);
  path(cr);
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  std::vector<std::vector<Point>> polylines;
  // Each element spans header.length entries, and d[1] is its point. Close-path elements are
  // skipped, so the first point is not repeated.
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t* d = &flat->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        polylines.emplace_back();
        polylines.back().push_back({d[1].point.x, d[1].point.y});
        break;
      case CAIRO_PATH_LINE_TO:
        if (polylines.empty()) polylines.emplace_back();
        polylines.back().push_back({d[1].point.x, d[1].point.y});
        break;
      default:
        break;
    }
  }
  cairo_path_destroy(flat);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return polylines;
}

std::vector<Point> PointsAlong(const std::vector<Point>& polyline, double spacing, double phase) {
  // lengths[i] is the arc length up to vertex i. The last entry includes the closing edge back to
  // the first vertex.
  std::vector<double> lengths{0};
  const std::size_t n = polyline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = polyline[i], b = polyline[(i + 1) % n];
    lengths.push_back(lengths.back() + std::hypot(b.x - a.x, b.y - a.y));
  }
  const double total = lengths.back();
  // For a total of 100 and a spacing of 30, count is 3 and step is 33.3; with phase 0.5 the points
  // fall at 16.7, 50 and 83.3.
  const int count = std::max(1, static_cast<int>(std::lround(total / spacing)));
  const double step = total / count;
  std::vector<Point> points;
  std::size_t segment = 0;
  for (int k = 0; k < count; ++k) {
    const double s = (k + phase) * step;
    while (segment + 1 < lengths.size() - 1 && lengths[segment + 1] < s) ++segment;
    const Point a = polyline[segment], b = polyline[(segment + 1) % n];
    const double len = lengths[segment + 1] - lengths[segment];
    // A zero-length segment gives f = 0 instead of a division by zero.
    const double f = len > 0 ? (s - lengths[segment]) / len : 0;
    points.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
  }
  return points;
}

}  // namespace framegen
