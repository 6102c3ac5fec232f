/*
 * Keeps the picture layer's placement as a zoom width plus an anchor point, given in percent of
 * the displayed picture. PlacedLocation turns that state and a view point into the layer's
 * rectangle. CalcZoomPercent records the anchor from the current rectangle, and PlaceLayerZero
 * applies the state. DrawLayerZero also writes it to the settings, and ResetImagePosition starts
 * over at the window's centre.
 */
#include "picture/placement.h"

#include "app/frame_offsets.h"
#include "app/number_text.h"
#include "app/platform_services.h"
#include "app/settings.h"
#include "raster/image32.h"

namespace plv {

TBitmapLayer* PictureLayer(const TImage32& view) {
  if (view.Layers().Count() == 0) return nullptr;
  return dynamic_cast<TBitmapLayer*>(&view.Layers().Items(0));
}

float LimitZoomWidth(float zoom_width) {
  if (!(zoom_width >= kMinZoomWidth)) zoom_width = kMinZoomWidth;
  if (zoom_width > kMaxZoomWidth) zoom_width = kMaxZoomWidth;
  return zoom_width;
}

TFloatRect PlacedLocation(const TPlacementState& state, float X, float Y) {
  const double zoom = state.ZoomWidth;
  const double k = zoom / 100;
  // The displayed height is the width scaled by the picture's height-to-width ratio and divided by
  // 100 like k, so the percentages turn into pixels. Example: width 128, picture 400 x 300, anchor
  // 50/50 at (200, 150) gives k 1.28, h 0.96 and the rectangle 136, 102, 264, 198.
  const double h = (static_cast<double>(state.PictureHeight) / state.PictureWidth) * zoom / 100;
  const double ax = state.AnchorPercentX;
  const double ay = state.AnchorPercentY;
  return {static_cast<float>(X - k * ax), static_cast<float>(Y - h * ay), static_cast<float>((100 - ax) * k + X),
          static_cast<float>(h * (100 - ay) + Y)};
}

bool TPicturePlacement::PlaceLayerZero(float X, float Y) {
  State.ZoomWidth = LimitZoomWidth(State.ZoomWidth);
  TBitmapLayer* layer = PictureLayer(view_);
  // ZoomWidth has already been limited when this returns false, so the state changes even when
  // nothing is placed.
  if (layer == nullptr || layer->Bitmap().Empty()) return false;
  layer->SetLocation(PlacedLocation(State, X, Y));
  return true;
}

void TPicturePlacement::DrawLayerZero(float X, float Y) {
  if (!PlaceLayerZero(X, Y)) return;
  WriteRegStrings(SettingsKey, {{"X", FloatToStr(X)},
                                {"Y", FloatToStr(Y)},
                                {"L", FloatToStr(State.AnchorPercentX)},
                                {"R", FloatToStr(State.AnchorPercentY)},
                                {"S", FloatToStr(State.ZoomWidth)}});
}

void TPicturePlacement::CalcZoomPercent(int X, int Y) {
  const TBitmapLayer* layer = PictureLayer(view_);
  if (layer == nullptr) return;
  State.AnchorX = X;
  State.AnchorY = Y;
  const TFloatRect r = layer->Location();
  // This is the inverse of PlacedLocation: the point's offset from the left edge as a percent of
  // the rectangle's width. A point left of or beyond the rectangle gives a value below 0 or above
  // 100.
  State.AnchorPercentX = static_cast<float>(100 / (static_cast<double>(r.Right) - r.Left) * (X - static_cast<double>(r.Left)));
  State.AnchorPercentY = static_cast<float>(100 / (static_cast<double>(r.Bottom) - r.Top) * (Y - static_cast<double>(r.Top)));
}

void TPicturePlacement::ResetImagePosition(int WindowWidth, int WindowHeight) {
  State.ZoomWidth = kResetZoomWidth;
  State.AnchorPercentX = 50;
  State.AnchorPercentY = 50;
  // The frame offsets are added to the window size before the integer halving.
  DrawLayerZero(static_cast<float>((WindowWidth + FrameOffsetX) / 2), static_cast<float>((WindowHeight + FrameOffsetY) / 2));
  ProcessMessages();
}

}  // namespace plv
