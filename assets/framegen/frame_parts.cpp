/*
 * Builds and edits the height fields that the frame designs light. A cross-section given as sorted
 * points is interpolated smoothly and swept across the frame to make a height field. Rounded bumps
 * can then be raised on that field. A point of a rectangular frame can also be placed by side and
 * by its distance from its corner's mitre.
 */
#include "frame_parts.h"

#include <cmath>

namespace framegen {

// Cubic Hermite between the two points around u, with tangents from the points on either side (the
// end point itself at either end of the list). Distances at or past either end give the end
// height. The points must be sorted by distance.
float ProfileAt(const Profile& p, float u) {
  if (u <= p.front().first) return p.front().second;
  if (u >= p.back().first) return p.back().second;
  std::size_t i = 1;
  while (p[i].first < u) ++i;
  // Catmull-Rom through the neighbouring points keeps the slopes continuous.
  const auto& p1 = p[i - 1];
  const auto& p2 = p[i];
  const auto& p0 = i >= 2 ? p[i - 2] : p1;
  const auto& p3 = i + 1 < p.size() ? p[i + 1] : p2;
  // The search stops at the first point at or past u, so p2 lies strictly beyond p1 and t is in
  // (0, 1]. Example: the walnut profile at u = 2 lands between (1.5, 5.5) and (4, 8), giving t =
  // 0.2.
  const float t = (u - p1.first) / (p2.first - p1.first);
  // Tangents are the slopes across the neighbours, rescaled to this interval's width. The 1e-3
  // floor only matters when neighbouring distances nearly coincide.
  const float m1 = (p2.second - p0.second) / std::max(1e-3f, p2.first - p0.first) * (p2.first - p1.first);
  const float m2 = (p3.second - p1.second) / std::max(1e-3f, p3.first - p1.first) * (p2.first - p1.first);
  const float t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p1.second + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2.second +
         (t3 - t2) * m2;
}

Plane ProfileHeight(const Geometry& g, const Profile& profile, float width) {
  Plane height(g.across.w, g.across.h);
  for (std::size_t i = 0; i < height.px.size(); ++i) height.px[i] = ProfileAt(profile, g.across.px[i] * width);
  return height;
}

// The side is the one whose edge is nearest; ties go to the lower index. to_joint is the gap
// between the nearest and second-nearest edge distances divided by sqrt 2, which is the distance
// from the 45-degree mitre. Example: (10, 30) in 480 x 380 gives d = {30, 470, 350, 10}, so the
// left side, across 10, to_joint about 14.1.
SideCoords RectangleSide(float x, float y, float w, float h) {
  const float d[4] = {y, w - x, h - y, x};
  int side = 0;
  for (int i = 1; i < 4; ++i) {
    if (d[i] < d[side]) side = i;
  }
  float second = 1e9f;
  for (int i = 0; i < 4; ++i) {
    if (i != side) second = std::min(second, d[i]);
  }
  SideCoords c;
  c.index = side;
  c.across = d[side];
  c.along = (side % 2 == 0) ? x : y;
  c.to_joint = (second - d[side]) * 0.7071f;
  return c;
}

// Centres and radius are in window pixels and are multiplied by scale to reach samples. The
// scanned box is clamped to the plane, so domes at the border are cut off.
void AddDomes(Plane& height, int scale, const std::vector<Point>& centres, float radius, float dome_height) {
  const float r = radius * scale;
  for (const Point& p : centres) {
    const float cx = static_cast<float>(p.x) * scale, cy = static_cast<float>(p.y) * scale;
    for (int y = std::max(0, static_cast<int>(cy - r - 1)); y <= std::min(height.h - 1, static_cast<int>(cy + r + 1)); ++y) {
      for (int x = std::max(0, static_cast<int>(cx - r - 1)); x <= std::min(height.w - 1, static_cast<int>(cx + r + 1)); ++x) {
        const float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
        const float q = 1 - dx * dx - dy * dy;
        if (q <= 0) continue;
        const float dome = dome_height * std::sqrt(q);
        // The dome sits on 30% of the surface below and never lowers it. Example: surface 4 with
        // dome 7 gives 8.2. Near the rim the dome is about 0, so the surface stays 4. Where domes
        // overlap, the higher one wins.
        height.at(x, y) = std::max(height.at(x, y), height.at(x, y) * 0.3f + dome);
      }
    }
  }
}

}  // namespace framegen
