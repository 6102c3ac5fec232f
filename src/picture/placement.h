#pragma once

#include "platform/pixels.h"

namespace plv {

class TBitmapLayer;
class TImage32;

// The picture's placement, program-wide for the whole run (all 0 at start).
struct TPlacementState {
  float ZoomWidth = 0;       // displayed width in view pixels, "S"; 64 .. 4096 whenever placed
  float AnchorPercentX = 0;  // the anchor inside the displayed picture, percent of its width, "L"
  float AnchorPercentY = 0;  // ... and of its height, "R"
  float PictureWidth = 0;    // the picture bitmap's size, taken at each load
  float PictureHeight = 0;
  int AnchorX = 0;  // the view point CalcZoomPercent recorded last: the next zoom's centre
  int AnchorY = 0;
};

inline constexpr float kMinZoomWidth = 64;
inline constexpr float kMaxZoomWidth = 4096;
inline constexpr float kResetZoomWidth = 128;

// The width limited to 64 .. 4096; a value that is not at least 64 (not a number included) is 64.
float LimitZoomWidth(float zoom_width);

// The rectangle that puts the anchor at view point (X, Y) at the state's width: the edges in
// double precision, in this order of operations, then each made a 32-bit float.
TFloatRect PlacedLocation(const TPlacementState& state, float X, float Y);

// The picture layer: layer 0 of the view when it is a bitmap layer; nullptr otherwise, also
// while the view has no layer.
TBitmapLayer* PictureLayer(const TImage32& view);

// The placement model over the picture layer (layer 0) of a view: every placement of the
// picture goes through here.
class TPicturePlacement {
 public:
  explicit TPicturePlacement(TImage32& view) : view_(view) {}

  TPlacementState State;
  TImage32& View() const { return view_; }

  // Limits ZoomWidth (kept whatever follows); then, when the view has a picture in layer 0,
  // places it so that its anchor lies at (X, Y). True when it was placed.
  bool PlaceLayerZero(float X, float Y);
  // PlaceLayerZero, and a placement that was made is stored: "X", "Y", "L", "R", "S" in this
  // order, in one replacement of the settings store.
  void DrawLayerZero(float X, float Y);
  // Makes view point (X, Y) the anchor: AnchorX, AnchorY, and its percentages inside layer 0's
  // current rectangle (with or without a picture). Nothing without a layer.
  void CalcZoomPercent(int X, int Y);
  // Width 128, anchor at the picture's centre, placed at the window's centre (halves truncated);
  // then pending window messages run, so that the view repaints at once.
  void ResetImagePosition(int WindowWidth, int WindowHeight);

 private:
  TImage32& view_;
};

}  // namespace plv
