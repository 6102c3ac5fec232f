#pragma once

// A frame as the program uses it: an outline, and three layers with their masks (the shadow the
// frame casts on the picture, the glass sheen, the frame itself).

#include <functional>
#include <string>

#include "image.h"
#include "relief.h"
#include "shapes.h"

namespace framegen {

// The key colour of every outline: all that lies outside the frame.
inline constexpr Rgb kKeyColour{1, 0, 1};

// Where things are, sampled `scale` times per window pixel.
struct Geometry {
  int w = 0, h = 0, scale = 1;
  Plane outline;    // window pixels: 1 inside the frame's silhouette, 0 outside (no blending)
  Plane outer;      // coverage of the silhouette
  Plane opening;    // coverage of the opening the picture shows through
  Plane across;     // 0 at the silhouette's edge, 1 at the opening's edge
  Plane to_edge;    // distance to the silhouette's edge, window pixels
  Plane to_opening; // distance to the opening, window pixels

  float Across(int x, int y) const { return across.at(x, y); }
  // Window coordinates of a sample.
  float X(int sx) const { return (sx + 0.5f) / scale; }
  float Y(int sy) const { return (sy + 0.5f) / scale; }
};

// The geometry of a frame whose silhouette and opening are given as paths.
Geometry MakeGeometry(int w, int h, int scale, const PathFn& silhouette, const PathFn& opening);
// A rectangular frame of constant width with mitred corners: distances are measured to the nearest
// side, so every contour of the moulding is a rectangle with sharp corners.
Geometry MakeRectGeometry(int w, int h, int scale, float width, float corner_radius);
// The geometry of a frame of constant width: the opening is what lies deeper than `width`.
Geometry MakeInsetGeometry(int w, int h, int scale, const PathFn& silhouette, float width);

// How the frame casts its shadow and how the glass shines.
struct Finish {
  int shadow_dx = 6, shadow_dy = 8;  // offset of the cast shadow, window pixels
  float shadow_blur = 7;             // its softness
  float shadow_strength = 0.62f;
  float contact_strength = 0.35f;    // the dark line right at the frame's inner edge
  float sheen_strength = 0.30f;      // peak mask intensity of the sheen band
  float sheen_position = 0.55f;      // where the diagonal band crosses, 0 top left .. 1 bottom right
  bool convex_glass = false;         // a domed glass: a crescent highlight instead of a band
};

struct FrameArt {
  std::string folder;  // its source folder under the generator's output, named as its package
  int w = 0, h = 0;
  Plane outline;       // 1 inside
  ColourPlane frame;   // Fr
  Plane frame_alpha;   // Frt
  ColourPlane shadow;  // Sh
  Plane shadow_alpha;  // Sht
  ColourPlane sheen;   // Gs
  Plane sheen_alpha;   // Gst
};

// Builds the four layers from the frame's colours at the sampling of the geometry.
FrameArt Assemble(const std::string& folder, const Geometry& g, const ColourPlane& colour, const Finish& finish);

// Writes Fo, Sh, Sht, Gs, Gst, Fr, Frt as PNG files into the folder (created when missing).
void WriteFrame(const FrameArt& art, const std::string& folder);

// A photograph-like landscape of the given size, to look at frames with.
ColourPlane SamplePhoto(int w, int h);
// The frame over the photo as the frame window shows it, on a desktop-coloured background.
ColourPlane Compose(const FrameArt& art, const ColourPlane& photo);

}  // namespace framegen
