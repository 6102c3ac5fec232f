/*
 * Keeps the archive password only in scrambled form and returns it through UnscrambleText each
 * time it is asked for.
 */
#include <string_view>

#include "frames/package_format.h"
#include "platform/unscramble_text.h"

namespace plv {

namespace {

constexpr unsigned char kScrambledArchivePassword[24] = {
    0x7B, 0xC7, 0x9D, 0xB0, 0xD1, 0xAB, 0xAF, 0xD2, 0x9D, 0xD7, 0xCD, 0xC7,
    0xC6, 0xD9, 0xA7, 0x9C, 0xB3, 0xD6, 0xDD, 0xB3, 0xC0, 0xEB, 0xD3, 0xE9,
};

}  // namespace

std::string ArchivePassword() {
  // The length comes from the array size, so no terminating null is assumed.
  return UnscrambleText(std::string_view(reinterpret_cast<const char*>(kScrambledArchivePassword),
                                         sizeof kScrambledArchivePassword));
}

}  // namespace plv
