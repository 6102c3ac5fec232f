/*
 * Two byte-wise passes that undo each other: one subtracts and the other adds the same
 * position-dependent shift, with all arithmetic wrapping within unsigned char.
 */
#include "platform/unscramble_text.h"

#include <cstddef>

namespace plv {

namespace {

constexpr unsigned kShiftBase = 88;

// The shift wraps as well: position 200 gives 288, which the cast makes 32.
unsigned char Shift(std::size_t position) { return static_cast<unsigned char>(position + kShiftBase); }

}  // namespace

std::string UnscrambleText(std::string_view stored) {
  std::string plain(stored);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) - Shift(i));
  }
  return plain;
}

std::string ScrambleText(std::string_view plain) {
  std::string stored(plain);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    stored[i] = static_cast<char>(static_cast<unsigned char>(stored[i]) + Shift(i));
  }
  return stored;
}

}  // namespace plv
