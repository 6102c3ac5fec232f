#pragma once

#include <cstddef>
#include <vector>

#include "codecs/graphic.h"

namespace plv {

// A decoded icon image. It draws itself the way the platform draws icons:
// - an image with an alpha channel (32 bits with any alpha above 0, or a PNG image) is blended
//   over the surface by its alpha;
// - any other image is drawn through its masks: surface = (surface AND mask) XOR colour, where a
//   set mask bit keeps the surface pixel (and a non-black colour there inverts it) and a clear
//   bit replaces it with the colour.
class TIcon : public TGraphic {
 public:
  TIcon(int width, int height, bool has_alpha);

  TGraphicClass Class() const override { return TGraphicClass::Icon; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Draw(const TPixelSurface& surface, const TRect& dest) const override;

  bool HasAlpha() const { return has_alpha_; }
  // The colour (XOR) image, 0xAARRGGBB, top row first; alpha counts only when HasAlpha().
  TColor32* ColorLine(int y) { return colors_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  const TColor32* ColorLine(int y) const { return colors_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  // The AND mask, one byte per pixel (1 = keep the surface), top row first; unused with alpha.
  std::uint8_t* MaskLine(int y) { return masks_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  const std::uint8_t* MaskLine(int y) const { return masks_.data() + static_cast<std::ptrdiff_t>(y) * width_; }

 private:
  int width_;
  int height_;
  bool has_alpha_;
  std::vector<TColor32> colors_;
  std::vector<std::uint8_t> masks_;
};

}  // namespace plv
