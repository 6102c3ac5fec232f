#include "relief.h"

#include <cmath>

namespace framegen {

namespace {

// Towards the light: from the top left, fairly high.
constexpr float kLx = -0.50f, kLy = -0.58f, kLz = 0.64f;

float Dot(const Normal& n, float x, float y, float z) { return n.x * x + n.y * y + n.z * z; }

// A colour ramp through the stops, t in 0..1.
Rgb Ramp(std::initializer_list<Rgb> stops, float t) {
  const int n = static_cast<int>(stops.size()) - 1;
  t = Clamp01(t) * n;
  const int i = std::min(static_cast<int>(t), n - 1);
  const Rgb* s = stops.begin();
  return Mix(s[i], s[i + 1], t - i);
}

Rgb Metal(std::initializer_list<Rgb> ramp, const Rgb& highlight, const Normal& n, float ao, float variation,
          float shininess) {
  const float d = Dot(n, kLx, kLy, kLz);
  // Metals mirror their surroundings: tilt towards the light reads bright, away reads dark, and a
  // faint sky reflection lifts surfaces that face up the picture.
  const float sky = 0.08f * Clamp01(-n.y * 1.6f);
  const float t = Clamp01(0.48f + 1.1f * (d - kLz)) * (0.5f + 0.5f * ao) + sky;
  Rgb c = Ramp(ramp, t) * (0.9f + 0.2f * variation);
  c = c + highlight * (0.85f * Specular(n, shininess) * ao);
  return c;
}

}  // namespace

Image<Normal> Normals(const Plane& height, int scale) {
  Image<Normal> out(height.w, height.h);
  const float k = scale / 2.0f;  // slope per window pixel from central differences
  for (int y = 0; y < height.h; ++y) {
    for (int x = 0; x < height.w; ++x) {
      const float dx = (height.clamped(x + 1, y) - height.clamped(x - 1, y)) * k;
      const float dy = (height.clamped(x, y + 1) - height.clamped(x, y - 1)) * k;
      const float len = std::sqrt(dx * dx + dy * dy + 1);
      out.at(x, y) = {-dx / len, -dy / len, 1 / len};
    }
  }
  return out;
}

float kLightZ() { return kLz; }

float Diffuse(const Normal& n) { return std::max(0.0f, Dot(n, kLx, kLy, kLz)); }

float Specular(const Normal& n, float shininess) {
  // Half vector between the light and the viewer straight above.
  float hx = kLx, hy = kLy, hz = kLz + 1;
  const float len = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= len;
  hy /= len;
  hz /= len;
  return std::pow(std::max(0.0f, Dot(n, hx, hy, hz)), shininess);
}

Plane Openness(const Plane& height, float radius, float depth) {
  const Plane around = Blur(height, radius);
  Plane out(height.w, height.h);
  for (std::size_t i = 0; i < out.px.size(); ++i) out.px[i] = Clamp01(1 - (around.px[i] - height.px[i]) / depth);
  return out;
}

Rgb Gold(const Normal& n, float ao, float variation) {
  return Metal({Rgb8(42, 26, 8), Rgb8(104, 68, 22), Rgb8(166, 118, 44), Rgb8(214, 170, 80), Rgb8(250, 230, 164)},
               Rgb8(255, 246, 210), n, ao, variation, 28);
}

Rgb OldGold(const Normal& n, float ao, float variation) {
  const Rgb gold = Metal({Rgb8(40, 22, 8), Rgb8(104, 66, 20), Rgb8(168, 120, 42), Rgb8(212, 168, 76),
                          Rgb8(246, 222, 150)},
                         Rgb8(255, 240, 200), n, ao, variation, 22);
  // Red bole shows through where gilding wears in the hollows.
  const float bole = Clamp01((0.75f - ao) * 2.2f) * 0.55f;
  return Mix(gold, Rgb8(92, 34, 18) * (0.6f + 0.5f * Diffuse(n)), bole);
}

Rgb Brass(const Normal& n, float ao, float variation) {
  return Metal({Rgb8(38, 30, 12), Rgb8(104, 84, 34), Rgb8(170, 142, 66), Rgb8(214, 188, 110), Rgb8(250, 236, 180)},
               Rgb8(255, 250, 225), n, ao, variation, 36);
}

Rgb Silver(const Normal& n, float ao, float variation) {
  return Metal({Rgb8(40, 42, 46), Rgb8(96, 100, 106), Rgb8(158, 162, 168), Rgb8(208, 212, 216), Rgb8(248, 250, 252)},
               Rgb8(255, 255, 255), n, ao, variation, 40);
}

Rgb Lit(const Rgb& albedo, const Normal& n, float ao, float gloss, float shininess) {
  const float light = (0.32f + 0.78f * Diffuse(n)) * (0.45f + 0.55f * ao);
  return albedo * light + Rgb{1, 1, 1} * (gloss * Specular(n, shininess) * ao);
}

}  // namespace framegen
