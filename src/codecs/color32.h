#pragma once

#include "platform/pixels.h"

namespace plv {

// A platform colour as an opaque TColor32; system colours (negative values) are looked up first.
// Example: 0x000080FF (red 255, green 128, blue 0) gives 0xFFFF8000.
TColor32 Color32FromColor(TColor color);

}  // namespace plv
