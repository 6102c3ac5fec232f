#pragma once

// Pieces shared by the frame designs.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frame_art.h"
#include "noise.h"

namespace framegen {

// A moulding's cross-section: (distance from the outer edge, height) points, both in window
// pixels, joined smoothly.
using Profile = std::vector<std::pair<float, float>>;
float ProfileAt(const Profile& profile, float u);
// The height field of a moulding: the profile swept along the frame, `width` pixels across.
Plane ProfileHeight(const Geometry& g, const Profile& profile, float width);

// Where a point of a rectangular frame lies: which side (0 top, 1 right, 2 bottom, 3 left), how
// far along and how far in from the edge, and how far from the mitre joint of its corner.
struct SideCoords {
  int index = 0;
  float along = 0, across = 0, to_joint = 0;
};
SideCoords RectangleSide(float x, float y, float w, float h);

// Adds round bumps (beads, pearls, rivets) of the given radius and height at the points.
void AddDomes(Plane& height, int scale, const std::vector<Point>& centres, float radius, float dome_height);

// The designs.
FrameArt GildedBaroque(const std::string& folder);
FrameArt DarkWalnut(const std::string& folder);
FrameArt GoldenHeart(const std::string& folder);
FrameArt OvalCameo(const std::string& folder);
FrameArt WhiteMat(const std::string& folder);
FrameArt Porthole(const std::string& folder);

}  // namespace framegen
