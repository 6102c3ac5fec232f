/*
 * Float image operations and PNG output. Blur is a separable Gaussian run along rows and then
 * columns. The distance transforms run an exact one-dimensional squared-distance pass down the
 * columns and then along the rows, taking square roots at the end. Downsample averages square
 * blocks, and Shift moves a plane and fills what is uncovered. The writers fill a cairo ARGB32
 * surface pixel by pixel, premultiplied by alpha, and save it as PNG.
 */
#include "image.h"

#include <cairo.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace framegen {

namespace {

// stride is the step between samples: 1 along a row, the width down a column. Samples past either
// end repeat the edge sample, so a flat plane stays flat at its borders.
void BlurLine(const float* in, float* out, int n, std::ptrdiff_t stride, const std::vector<float>& kernel) {
  const int r = static_cast<int>(kernel.size()) / 2;
  for (int i = 0; i < n; ++i) {
    float sum = 0;
    for (int k = -r; k <= r; ++k) sum += kernel[k + r] * in[std::clamp(i + k, 0, n - 1) * stride];
    out[i * stride] = sum;
  }
}

// Felzenszwalb and Huttenlocher: the lower envelope of parabolas, squared distances in one line.
void DistanceLine(const float* f, float* d, int n, std::vector<int>& v, std::vector<float>& z) {
  // f holds squared distances, 0 at targets and large elsewhere. v holds the envelope's parabola
  // positions and z the boundaries between them, so v needs n entries and z needs n+1.
  int k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<float>::infinity();
  z[1] = std::numeric_limits<float>::infinity();
  for (int q = 1; q < n; ++q) {
    float s;
    for (;;) {
      const int p = v[k];
      // s is where q's parabola crosses that of v[k]; parabolas it hides are popped.
      s = ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) / (2.0f * (q - p));
      if (s > z[k] || k == 0) break;
      --k;
    }
    if (s <= z[k]) s = z[k];
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = std::numeric_limits<float>::infinity();
  }
  k = 0;
  // Each q takes the parabola whose interval holds it. Example: f = {0, far, far} gives d = {0, 1,
  // 4}.
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const float dq = static_cast<float>(q - v[k]);
    d[q] = dq * dq + f[v[k]];
  }
}

// Samples whose mask (above 0.5 means inside) matches to_inside are targets at distance 0. Other
// samples get the Euclidean distance in samples to the nearest target. A mask with no target gives
// about 1e5 everywhere.
Plane DistanceTo(const Plane& mask, bool to_inside) {
  constexpr float kFar = 1e10f;
  Plane d(mask.w, mask.h);
  for (std::size_t i = 0; i < mask.px.size(); ++i) {
    const bool inside = mask.px[i] > 0.5f;
    d.px[i] = (inside == to_inside) ? 0.0f : kFar;
  }
  // One set of scratch buffers, sized for the longer side, serves both passes.
  const int n = std::max(mask.w, mask.h);
  std::vector<float> f(n), out(n), z(n + 1);
  std::vector<int> v(n);
  for (int x = 0; x < mask.w; ++x) {
    for (int y = 0; y < mask.h; ++y) f[y] = d.at(x, y);
    DistanceLine(f.data(), out.data(), mask.h, v, z);
    for (int y = 0; y < mask.h; ++y) d.at(x, y) = out[y];
  }
  for (int y = 0; y < mask.h; ++y) {
    // Rows are contiguous, so the row pass reads the plane directly. The square root waits until
    // after both passes, because the passes combine squared distances.
    DistanceLine(&d.at(0, y), out.data(), mask.w, v, z);
    for (int x = 0; x < mask.w; ++x) d.at(x, y) = std::sqrt(out[x]);
  }
  return d;
}

cairo_surface_t* NewSurface(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo reports failure through the surface's status rather than a null pointer.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo surface");
  return s;
}

// Takes ownership: the surface is destroyed before any error is thrown. mark_dirty tells cairo its
// pixels were written directly.
void Save(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_mark_dirty(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

// With with_alpha false, the alpha the callback writes is ignored and every pixel is opaque.
// ARGB32 packs alpha, red, green and blue from the high byte down in a native 32-bit word.
void WritePixels(const std::string& path, int w, int h, bool with_alpha,
                 const std::function<void(int, int, std::uint8_t*)>& pixel) {
  cairo_surface_t* s = NewSurface(w, h);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint8_t rgba[4];
      pixel(x, y, rgba);
      const std::uint32_t a = with_alpha ? rgba[3] : 255;
      // cairo keeps premultiplied colour.
      const auto pre = [&](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
      row[x] = a << 24 | pre(rgba[0]) << 16 | pre(rgba[1]) << 8 | pre(rgba[2]);
    }
  }
  Save(s, path);
}

}  // namespace

