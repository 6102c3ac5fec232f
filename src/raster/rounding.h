#pragma once

#include <cmath>
#include <cstdint>

namespace plv {

// The rounding rules of the pixel arithmetic. Positions are computed in double precision; a value
// the arithmetic calls single(...) is stored as a 32-bit float (Single). The build keeps the
// compiler from fusing multiplications and additions (-ffp-contract=off), so every platform
// computes the same floats.

inline float Single(double value) { return static_cast<float>(value); }

// Round to nearest, halves to the even neighbour (the default floating-point rounding mode).
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

inline int RoundToInt(double value) { return static_cast<int>(std::nearbyint(value)); }
inline int FloorToInt(double value) { return static_cast<int>(std::floor(value)); }
inline int CeilToInt(double value) { return static_cast<int>(std::ceil(value)); }

// x minus x truncated toward zero.
inline double Frac(double value) { return value - std::trunc(value); }

// Rounds a float coordinate half to even into the range that integer rectangles can hold with
// their width still fitting in an int; a value that is not a number counts as 0.
inline int RoundCoordinate(float value) {
  constexpr double kLimit = 1 << 29;
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  if (rounded < -kLimit) return -static_cast<int>(kLimit);
  if (rounded > kLimit) return static_cast<int>(kLimit);
  return static_cast<int>(rounded);
}

}  // namespace plv
