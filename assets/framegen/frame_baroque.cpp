// A gilded baroque frame: a deep moulding with an outer bead row, a high rounded torus, a band of
// carved leaves, a cove and a row of pearls at the sight edge; shell-like cartouches stand out at
// the corners and crests at the middle of each side. Old gold with the red bole showing in the
// hollows.

#include <cmath>

#include "frame_parts.h"

namespace framegen {

namespace {

constexpr int W = 560, H = 460, S = 3;
constexpr float kMargin = 16;  // the ornaments reach into this margin around the moulding
constexpr float kWidth = 74;   // the moulding, from its outer edge to the picture

// The carved leaf band: leaves of one period `period` along the side, `band` pixels across.
float Leaves(float along, float v, float period) {
  const float s = std::fmod(along / period + 1000.0f, 1.0f) * 2 - 1;  // -1..1 within one leaf
  const float across = v * 2 - 1;                                     // -1..1 across the band
  // A leaf: a pointed oval leaning along the side, with a central vein and side veins.
  const float lean = s + 0.35f * across;
  const float body = 1 - lean * lean - 0.8f * across * across;
  if (body <= 0) return 0;
  const float vein = 1 - 0.35f * std::exp(-across * across * 60);
  const float ribs = 1 - 0.12f * (0.5f + 0.5f * std::cos((lean * 3 + across * 2) * 6.0f));
  return std::sqrt(body) * vein * ribs;
}

constexpr int kShellLobes = 12;
constexpr double kShellDepth = 0.13;

// A scallop shell: its ribs fan out from a hinge on the side towards the picture, and its edge is
// scalloped; (dx, dy) from the shell's centre, hinge direction (hx, hy), 0 outside.
float Shell(float dx, float dy, float radius, float rx, float ry, float hx, float hy) {
  const float edge = static_cast<float>(ScallopRadius(std::atan2(dy / ry, dx / rx), kShellLobes, kShellDepth));
  const float r = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry)) / edge;
  if (r >= 1) return 0;
  const float fx = dx - hx * radius * 0.55f, fy = dy - hy * radius * 0.55f;  // from the hinge
  const float fan = std::atan2(fy, fx);
  const float ribs = 0.5f + 0.5f * std::cos(fan * 18);
  const float dome = std::sqrt(1 - r * r);
  return dome * (0.72f + 0.28f * ribs * SmoothStep(0.1f, 0.45f, std::hypot(fx, fy) / radius));
}

}  // namespace

FrameArt GildedBaroque(const std::string& folder) {
  const float m = kMargin;
  std::vector<PathFn> parts = {RoundedRect(m, m, W - 2 * m, H - 2 * m, 3)};
  // Cartouches at the corners and crests at the middle of the sides.
  const Point corners[4] = {{m + 14, m + 14}, {W - m - 14, m + 14}, {W - m - 14, H - m - 14}, {m + 14, H - m - 14}};
  for (const Point& c : corners) parts.push_back(ScallopedEllipse(c.x, c.y, 31, 31, kShellLobes, kShellDepth));
  // Crests: (centre x, centre y, radius x, radius y, hinge direction x, y).
  const float crests[4][6] = {{W / 2.0f, m + 4, 44, 19, 0, 1}, {W / 2.0f, H - m - 4, 44, 19, 0, -1},
                              {m + 4, H / 2.0f, 19, 38, 1, 0}, {W - m - 4, H / 2.0f, 19, 38, -1, 0}};
  for (const auto& c : crests) parts.push_back(ScallopedEllipse(c[0], c[1], c[2], c[3], kShellLobes, kShellDepth));
  const PathFn silhouette = Union(parts);
  const float inner = m + kWidth;
  Geometry g = MakeGeometry(W, H, S, silhouette, RoundedRect(inner, inner, W - 2 * inner, H - 2 * inner, 0));

  const Profile profile = {
      {0, 3.0f},   {2, 6.0f},   {5, 7.0f},   {9, 7.5f},                       // outer edge with its bead row
      {11, 6.5f},  {13, 8.0f},  {18, 13.0f}, {24, 14.5f}, {30, 12.5f}, {34, 9.0f},  // the torus
      {36, 8.0f},  {52, 7.0f},                                                 // the leaf band's ground
      {54, 7.5f},  {56, 6.0f},  {63, 3.0f},                                    // a fillet and the cove
      {65, 2.6f},  {70, 3.2f},  {72.5f, 2.0f}, {74, 0.8f},                     // the pearls' seat, the sight edge
  };
  Plane height(g.outer.w, g.outer.h);
  ColourPlane colour(g.outer.w, g.outer.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float x = g.X(sx), y = g.Y(sy);
      const SideCoords side = RectangleSide(x - m, y - m, W - 2 * m, H - 2 * m);
      const float u = side.across;
      float h;
      if (u < 0) {  // in an ornament outside the moulding: a rounded lump
        h = 3 + 9 * SmoothStep(0.0f, 14.0f, g.to_edge.at(sx, sy));
      } else {
        h = ProfileAt(profile, std::min(u, kWidth));
        if (u > 36.5f && u < 51.5f) h += 4.2f * Leaves(side.along + (side.index >= 2 ? 7.0f : 0.0f), (u - 36.5f) / 15, 26);
      }
      // Ornaments rise above the moulding where they overlap it.
      for (const Point& c : corners) {
        const float hx = c.x < W / 2.0 ? 0.7071f : -0.7071f, hy = c.y < H / 2.0 ? 0.7071f : -0.7071f;
        const float s = Shell(x - static_cast<float>(c.x), y - static_cast<float>(c.y), 31, 31, 31, hx, hy);
        if (s > 0) h = std::max(h, 5 + 15 * s);
      }
      for (const auto& c : crests) {
        const float s = Shell(x - c[0], y - c[1], std::max(c[2], c[3]), c[2], c[3], c[4], c[5]);
        if (s > 0) h = std::max(h, 6 + 12 * s);
      }
      height.at(sx, sy) = h;
    }
  }
  // Bead rows: small beads near the outer edge, pearls at the sight edge.
  const float o = m + 7.5f;
  AddDomes(height, S, PointsAlong(Flatten(RoundedRect(o, o, W - 2 * o, H - 2 * o, 0))[0], 7.0), 2.4f, 9.0f);
  const float p = m + 67.5f;
  AddDomes(height, S, PointsAlong(Flatten(RoundedRect(p, p, W - 2 * p, H - 2 * p, 0))[0], 8.0), 3.0f, 6.5f);
  height = Blur(height, 0.5f * S);

  const Image<Normal> normals = Normals(height, S);
  const Plane open = Openness(height, 3.0f * S, 3.0f);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float variation = Fbm(g.X(sx) * 0.03f, g.Y(sy) * 0.03f, 3, 9);
      colour.at(sx, sy) = OldGold(normals.at(sx, sy), open.at(sx, sy), variation);
    }
  }
  Finish finish;
  finish.shadow_dx = 7;
  finish.shadow_dy = 9;
  finish.shadow_blur = 8;
  finish.shadow_strength = 0.7f;
  return Assemble(folder, g, colour, finish);
}

}  // namespace framegen
