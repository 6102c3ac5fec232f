#pragma once

#include <array>
#include <string>

namespace plv::tool {

// The files of a frame: the outline, and each of the three layers with its alpha mask.
inline constexpr std::array<const char*, 7> kFrameParts = {"Fo", "Sh", "Sht", "Gs", "Gst", "Fr", "Frt"};

// The layers (colour, mask) in the order the program stacks them over the picture.
struct TLayerPair {
  const char* colour;
  const char* mask;
};
inline constexpr std::array<TLayerPair, 3> kFrameLayers = {{{"Sh", "Sht"}, {"Gs", "Gst"}, {"Fr", "Frt"}}};

inline std::string EntryName(const char* part) { return std::string(part) + ".bmp"; }

}  // namespace plv::tool
