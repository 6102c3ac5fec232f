/*
 * Computes where the window may start so that it stays inside the primary screen's margins.
 */
#include "window/window_placement.h"

#include "window/frame_assembly.h"

namespace plv {

TPoint ClampToScreen(TPoint start, int width, int height, TScreenSize screen) {
  int x = start.X;
  int y = start.Y;
  // Example: screen 1024, width 144, x 950: 950+144+5 > 1024, so x becomes 875.
  if (screen.Width < x + width + kScreenMargin) x = screen.Width - width - kScreenMargin;
  if (x - kScreenMargin + FrameOffsetX < 0) x = kScreenMargin - FrameOffsetX;
  if (screen.Height < y + height + kScreenMargin) y = screen.Height - height - kScreenMargin;
  if (y - kScreenMargin + FrameOffsetY < 0) y = kScreenMargin - FrameOffsetY;
  return {x, y};
}

}  // namespace plv
