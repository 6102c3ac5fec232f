// A white passe-partout in a thin black frame: a satin black moulding with a rounded edge, a wide
// mat of off-white card with a faint fibre texture, and the mat's 45-degree bevel cut showing its
// bright white core. The black frame casts a soft shadow onto the mat.

#include <cmath>

#include "frame_parts.h"

namespace framegen {

FrameArt WhiteMat(const std::string& folder) {
  constexpr int W = 440, H = 540, S = 3;
  constexpr float kFrame = 20, kBevel = 5, kWidth = 96;
  const Geometry g = MakeRectGeometry(W, H, S, kWidth, 3.0f);
  const Profile profile = {
      {0, 4.0f},  {1.5f, 8.0f},  {4, 10.0f}, {9, 10.6f}, {14, 10.0f}, {17, 8.0f}, {19, 5.0f}, {20, 2.4f},  // black frame
      {20.5f, 2.0f}, {kWidth - kBevel, 2.0f},                                                          // mat
      {kWidth - kBevel + 0.01f, 2.0f}, {kWidth, 0.0f},                                                // bevel
  };
  Plane height(g.across.w, g.across.h);
  for (std::size_t i = 0; i < height.px.size(); ++i) {
    const float u = g.across.px[i] * kWidth;
    // The bevel is a straight cut: no rounding of its edges.
    height.px[i] = u >= kWidth - kBevel ? 2.0f * (kWidth - u) / kBevel : ProfileAt(profile, u);
  }
  const Plane smooth = Blur(height, 0.4f * S);
  const Image<Normal> normals = Normals(smooth, S);
  const Plane open = Openness(smooth, 2.0f * S, 3.0f);

  // The frame's shadow on the mat: the black moulding's footprint moved away from the light.
  Plane frame_mask(height.w, height.h);
  for (std::size_t i = 0; i < frame_mask.px.size(); ++i) frame_mask.px[i] = g.across.px[i] * kWidth < kFrame ? 1 : 0;
  const Plane mat_shadow = Blur(Shift(frame_mask, 4 * S, 5 * S, 1), 4.0f * S);

  ColourPlane colour(height.w, height.h);
  for (int sy = 0; sy < height.h; ++sy) {
    for (int sx = 0; sx < height.w; ++sx) {
      const float x = g.X(sx), y = g.Y(sy);
      const float u = g.Across(sx, sy) * kWidth;
      const Normal& n = normals.at(sx, sy);
      Rgb c;
      if (u < kFrame) {
        const float satin = Fbm(x * 0.05f, y * 0.05f, 2, 31);
        c = Lit(Rgb8(22, 22, 24) * (0.9f + 0.2f * satin), n, open.at(sx, sy), 0.45f, 22);
      } else if (u < kWidth - kBevel) {
        const float fibre = Fbm(x * 0.9f, y * 0.9f, 3, 8) - 0.5f;
        const Rgb card = Rgb8(238, 235, 226) * (1 + 0.035f * fibre);
        c = Lit(card, n, 1, 0, 1) * (1.0f / (0.32f + 0.78f * kLightZ())) * (1 - 0.42f * mat_shadow.at(sx, sy));
      } else {
        // The core of the card: whiter than its face, lit by which way the cut faces.
        // Its cut catches more light than the face whichever way it slopes.
        const float light = 0.86f + 0.3f * (Diffuse(n) - kLightZ());
        c = Rgb8(253, 252, 248) * light * (1 - 0.25f * mat_shadow.at(sx, sy));
      }
      colour.at(sx, sy) = c;
    }
  }
  Finish finish;
  finish.shadow_dx = 2;
  finish.shadow_dy = 3;
  finish.shadow_blur = 2.5f;
  finish.shadow_strength = 0.45f;
  finish.contact_strength = 0.2f;
  finish.sheen_strength = 0.26f;
  return Assemble(folder, g, colour, finish);
}

}  // namespace framegen
