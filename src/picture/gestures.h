#pragma once

#include "platform/pixels.h"
#include "raster/layers.h"

namespace plv {

// What a mouse move over the picture does, by the buttons and keys held; the first rule that
// matches wins.
enum class TGestureRule {
  MovePicture,  // left with Ctrl, or the middle button (with anything else)
  ZoomPicture,  // left with Shift: the width follows the vertical motion
  DragWindow,   // left (Alt and the right button make no difference)
  None,         // no button, or the right one alone
};

TGestureRule GestureRuleFor(TShiftState Shift);

// Whether a wheel turn at screen point Mouse reaches a window at Window (its bounding rectangle,
// not its shape): strictly inside on all four sides, the frame offsets added on the left and top.
bool WheelReachesWindow(const TRect& Window, TPoint Mouse);

// The width after a wheel turn of WheelDelta (120 per notch): one notch up makes it 1.12 times
// as wide, one notch down 0.88 times.
float WheelZoomWidth(float ZoomWidth, int WheelDelta);

}  // namespace plv
