// An oval cameo frame: a wide convex band of black lacquered ebony between a thin gilded outer
// bead and a gilded inner ring with pearls, with four small gilded rosettes on the lacquer.

#include <cmath>

#include "frame_parts.h"

namespace framegen {

namespace {

constexpr int W = 340, H = 440, S = 3;
constexpr float kWidth = 50;

// A rosette of eight petals around a small boss, radius in pixels.
float Rosette(float dx, float dy, float radius) {
  const float r = std::sqrt(dx * dx + dy * dy) / radius;
  if (r >= 1) return 0;
  const float petals = 0.5f + 0.5f * std::cos(std::atan2(dy, dx) * 8);
  const float edge = 1 - SmoothStep(0.55f + 0.35f * petals, 0.62f + 0.38f * petals, r);
  const float boss = std::sqrt(std::max(0.0f, 1 - (r / 0.3f) * (r / 0.3f)));
  return std::max(edge * (0.55f + 0.25f * petals * (1 - r)), 0.5f + 0.6f * boss * (r < 0.3f));
}

}  // namespace

FrameArt OvalCameo(const std::string& folder) {
  const Geometry g = MakeInsetGeometry(W, H, S, Ellipse(W / 2.0, H / 2.0, W / 2.0 - 1, H / 2.0 - 1), kWidth);
  const Profile profile = {
      {0, 2.0f},  {1.5f, 4.5f}, {3.5f, 5.5f}, {5.5f, 4.5f}, {6.5f, 3.5f},                // gilded outer bead
      {7.5f, 3.6f}, {14, 7.5f}, {22, 9.0f}, {30, 8.0f}, {36, 5.5f}, {38.5f, 4.2f},  // the lacquered band
      {39.5f, 4.0f}, {44, 4.6f}, {46, 3.6f}, {48, 2.2f}, {50, 0.8f},               // pearls' seat, sight edge
  };
  Plane height = ProfileHeight(g, profile, kWidth);
  const float cx = W / 2.0f, cy = H / 2.0f;
  // Rosettes at the four ends of the axes, in the middle of the lacquer band.
  const Point rosettes[4] = {{cx, 22.5f}, {cx, H - 22.5f}, {22.5f, cy}, {W - 22.5f, cy}};
  Plane gilt(height.w, height.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float u = g.Across(sx, sy) * kWidth;
      gilt.at(sx, sy) = 1 - SmoothStep(6.6f, 7.4f, u) + SmoothStep(38.8f, 39.6f, u);
      for (const Point& r : rosettes) {
        const float f = Rosette(g.X(sx) - static_cast<float>(r.x), g.Y(sy) - static_cast<float>(r.y), 13);
        if (f > 0) {
          height.at(sx, sy) = std::max(height.at(sx, sy), 8 + 5 * f);
          gilt.at(sx, sy) = std::max(gilt.at(sx, sy), SmoothStep(0.0f, 0.08f, f));
        }
      }
    }
  }
  // Pearls on the inner ring: an ellipse 44 pixels in is close enough to the inset curve here.
  const auto ring = Flatten(Ellipse(cx, cy, W / 2.0 - 1 - 44, H / 2.0 - 1 - 44))[0];
  AddDomes(height, S, PointsAlong(ring, 7.5), 2.9f, 7.0f);
  height = Blur(height, 0.5f * S);

  const Image<Normal> normals = Normals(height, S);
  const Plane open = Openness(height, 2.5f * S, 3.0f);
  ColourPlane colour(height.w, height.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const Normal& n = normals.at(sx, sy);
      const float x = g.X(sx), y = g.Y(sy);
      // Ebony under black lacquer: almost black, faint fine grain, a deep glossy reflection.
      const float grain = Fbm(std::atan2(y - cy, x - cx) * 60, g.Across(sx, sy) * 30, 3, 17);
      const Rgb ebony = Mix(Rgb8(14, 11, 10), Rgb8(34, 24, 20), grain * 0.8f);
      Rgb lacquer = Lit(ebony, n, open.at(sx, sy), 0.85f, 70) + Rgb8(30, 28, 26) * (0.4f * Specular(n, 8));
      const Rgb gold = Gold(n, open.at(sx, sy), Fbm(x * 0.02f, y * 0.02f, 3, 5));
      colour.at(sx, sy) = Mix(lacquer, gold, Clamp01(gilt.at(sx, sy)));
    }
  }
  Finish finish;
  finish.shadow_dx = 5;
  finish.shadow_dy = 7;
  finish.shadow_blur = 6;
  return Assemble(folder, g, colour, finish);
}

}  // namespace framegen
