#pragma once

// Deterministic noise: the same numbers on every machine and every run (no library random
// engines, whose sequences the standard leaves open).

#include <cstdint>

namespace framegen {

// A hash of integer coordinates to 0..1.
float Hash01(int x, int y, std::uint32_t seed);
// Smooth value noise, about 0..1, with features one unit apart.
float ValueNoise(float x, float y, std::uint32_t seed);
// Several octaves of value noise, about 0..1.
float Fbm(float x, float y, int octaves, std::uint32_t seed);

}  // namespace framegen
