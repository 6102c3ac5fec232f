/*
 * Maps mouse input to picture gestures: which rule a button and key state selects, whether a wheel
 * turn falls inside a window, and how a wheel turn changes the zoom width.
 */
#include "picture/gestures.h"

#include "app/frame_offsets.h"

namespace plv {

TGestureRule GestureRuleFor(TShiftState Shift) {
  const bool left = (Shift & ssLeft) != 0;
  // Ctrl with the left button is tested before Shift, so left plus Ctrl plus Shift moves the
  // picture.
  if ((left && (Shift & ssCtrl) != 0) || (Shift & ssMiddle) != 0) return TGestureRule::MovePicture;
  if (left && (Shift & ssShift) != 0) return TGestureRule::ZoomPicture;
  if (left) return TGestureRule::DragWindow;
  return TGestureRule::None;
}

bool WheelReachesWindow(const TRect& Window, TPoint Mouse) {
  return Window.Left + FrameOffsetX < Mouse.X && Mouse.X < Window.Right && Window.Top + FrameOffsetY < Mouse.Y &&
         Mouse.Y < Window.Bottom;
}

float WheelZoomWidth(float ZoomWidth, int WheelDelta) {
  // A 500-pixel width with delta 120 becomes 500 + 0.12 * 500 = 560; delta -120 gives 440.
  return static_cast<float>(ZoomWidth + WheelDelta / 1000.0 * ZoomWidth);
}

}  // namespace plv
