#include "frame_art.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "noise.h"

namespace framegen {

namespace {

Geometry Base(int w, int h, int scale, const PathFn& silhouette) {
  Geometry g;
  g.w = w;
  g.h = h;
  g.scale = scale;
  g.outline = Rasterize(w, h, 1, silhouette, false);
  g.outer = Rasterize(w, h, scale, silhouette, true);
  g.to_edge = DistanceToOutside(g.outer);
  // Beyond the canvas is outside too.
  for (int y = 0; y < g.to_edge.h; ++y) {
    for (int x = 0; x < g.to_edge.w; ++x) {
      const float border = std::min({x + 0.5f, y + 0.5f, g.to_edge.w - x - 0.5f, g.to_edge.h - y - 0.5f});
      g.to_edge.at(x, y) = std::min(g.to_edge.at(x, y), border) / scale;
    }
  }
  return g;
}

void FillAcross(Geometry& g) {
  g.across = Plane(g.outer.w, g.outer.h);
  for (std::size_t i = 0; i < g.across.px.size(); ++i) {
    const float a = g.to_edge.px[i], b = g.to_opening.px[i];
    g.across.px[i] = a + b > 0 ? a / (a + b) : 1;
  }
}

}  // namespace

Geometry MakeGeometry(int w, int h, int scale, const PathFn& silhouette, const PathFn& opening) {
  Geometry g = Base(w, h, scale, silhouette);
  g.opening = Rasterize(w, h, scale, opening, true);
  g.to_opening = DistanceToInside(g.opening);
  for (float& d : g.to_opening.px) d /= scale;
  FillAcross(g);
  return g;
}

Geometry MakeRectGeometry(int w, int h, int scale, float width, float corner_radius) {
  Geometry g = Base(w, h, scale, RoundedRect(0, 0, w, h, corner_radius));
  g.opening = Rasterize(w, h, scale, RoundedRect(width, width, w - 2 * width, h - 2 * width, 0), true);
  g.to_opening = Plane(g.outer.w, g.outer.h);
  g.across = Plane(g.outer.w, g.outer.h);
  for (int sy = 0; sy < g.outer.h; ++sy) {
    for (int sx = 0; sx < g.outer.w; ++sx) {
      const float x = g.X(sx), y = g.Y(sy);
      const float side = std::min({x, y, w - x, h - y});
      g.to_edge.at(sx, sy) = std::min(g.to_edge.at(sx, sy), side);
      g.to_opening.at(sx, sy) = std::max(0.0f, width - side);
      g.across.at(sx, sy) = std::min(1.0f, side / width);
    }
  }
  return g;
}

Geometry MakeInsetGeometry(int w, int h, int scale, const PathFn& silhouette, float width) {
  Geometry g = Base(w, h, scale, silhouette);
  // Smooth distances (the raw field steps by whole samples) make a clean opening edge.
  const Plane smooth = Blur(g.to_edge, 0.7f * scale);
  g.opening = Plane(g.outer.w, g.outer.h);
  g.to_opening = Plane(g.outer.w, g.outer.h);
  for (std::size_t i = 0; i < smooth.px.size(); ++i) {
    g.opening.px[i] = Clamp01((smooth.px[i] - width) * scale + 0.5f);
    g.to_opening.px[i] = std::max(0.0f, width - smooth.px[i]);
  }
  FillAcross(g);
  return g;
}

FrameArt Assemble(const std::string& folder, const Geometry& g, const ColourPlane& colour, const Finish& finish) {
  FrameArt art;
  art.folder = folder;
  art.w = g.w;
  art.h = g.h;
  art.outline = g.outline;
  art.frame = Downsample(colour, g.scale);
  const Plane opening = Downsample(g.opening, g.scale);

  // The frame covers its whole silhouette but the opening: its outer edge is the window's edge.
  art.frame_alpha = Plane(g.w, g.h);
  for (std::size_t i = 0; i < art.frame_alpha.px.size(); ++i) {
    art.frame_alpha.px[i] = art.outline.px[i] * (1 - opening.px[i]);
  }

  // The shadow falls on the picture, away from the light, softly; a thin dark contact line stays
  // right at the frame's edge.
  const Plane cast = Blur(Shift(art.frame_alpha, finish.shadow_dx, finish.shadow_dy, 1), finish.shadow_blur);
  const Plane contact = Blur(art.frame_alpha, 1.6f);
  art.shadow = ColourPlane(g.w, g.h, Rgb8(12, 8, 4));
  art.shadow_alpha = Plane(g.w, g.h);
  for (std::size_t i = 0; i < art.shadow_alpha.px.size(); ++i) {
    const float s = finish.shadow_strength * cast.px[i] + finish.contact_strength * contact.px[i];
    art.shadow_alpha.px[i] = Clamp01(s) * opening.px[i];
  }

  // The glass: a broad soft band across the opening from the upper right to the lower left, a
  // fainter second one, and a slight overall brightening towards the light.
  art.sheen = ColourPlane(g.w, g.h, Rgb8(246, 250, 255));
  art.sheen_alpha = Plane(g.w, g.h);
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      const float u = static_cast<float>(x) / g.w, v = static_cast<float>(y) / g.h;
      float s;
      if (finish.convex_glass) {
        // A crescent near the upper left rim of a domed glass, and a small hot spot.
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2;
        const float toward_light = Clamp01((-dx - dy) / (std::sqrt(dx * dx + dy * dy) + 1e-4f) * 0.7f + 0.3f);
        const float crescent = SmoothStep(0.55f, 0.78f, r) * (1 - SmoothStep(0.80f, 0.92f, r)) * toward_light;
        const float spot = std::exp(-((u - 0.34f) * (u - 0.34f) + (v - 0.30f) * (v - 0.30f)) / 0.0032f);
        s = 0.75f * crescent + 0.55f * spot + 0.10f * (1 - r);
      } else {
        const float p = (u + v) / 2;
        const float band = std::exp(-std::pow((p - finish.sheen_position * 0.85f) / 0.085f, 2.0f));
        const float thin = std::exp(-std::pow((p - finish.sheen_position * 0.85f - 0.17f) / 0.025f, 2.0f));
        s = 0.75f * band + 0.35f * thin + 0.22f * Clamp01(1 - 1.3f * p);
      }
      art.sheen_alpha.at(x, y) = Clamp01(s * finish.sheen_strength) * opening.at(x, y);
    }
  }
  return art;
}

