#pragma once

#include <cstddef>
#include <cstdint>

namespace plv {

// A pixel 0xAARRGGBB, colour not premultiplied; in memory the bytes blue, green, red, alpha.
using TColor32 = std::uint32_t;

// A platform colour value 0x00BBGGRR; a negative value names a system colour by its low byte.
using TColor = std::int32_t;

constexpr TColor32 clBlack32 = 0xFF000000;
constexpr TColor32 clWhite32 = 0xFFFFFFFF;

constexpr std::uint32_t AlphaOf(TColor32 c) { return c >> 24; }
constexpr std::uint32_t RedOf(TColor32 c) { return (c >> 16) & 0xFF; }
constexpr std::uint32_t GreenOf(TColor32 c) { return (c >> 8) & 0xFF; }
constexpr std::uint32_t BlueOf(TColor32 c) { return c & 0xFF; }

// An integer rectangle, half-open: it covers columns Left .. Right - 1 and rows Top .. Bottom - 1.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The intersection of two rectangles; empty rectangles come out with Right <= Left or Bottom <= Top.
constexpr TRect Intersect(const TRect& a, const TRect& b) {
  return {a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
          a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
}

// A rectangle of 32-bit floats (left, top, right, bottom).
struct TFloatRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  friend constexpr bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

struct TPoint {
  int X = 0;
  int Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// What a decoded picture draws into: top-down rows of TColor32 without padding. On Windows this is
// the memory of a device-independent bitmap; here it is simply the pixel block of a bitmap.
struct TPixelSurface {
  TColor32* Bits = nullptr;
  int Width = 0;
  int Height = 0;

  TColor32* Row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * Width; }
};

}  // namespace plv
