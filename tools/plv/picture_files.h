#pragma once

#include <cstdio>
#include <string>

namespace plv {
class TBitmap32;
}

namespace plv::tool {

// Writers of 32-bit pictures, rows top to bottom, each pixel's alpha byte as it is.

// PAM: P7, WIDTH, HEIGHT, DEPTH 4, MAXVAL 255, TUPLTYPE RGB_ALPHA. An empty bitmap gives 0 x 0.
bool WritePam(std::FILE* file, const TBitmap32& bitmap);
// PNG of colour type RGB_ALPHA, 8 bits per channel; the bitmap must not be empty.
bool WritePng(std::FILE* file, const TBitmap32& bitmap);

// Whether a file name ends in ".png", ignoring letter case.
bool EndsWithPng(const std::string& name);

}  // namespace plv::tool
