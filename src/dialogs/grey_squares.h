#pragma once

#include <cstdint>
#include <vector>

namespace plv {

// One of the small grey squares behind the about window's controls.
struct TGreySquare {
  int Left = 0;
  int Top = 0;
  int Size = 0;
  std::uint8_t Grey = 0;  // the colour is RGB(Grey, Grey, Grey)
  friend bool operator==(const TGreySquare&, const TGreySquare&) = default;
};

// The grid for a client area of that width: n = (width - 36) div 36 - 1 and, for every column i
// from 0 to n and row j from 0 to 5, a 9 x 9 square at (36 i + 4, 36 j + 37) of grey
// (255 - 2 n + 2 i) mod 256, column by column. A width of 468 to 503 gives 12 columns, greys 233
// to 255 from left to right.
std::vector<TGreySquare> GreySquares(int client_width);

}  // namespace plv
