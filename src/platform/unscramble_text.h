#pragma once

#include <string>
#include <string_view>

namespace plv {

// Turns a text stored in scrambled form back into its plain form: the character code c at
// position i (from 0) becomes (c - (i + 88)) mod 256. The length is unchanged.
std::string UnscrambleText(std::string_view stored);

// The inverse, for whoever writes a scrambled text into the source: c becomes (c + i + 88) mod 256.
std::string ScrambleText(std::string_view plain);

}  // namespace plv
