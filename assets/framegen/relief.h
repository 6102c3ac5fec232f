#pragma once

// Lighting of carved and moulded surfaces: a height field (in window pixels) gives normals, the
// light comes from the top left, and each material turns normal and light into colour.

#include "image.h"

namespace framegen {

struct Normal {
  float x = 0, y = 0, z = 1;
};

// Normals of a height field sampled `scale` times per window pixel.
Image<Normal> Normals(const Plane& height, int scale);

// The light's height above the picture plane: how much a flat surface facing the viewer is lit.
float kLightZ();

// How much a surface faces the light (0..1), and its specular highlight for a shininess.
float Diffuse(const Normal& n);
float Specular(const Normal& n, float shininess);

// How open a point is: about 1 on crests and flats, lower in grooves (from the height field
// against its blurred self; radius in samples).
Plane Openness(const Plane& height, float radius, float depth);

// Materials. `ao` is the openness above; `variation` a slow noise 0..1 that keeps large surfaces
// from looking flat.
Rgb Gold(const Normal& n, float ao, float variation);
Rgb OldGold(const Normal& n, float ao, float variation);  // darker, with red bole in the hollows
Rgb Brass(const Normal& n, float ao, float variation);
Rgb Silver(const Normal& n, float ao, float variation);
// Non-metals: a base colour lit, with a gloss of the given strength and sharpness.
Rgb Lit(const Rgb& albedo, const Normal& n, float ao, float gloss, float shininess);

}  // namespace framegen
