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

// The package file name for a display name: spaces become "-", the extension ".plv".
std::string DisplayNameToFrameFile(const std::string& display_name);
// The display name the program lists for a package file name: "-" become spaces, words capitalised.
std::string FrameFileToDisplayName(const std::string& file_name);

}  // namespace plv::tool
