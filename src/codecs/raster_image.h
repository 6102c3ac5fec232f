#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "codecs/graphic.h"

namespace plv {

// A decoded picture of the "drawn" kind (JPEG, GIF, TIFF, PNG, PCX): opaque colours, top row
// first, where alpha 0 marks a pixel the picture leaves undrawn (a GIF's transparent colour) and
// every other pixel has alpha 255. Drawing copies the drawn pixels and keeps what the surface
// already holds under the undrawn ones.
class TRasterImage : public TGraphic {
 public:
  // An empty picture.
  TRasterImage() = default;
  // A picture of that size, every pixel undrawn. The size must have passed PictureSizeAllowed.
  TRasterImage(int width, int height);

  TGraphicClass Class() const override { return TGraphicClass::Other; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Draw(const TPixelSurface& surface, const TRect& dest) const override;

  TColor32* ScanLine(int y) { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  const TColor32* ScanLine(int y) const { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor32> pixels_;
};

}  // namespace plv
