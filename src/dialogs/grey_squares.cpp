#include "dialogs/grey_squares.h"

namespace plv {

namespace {

constexpr int kPitch = 36;
constexpr int kSize = 9;
constexpr int kRows = 6;
constexpr int kLeft = 4;
constexpr int kTop = 37;

}  // namespace

std::vector<TGreySquare> GreySquares(int client_width) {
  // Integer division truncates toward zero, as the layout's arithmetic always did.
  const int n = (client_width - kPitch) / kPitch - 1;
  std::vector<TGreySquare> squares;
  for (int i = 0; i <= n; ++i) {
    const int grey = ((255 - 2 * n + 2 * i) % 256 + 256) % 256;
    for (int j = 0; j < kRows; ++j) {
      squares.push_back({kPitch * i + kLeft, kPitch * j + kTop, kSize, static_cast<std::uint8_t>(grey)});
    }
  }
  return squares;
}

}  // namespace plv
