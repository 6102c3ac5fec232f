// A ship's porthole: a heavy ring of brushed brass with twelve bolts, a raised inner collar, a
// black rubber gasket and a thin brass lip around a domed glass.

#include <cmath>

#include "frame_parts.h"

namespace framegen {

FrameArt Porthole(const std::string& folder) {
  constexpr int W = 420, H = 420, S = 3;
  constexpr float kWidth = 80;
  const float cx = W / 2.0f, cy = H / 2.0f;
  const Geometry g = MakeInsetGeometry(W, H, S, Ellipse(cx, cy, W / 2.0 - 1, H / 2.0 - 1), kWidth);
  const Profile profile = {
      {0, 3.0f},   {2, 7.0f},   {5, 9.0f},   {8, 9.6f},   {36, 9.6f},  {39, 9.0f},  // the flange
      {41, 10.0f}, {44, 13.5f}, {50, 15.5f}, {56, 14.0f}, {60, 10.0f}, {62, 7.5f},   // the collar
      {63, 5.0f},  {64, 4.6f},  {71, 4.2f},                                        // the gasket
      {72, 5.4f},  {75, 6.2f},  {78, 4.0f},  {80, 1.0f},                           // the lip
  };
  Plane height = ProfileHeight(g, profile, kWidth);
  // Brushed metal: fine circular scratches.
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float x = g.X(sx) - cx, y = g.Y(sy) - cy;
      const float r = std::sqrt(x * x + y * y);
      height.at(sx, sy) += 0.12f * (ValueNoise(std::atan2(y, x) * 40, r * 2.5f, 61) - 0.5f);
    }
  }
  // Twelve bolts on the flange, with hexagonal heads and a slot.
  std::vector<Point> bolts;
  for (int i = 0; i < 12; ++i) {
    const double a = 2 * M_PI * (i + 0.5) / 12;
    bolts.push_back({cx + std::cos(a) * (W / 2.0 - 23), cy + std::sin(a) * (H / 2.0 - 23)});
  }
  for (const Point& b : bolts) {
    for (int sy = static_cast<int>((b.y - 12) * S); sy < (b.y + 12) * S; ++sy) {
      for (int sx = static_cast<int>((b.x - 12) * S); sx < (b.x + 12) * S; ++sx) {
        const float dx = g.X(sx) - static_cast<float>(b.x), dy = g.Y(sy) - static_cast<float>(b.y);
        // A hexagon of 9 pixels: the largest of the three projections.
        float hex = 0;
        for (int k = 0; k < 3; ++k) {
          const float a = static_cast<float>(M_PI) * k / 3;
          hex = std::max(hex, std::abs(dx * std::cos(a) + dy * std::sin(a)));
        }
        const float r = std::sqrt(dx * dx + dy * dy);
        float h = height.at(sx, sy);
        if (hex < 8) {
          const float crown = std::sqrt(std::max(0.0f, 1 - (r / 11) * (r / 11)));
          h = 13 + 3 * crown - 1.6f * SmoothStep(6.8f, 8.0f, hex);
          const float slot = 1 - SmoothStep(0.6f, 1.3f, std::abs(dx * 0.7071f - dy * 0.7071f));
          if (r < 6) h -= 1.8f * slot;
        } else if (r < 10.5f) {  // a washer under the head
          h = std::max(h, 10.6f);
        }
        height.at(sx, sy) = h;
      }
    }
  }
  height = Blur(height, 0.45f * S);

  const Image<Normal> normals = Normals(height, S);
  const Plane open = Openness(height, 2.5f * S, 3.0f);
  ColourPlane colour(height.w, height.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float u = g.Across(sx, sy) * kWidth;
      const Normal& n = normals.at(sx, sy);
      const float x = g.X(sx), y = g.Y(sy);
      const Rgb brass = Brass(n, open.at(sx, sy), Fbm(x * 0.015f, y * 0.015f, 4, 71));
      const Rgb rubber = Lit(Rgb8(20, 20, 21), n, open.at(sx, sy), 0.12f, 10);
      const float gasket = SmoothStep(62.6f, 63.4f, u) * (1 - SmoothStep(71.2f, 72.0f, u));
      colour.at(sx, sy) = Mix(brass, rubber, gasket);
    }
  }
  Finish finish;
  finish.shadow_dx = 7;
  finish.shadow_dy = 9;
  finish.shadow_blur = 9;
  finish.shadow_strength = 0.75f;
  finish.sheen_strength = 0.55f;
  finish.convex_glass = true;
  return Assemble(folder, g, colour, finish);
}

}  // namespace framegen