namespace {

ColourPlane OutlinePicture(const FrameArt& art) {
  // The window's shape is cut by the colour of the top-left pixel: it must lie outside the frame.
  if (art.outline.at(0, 0) > 0.5f) throw std::runtime_error(art.folder + ": the top-left pixel lies inside the frame");
  ColourPlane outline(art.w, art.h);
  for (std::size_t i = 0; i < outline.px.size(); ++i) outline.px[i] = art.outline.px[i] > 0.5f ? Rgb{} : kKeyColour;
  return outline;
}

}  // namespace

void WriteFrame(const FrameArt& art, const std::string& folder) {
  std::filesystem::create_directories(folder);
  WriteColourPng(folder + "/Fo.png", OutlinePicture(art));
  WriteColourPng(folder + "/Sh.png", art.shadow);
  WriteGreyPng(folder + "/Sht.png", art.shadow_alpha);
  WriteColourPng(folder + "/Gs.png", art.sheen);
  WriteGreyPng(folder + "/Gst.png", art.sheen_alpha);
  WriteColourPng(folder + "/Fr.png", art.frame);
  WriteGreyPng(folder + "/Frt.png", art.frame_alpha);
}

ColourPlane SamplePhoto(int w, int h) {
  ColourPlane photo(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      const float horizon = 0.55f;
      Rgb c;
      if (v < horizon) {
        c = Mix(Rgb8(52, 104, 178), Rgb8(236, 196, 150), std::pow(v / horizon, 1.6f));
        const float sun = std::exp(-((u - 0.68f) * (u - 0.68f) * 2.2f + (v - 0.40f) * (v - 0.40f) * 6) * 30);
        c = Mix(c, Rgb8(255, 244, 214), Clamp01(sun * 1.4f));
        const float cloud = SmoothStep(0.55f, 0.8f, Fbm(u * 6, v * 14, 5, 3)) * (1 - v / horizon);
        c = Mix(c, Rgb8(250, 246, 240), cloud * 0.8f);
        const float ridge = horizon - 0.16f * Fbm(u * 5, 0.5f, 5, 7);
        if (v > ridge) c = Mix(Rgb8(96, 104, 132), Rgb8(70, 88, 96), (v - ridge) / (horizon - ridge + 1e-3f));
      } else {
        const float hill = horizon + 0.08f + 0.10f * Fbm(u * 3 + 4, 1.5f, 4, 11);
        if (v < hill) {  // a lake mirroring the sky
          c = Mix(Rgb8(150, 150, 160), Rgb8(60, 92, 130), (v - horizon) / (hill - horizon));
          c = c * (0.9f + 0.2f * ValueNoise(u * 80, v * 400, 5));
        } else {  // meadow and trees
          const float grass = Fbm(u * 30, v * 30, 4, 13);
          c = Mix(Rgb8(58, 96, 32), Rgb8(128, 150, 52), grass);
          c = c * (0.75f + 0.35f * (v - hill) / (1 - hill));
        }
      }
      photo.at(x, y) = c;
    }
  }
  return photo;
}

ColourPlane Compose(const FrameArt& art, const ColourPlane& photo) {
  const auto intensity = [](float grey) {  // the mask's intensity, as the program reads it
    const int v = ToByte(grey);
    return ((v * 61 + v * 174 + v * 21) >> 8) / 255.0f;
  };
  const auto quantise = [](Rgb c) { return Rgb{ToByte(c.r) / 255.0f, ToByte(c.g) / 255.0f, ToByte(c.b) / 255.0f}; };
  // The window keeps what differs from the outline's top-left colour in any of its three bytes.
  const ColourPlane outline = OutlinePicture(art);
  const Rgb key = quantise(outline.at(0, 0));
  const auto is_key = [&](Rgb c) {
    c = quantise(c);
    return c.r == key.r && c.g == key.g && c.b == key.b;
  };
  ColourPlane out(art.w, art.h);
  for (int y = 0; y < art.h; ++y) {
    for (int x = 0; x < art.w; ++x) {
      if (is_key(outline.at(x, y))) {  // cut away: the desktop shows
        out.at(x, y) = ((x / 12 + y / 12) % 2) ? Rgb8(58, 110, 140) : Rgb8(66, 120, 150);
        continue;
      }
      Rgb c = photo.at(x, y);
      c = Mix(c, quantise(art.shadow.at(x, y)), intensity(art.shadow_alpha.at(x, y)));
      c = Mix(c, quantise(art.sheen.at(x, y)), intensity(art.sheen_alpha.at(x, y)) * 200 / 255);
      c = Mix(c, quantise(art.frame.at(x, y)), intensity(art.frame_alpha.at(x, y)));
      out.at(x, y) = c;
    }
  }
  return out;
}

}  // namespace framegen
