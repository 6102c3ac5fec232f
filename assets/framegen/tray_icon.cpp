// The tray icon: a little heart-shaped frame with a gold rim around a dark grey inside, on a
// transparent background.

#include <cmath>

#include "frame_parts.h"
#include "frames.h"

namespace framegen {

void WriteTrayIcon(const std::string& path) {
  constexpr int N = 16, S = 16;
  constexpr float kRim = 2.6f;
  const PathFn heart = Heart(0.5, 1.0, N - 1.0, N - 1.5);
  const Geometry g = MakeInsetGeometry(N, N, S, heart, kRim);
  const Profile rim = {{0, 0.1f}, {0.7f, 0.45f}, {1.3f, 0.55f}, {1.9f, 0.45f}, {2.6f, 0.1f}};
  Plane height = ProfileHeight(g, rim, kRim);
  height = Blur(height, 0.15f * S);
  const Image<Normal> normals = Normals(height, S);
  ColourPlane colour(height.w, height.h);
  for (std::size_t i = 0; i < colour.px.size(); ++i) {
    // At this size the gold must read at once: brighter and plainer than on the frames.
    const int x = static_cast<int>(i % height.w), y = static_cast<int>(i / height.w);
    const float diagonal = (x + y) / (2.0f * N * S);  // 0 top left .. 1 bottom right
    const Rgb gold = Gold(normals.px[i], 1, 0.6f) * (1.25f - 0.45f * diagonal);
    const Rgb inside = Mix(Rgb8(78, 78, 80), Rgb8(46, 46, 48), diagonal);
    // A darker line along the outer edge keeps the heart apart from any panel colour.
    const float edge = 1 - 0.35f * (1 - SmoothStep(0.0f, 0.9f, g.to_edge.px[i]));
    colour.px[i] = Mix(gold * edge, inside, g.opening.px[i]);
  }
  WriteRgbaPng(path, Downsample(colour, S), Downsample(g.outer, S));
}

}  // namespace framegen
