#pragma once

#include "platform/pixels.h"
#include "platform/screen.h"

namespace plv {

// The margin the window keeps from every edge of the primary screen.
inline constexpr int kScreenMargin = 5;

// Where a window of the given size goes when it is wanted at start: pulled inside the screen
// with the margin by the right, left, bottom and top rules, in this order. So a window that fits
// ends with 5 <= left <= screen width - width - 5 (and the same for top), positions exactly at a
// limit stay, and a window larger than the screen less the margins sits 5 pixels from the
// top-left corner and overhangs the right or bottom edge.
TPoint ClampToScreen(TPoint start, int width, int height, TScreenSize screen);

}  // namespace plv
