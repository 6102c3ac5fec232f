#include "codecs/color32.h"

#include <cstdint>

namespace plv {

namespace {

// The classic default system colours, for the few platform colour values that name one.
TColor SystemColor(int index) {
  switch (index) {
    case 5:  // window
      return 0x00FFFFFF;
    case 8:  // window text
    case 18:  // button text
      return 0x00000000;
    case 15:  // button face
      return 0x00F0F0F0;
    case 16:  // button shadow
      return 0x00A0A0A0;
    case 13:  // highlight
      return 0x00D77800;
    case 14:  // highlight text
      return 0x00FFFFFF;
    default:
      return 0x00000000;
  }
}

}  // namespace

TColor32 Color32FromColor(TColor color) {
  if (color < 0) color = SystemColor(color & 0xFF);
  const auto c = static_cast<std::uint32_t>(color);
  const std::uint32_t red = c & 0xFF;
  const std::uint32_t green = (c >> 8) & 0xFF;
  const std::uint32_t blue = (c >> 16) & 0xFF;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace plv
