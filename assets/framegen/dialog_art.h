#pragma once

// The pictures of the tips and about windows, drawn with cairo at their final size (small
// drawings read best drawn for their pixels, not scaled down).

#include <cstdint>
#include <string>
#include <vector>

namespace framegen {

// Colour with straight (not premultiplied) alpha, bytes red, green, blue, alpha, top row first.
struct RgbaImage {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

enum class MouseButton { Left, Right };

// A mouse seen from above with one button lit, on white: 35 x 49.
RgbaImage TipsMouse(MouseButton lit);

// A key cap with its label, a plus sign and the mouse with its left button lit, on white:
// 119 x 49. The mouse stands at the right end, where the single mouse pictures stand.
RgbaImage TipsKeyAndMouse(const std::string& key_label, bool shift_arrow);

// The maker's logo, an emblem and the name, on a transparent background: 100 x 30.
RgbaImage MakerLogo();

}  // namespace framegen
