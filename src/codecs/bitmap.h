#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/graphic.h"

namespace plv {

enum TPixelFormat : std::uint8_t { pf24bit, pf32bit };

// The platform bitmap: what the BMP and TGA decoders deliver and what the JPEG encoder takes.
// Pixels are TColor32, top row first. In a 24-bit bitmap the fourth byte means nothing and is kept
// at 0; in a 32-bit bitmap it is the picture's alpha. A bitmap marked Transparent treats every
// pixel whose colour equals TransparentColor as see-through.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  TGraphicClass Class() const override { return TGraphicClass::Bitmap; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Draw(const TPixelSurface& surface, const TRect& dest) const override;

  // Resizes to all-zero pixels; raises "Can't allocate the DIB handle" when the memory cannot be
  // had or the size is beyond what a picture may have. Negative sizes count as 0.
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return pixel_format_; }
  // Going to 24 bits drops the fourth byte (it becomes 0).
  void SetPixelFormat(TPixelFormat format);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  TColor TransparentColor() const { return transparent_color_; }
  void SetTransparentColor(TColor color) { transparent_color_ = color; }

  // Takes over width x height pixels, top row first (a decoder's finished buffer).
  void Adopt(int width, int height, std::vector<TColor32>&& pixels);

  TColor32* ScanLine(int y) { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  const TColor32* ScanLine(int y) const { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_; }
  TColor32* Bits() { return pixels_.data(); }
  const TColor32* Bits() const { return pixels_.data(); }
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor32> pixels_;
  TPixelFormat pixel_format_ = pf24bit;
  bool transparent_ = false;
  TColor transparent_color_ = 0;
};

}  // namespace plv
