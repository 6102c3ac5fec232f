/*
 * Draws an icon stretched onto a surface: icons with alpha blend source-over per channel, others
 * apply the AND mask, then XOR the colour. Mask storage exists only without alpha.
 */
#include "codecs/icon.h"

#include "codecs/stretch_draw.h"

namespace plv {

namespace {

// One channel of a source-over blend with straight alpha a: (s * a + d * (255 - a)) / 255,
// rounded to nearest; (v + 128 + ((v + 128) >> 8)) >> 8 is v / 255 rounded for v < 65536.
std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  // The added 128 rounds; e.g. s=255, d=0, a=128 gives v=32768, then 128.
  const std::uint32_t v = s * a + d * (255 - a) + 128;
  return (v + (v >> 8)) >> 8;
}

}  // namespace

TIcon::TIcon(int width, int height, bool has_alpha)
    : width_(width),
      height_(height),
      has_alpha_(has_alpha),
      colors_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
      masks_(has_alpha ? 0 : colors_.size()) {}

void TIcon::Draw(const TPixelSurface& surface, const TRect& dest) const {
  if (has_alpha_) {
    ForEachStretchedPixel(width_, height_, surface, dest, [&](TColor32& target, int sx, int sy) {
      const TColor32 c = ColorLine(sy)[sx];
      const std::uint32_t a = AlphaOf(c);
      if (a == 0) return;
      if (a == 255) {
        target = c;
        return;
      }
      // The target keeps its own alpha byte.
      target = (target & 0xFF000000u) | (BlendChannel(RedOf(c), RedOf(target), a) << 16) |
               (BlendChannel(GreenOf(c), GreenOf(target), a) << 8) | BlendChannel(BlueOf(c), BlueOf(target), a);
    });
  } else {
    ForEachStretchedPixel(width_, height_, surface, dest, [&](TColor32& target, int sx, int sy) {
      // A set mask bit keeps the target, so the colour XORs into it; a clear bit keeps only its
      // alpha, so the icon colour replaces it.
      const TColor32 keep = MaskLine(sy)[sx] != 0 ? 0xFFFFFFFFu : 0xFF000000u;
      target = (target & keep) ^ (ColorLine(sy)[sx] & 0x00FFFFFFu);
    });
  }
}

}  // namespace plv
