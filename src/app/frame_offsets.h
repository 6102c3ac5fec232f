#pragma once

namespace plv {

// Where the frame sits in the window: both 0, the frame fills the window. They enter the window
// size, the frame layers' rectangle, the screen clamps, the wheel's hit test and the picture's
// reset centre.
inline constexpr int FrameOffsetX = 0;
inline constexpr int FrameOffsetY = 0;

}  // namespace plv