// The kernel radius is 3 sigma rounded up, at least 1, and the taps are normalised to sum 1.
// Example: sigma 1.2 gives radius 4 and nine taps. A sigma of 0 or below returns the plane
// unchanged.
Plane Blur(const Plane& in, float sigma) {
  if (sigma <= 0) return in;
  const int r = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
  std::vector<float> kernel(2 * r + 1);
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += kernel[i + r] = std::exp(-(i * i) / (2 * sigma * sigma));
  for (float& k : kernel) k /= sum;
  Plane tmp(in.w, in.h), out(in.w, in.h);
  for (int y = 0; y < in.h; ++y) BlurLine(&in.at(0, y), &tmp.at(0, y), in.w, 1, kernel);
  // The column pass steps by the width through the row-blurred plane.
  for (int x = 0; x < in.w; ++x) BlurLine(&tmp.at(x, 0), &out.at(x, 0), in.h, in.w, kernel);
  return out;
}

Plane DistanceToOutside(const Plane& mask) { return DistanceTo(mask, false); }
Plane DistanceToInside(const Plane& mask) { return DistanceTo(mask, true); }

// Each output sample is the mean of a factor x factor block. The sizes divide down, so leftover
// right columns and bottom rows are dropped. Example: a width of 1320 at factor 3 gives 440.
Plane Downsample(const Plane& in, int factor) {
  Plane out(in.w / factor, in.h / factor);
  const float k = 1.0f / (factor * factor);
  for (int y = 0; y < out.h; ++y) {
    for (int x = 0; x < out.w; ++x) {
      float sum = 0;
      for (int j = 0; j < factor; ++j) {
        for (int i = 0; i < factor; ++i) sum += in.at(x * factor + i, y * factor + j);
      }
      out.at(x, y) = sum * k;
    }
  }
  return out;
}

ColourPlane Downsample(const ColourPlane& in, int factor) {
  ColourPlane out(in.w / factor, in.h / factor);
  const float k = 1.0f / (factor * factor);
  for (int y = 0; y < out.h; ++y) {
    for (int x = 0; x < out.w; ++x) {
      Rgb sum;
      for (int j = 0; j < factor; ++j) {
        for (int i = 0; i < factor; ++i) sum = sum + in.at(x * factor + i, y * factor + j);
      }
      out.at(x, y) = sum * k;
    }
  }
  return out;
}

// Output (x, y) takes input (x - dx, y - dy); samples with no source keep fill.
Plane Shift(const Plane& in, int dx, int dy, float fill) {
  Plane out(in.w, in.h, fill);
  for (int y = 0; y < in.h; ++y) {
    const int sy = y - dy;
    if (sy < 0 || sy >= in.h) continue;
    for (int x = 0; x < in.w; ++x) {
      const int sx = x - dx;
      if (sx >= 0 && sx < in.w) out.at(x, y) = in.at(sx, sy);
    }
  }
  return out;
}

void WriteColourPng(const std::string& path, const ColourPlane& colour) {
  WritePixels(path, colour.w, colour.h, false, [&](int x, int y, std::uint8_t* p) {
    const Rgb c = colour.at(x, y);
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
  });
}

void WriteGreyPng(const std::string& path, const Plane& grey) {
  WritePixels(path, grey.w, grey.h, false, [&](int x, int y, std::uint8_t* p) {
    p[0] = p[1] = p[2] = ToByte(grey.at(x, y));
  });
}

// The alpha plane becomes the PNG's alpha, and WritePixels premultiplies the colour by it.
void WriteRgbaPng(const std::string& path, const ColourPlane& colour, const Plane& alpha) {
  WritePixels(path, colour.w, colour.h, true, [&](int x, int y, std::uint8_t* p) {
    const Rgb c = colour.at(x, y);
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(alpha.at(x, y));
  });
}

}  // namespace framegen
