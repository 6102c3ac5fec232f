#pragma once

// Float images for the artwork generator: planes of one channel and of colour, with the few
// operations the frames are built from (blur, distance fields, downsampling, PNG output).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

namespace framegen {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
// A colour from 0..255 components.
inline Rgb Rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

template <typename T>
struct Image {
  int w = 0, h = 0;
  std::vector<T> px;

  Image() = default;
  Image(int width, int height, T fill = T{}) : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
  T& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
  const T& at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
  // The pixel with coordinates clamped to the image.
  const T& clamped(int x, int y) const { return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); }
};

using Plane = Image<float>;
using ColourPlane = Image<Rgb>;

// Gaussian blur of standard deviation sigma (pixels), edges clamped.
Plane Blur(const Plane& in, float sigma);

// For every pixel, the Euclidean distance to the nearest pixel where inside(mask) is false
// (0 there). Pixels count as inside where mask > 0.5.
Plane DistanceToOutside(const Plane& mask);
// The same with the roles swapped: the distance to the nearest inside pixel.
Plane DistanceToInside(const Plane& mask);

// Averages blocks of factor x factor pixels.
Plane Downsample(const Plane& in, int factor);
ColourPlane Downsample(const ColourPlane& in, int factor);

// Shifts the plane by whole pixels; what moves in from the edge is fill.
Plane Shift(const Plane& in, int dx, int dy, float fill);

// Writes 8-bit PNG files through cairo: colour with full alpha, or a grey plane (0..1) as RGB grey.
void WriteColourPng(const std::string& path, const ColourPlane& colour);
void WriteGreyPng(const std::string& path, const Plane& grey);
// Colour with alpha (not premultiplied), for icons.
void WriteRgbaPng(const std::string& path, const ColourPlane& colour, const Plane& alpha);

inline std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace framegen
