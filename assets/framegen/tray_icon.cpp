// The tray icon and the program's icon: a little heart-shaped frame with a gold rim around a dark grey inside, on a
// transparent background.

#include <cmath>

#include "frame_parts.h"
#include "frames.h"

namespace framegen {

void WriteHeartIcon(const std::string& path, int size) {
  const int N = size;
  constexpr int S = 16;
  // Drawn for 16 pixels; larger icons are the same drawing scaled.
  const float k = static_cast<float>(size) / 16;
  const float kRim = 2.6f * k;
  const PathFn heart = Heart(0.5 * k, 1.0 * k, N - 1.0 * k, N - 1.5 * k);
  const Geometry g = MakeInsetGeometry(N, N, S, heart, kRim);
  const Profile rim = {{0, 0.1f * k}, {0.7f * k, 0.45f * k}, {1.3f * k, 0.55f * k}, {1.9f * k, 0.45f * k}, {kRim, 0.1f * k}};
  Plane height = ProfileHeight(g, rim, kRim);
  height = Blur(height, 0.15f * S * k);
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

void WriteTrayIcon(const std::string& path) { WriteHeartIcon(path, 16); }

}  // namespace framegen
