/*
 * Builds the message for a refused frame package. Four stored byte pieces are unscrambled and
 * joined with the display name, a line break and the product name.
 */
#include "frames/rejected_frame_message.h"

#include <string_view>

#include "platform/unscramble_text.h"

namespace plv {

namespace {

// ScrambleText of each piece (see the test of the message for the plain wording).
constexpr unsigned char kPieceA[17] = {0x9B, 0xBA, 0xC8, 0x82, 0xD0, 0x7D, 0xD3, 0xD2, 0xC5,
                                       0x81, 0xC8, 0xD5, 0xC5, 0xD2, 0xCB, 0x87, 0x8A};
constexpr unsigned char kPieceB[7] = {0x7A, 0x79, 0xC2, 0xC0, 0xCE, 0xC2, 0x8C};
constexpr unsigned char kPieceC[29] = {0xA1, 0xCD, 0x7A, 0xD2, 0xBD, 0xD0, 0x7E, 0xCC, 0xC5, 0xC2,
                                       0xD0, 0xD7, 0x84, 0xCB, 0xD5, 0xD9, 0x88, 0xCA, 0x8A, 0xCF,
                                       0xD5, 0xD3, 0xD4, 0xD4, 0xE2, 0xD6, 0xE0, 0xE7, 0x94};
constexpr unsigned char kPieceD[9] = {0x78, 0xCF, 0xBF, 0xCD, 0xCF, 0xC6, 0xCD, 0xCD, 0x8E};

// N comes from the array type, so each piece is passed with its exact length and no terminator is
// assumed.
template <std::size_t N>
std::string Piece(const unsigned char (&stored)[N]) {
  return UnscrambleText(std::string_view(reinterpret_cast<const char*>(stored), N));
}

}  // namespace

// The pieces are unscrambled afresh on every call; nothing is cached.
std::string RejectedFrameMessage(const std::string& display_name) {
  return Piece(kPieceA) + display_name + Piece(kPieceB) + "\r\n" + Piece(kPieceC) + "Pale Lumen Vista" +
         Piece(kPieceD);
}

}  // namespace plv
