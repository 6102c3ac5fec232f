// A heart of polished gold: a high rounded outer rim, a twisted rope band, a row of small beads
// and a bevelled sight edge, all following the heart at the same width.

#include <cmath>

#include "frame_parts.h"

namespace framegen {

FrameArt GoldenHeart(const std::string& folder) {
  constexpr int W = 440, H = 400, S = 3;
  constexpr float kWidth = 44;
  const Geometry g = MakeInsetGeometry(W, H, S, Heart(2, 2, W - 4, H - 4), kWidth);

  const Profile profile = {
      {0, 3.0f},   {2, 7.0f},   {5, 10.0f},  {9, 11.0f},  {13, 10.0f}, {16, 7.5f},  // the rim
      {17.5f, 6.0f}, {19, 6.5f},                                                   // a fillet
      {20, 6.5f},  {31, 6.5f},                                                     // the rope's ground
      {32, 5.0f},  {37, 4.0f},  {40, 3.4f},  {42, 2.4f},  {44, 0.8f},              // beads' seat, sight edge
  };
  Plane height = ProfileHeight(g, profile, kWidth);
  // The rope: ridges twisting along the band; "along" is the angle around the heart's middle.
  const float cx = W / 2.0f, cy = H * 0.48f;
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float u = g.Across(sx, sy) * kWidth;
      if (u < 19.5f || u > 31.5f) continue;
      const float x = g.X(sx), y = g.Y(sy);
      const float along = std::atan2(y - cy, x - cx) * 190;  // about one pixel per unit on the rim
      const float v = (u - 19.5f) / 12;
      const float strand = 0.5f + 0.5f * std::cos((along * 0.55f + v * 5.5f));
      const float round = std::sqrt(std::max(0.0f, 1 - (2 * v - 1) * (2 * v - 1)));
      height.at(sx, sy) += 4.5f * round * (0.45f + 0.55f * strand);
    }
  }
  // Beads between the rope and the sight edge, along a heart drawn at that depth.
  const Plane to_edge = g.to_edge;
  std::vector<Point> beads;
  {
    // Walk the silhouette and step inwards: the heart's outline at 36 pixels in.
    const auto outline = Flatten(Heart(2, 2, W - 4, H - 4))[0];
    std::vector<Point> inner;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const Point a = outline[(i + outline.size() - 1) % outline.size()], b = outline[(i + 1) % outline.size()];
      const double tx = b.x - a.x, ty = b.y - a.y, len = std::hypot(tx, ty);
      if (len < 1e-9) continue;
      const Point p{outline[i].x - ty / len * 36, outline[i].y + tx / len * 36};
      // Keep only points that really lie 36 pixels deep (the cusp folds the offset curve over).
      const int sx = std::clamp(static_cast<int>(p.x * S), 0, to_edge.w - 1);
      const int sy = std::clamp(static_cast<int>(p.y * S), 0, to_edge.h - 1);
      if (std::abs(to_edge.at(sx, sy) - 36) < 1.0f) inner.push_back(p);
    }
    beads = PointsAlong(inner, 6.5);
  }
  AddDomes(height, S, beads, 2.3f, 6.0f);
  height = Blur(height, 0.5f * S);

  const Image<Normal> normals = Normals(height, S);
  const Plane open = Openness(height, 2.5f * S, 3.0f);
  ColourPlane colour(height.w, height.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      colour.at(sx, sy) = Gold(normals.at(sx, sy), open.at(sx, sy), Fbm(g.X(sx) * 0.02f, g.Y(sy) * 0.02f, 3, 3));
    }
  }
  Finish finish;
  finish.sheen_position = 0.5f;
  return Assemble(folder, g, colour, finish);
}

}  // namespace framegen
