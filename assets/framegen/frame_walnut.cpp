// A dark walnut moulding: rounded outer edge and crown, a cove sloping to a thin gilded liner,
// mitred corners with the grain running along each side.

#include <cmath>

#include "frame_parts.h"

namespace framegen {

FrameArt DarkWalnut(const std::string& folder) {
  constexpr int W = 480, H = 380, S = 3;
  constexpr float kWidth = 58;
  const Geometry g = MakeRectGeometry(W, H, S, kWidth, 3.0f);

  // Cross-section, u pixels in from the outer edge.
  const Profile profile = {
      {0, 2.0f}, {1.5f, 5.5f}, {4, 8.0f}, {8, 9.0f}, {12, 8.4f}, {14, 7.6f},  // rounded edge and crown
      {15, 6.2f}, {17, 6.0f},                                                  // a small step
      {24, 4.0f}, {32, 2.6f}, {40, 1.9f}, {44, 1.8f},                          // the cove
      {45, 2.6f}, {47, 3.6f}, {49, 3.7f}, {51, 3.0f}, {52.5f, 2.0f}, {58, 0.6f},  // gilded liner
  };
  Plane height = ProfileHeight(g, profile, kWidth);
  height = Blur(height, 0.6f * S);
  const Image<Normal> normals = Normals(height, S);
  const Plane open = Openness(height, 2.5f * S, 2.5f);

  ColourPlane colour(height.w, height.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float x = g.X(sx), y = g.Y(sy);
      const float u = g.Across(sx, sy) * kWidth;
      const SideCoords side = RectangleSide(x, y, W, H);
      // Walnut: dark heartwood with wavy darker lines along the side and a few pores.
      const float warp = 7 * Fbm(side.along * 0.012f, side.across * 0.05f, 4, 21 + side.index);
      const float lines = 0.5f + 0.5f * std::sin((side.across + warp) * 1.15f + 3 * Fbm(side.along * 0.03f, side.across * 0.4f, 3, 5));
      const float figure = Fbm(side.along * 0.006f, side.across * 0.03f, 4, 40 + side.index);
      Rgb wood = Mix(Rgb8(58, 36, 22), Rgb8(112, 72, 44), 0.25f + 0.5f * figure);
      wood = Mix(wood, Rgb8(36, 22, 14), std::pow(lines, 6.0f) * 0.55f);
      wood = wood * (0.92f + 0.16f * Hash01(static_cast<int>(side.along * 1.3f), static_cast<int>(side.across * 3), 77));
      // The mitre joint: a fine dark line on the diagonal.
      const float joint = 1 - 0.55f * (1 - SmoothStep(0.0f, 0.9f, side.to_joint));
      Rgb c = Lit(wood * joint, normals.at(sx, sy), open.at(sx, sy), 0.30f, 45);
      // The liner is gilded.
      const float gilt = SmoothStep(44.2f, 44.9f, u);
      if (gilt > 0) c = Mix(c, Gold(normals.at(sx, sy), open.at(sx, sy), figure), gilt);
      colour.at(sx, sy) = c;
    }
  }
  return Assemble(folder, g, colour, Finish{});
}

}  // namespace framegen
