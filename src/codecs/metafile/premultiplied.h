#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/pixels.h"

namespace plv {

// Conversions between our straight-alpha pixels and cairo's premultiplied ones, rounding to
// nearest. Opaque and fully transparent pixels pass unchanged, so opaque pixels survive a round
// trip exactly.
inline std::uint32_t Premultiply(TColor32 c) {
  const std::uint32_t a = AlphaOf(c);
  if (a == 255) return c;
  auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
  return (a << 24) | (mul(RedOf(c)) << 16) | (mul(GreenOf(c)) << 8) | mul(BlueOf(c));
}

inline TColor32 Unpremultiply(std::uint32_t c) {
  const std::uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto div = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (div((c >> 16) & 0xFF) << 16) | (div((c >> 8) & 0xFF) << 8) | div(c & 0xFF);
}

}  // namespace plv
