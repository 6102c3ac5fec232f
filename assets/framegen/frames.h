#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame_art.h"

namespace framegen {

// One bundled frame: its package folder name and how it is drawn.
struct FrameDesign {
  std::string folder;
  std::function<FrameArt(const std::string& folder)> draw;
};

// Every bundled frame, in the order they are drawn.
std::vector<FrameDesign> BundledFrames();

// The 16 x 16 tray icon: a heart-shaped frame with a gold rim and a dark grey inside.
void WriteTrayIcon(const std::string& path);
// The same picture size x size pixels large: the program's icon on the desktop.
void WriteHeartIcon(const std::string& path, int size);

}  // namespace framegen
