#pragma once

#include <cstdint>

#include "raster/cpu_features.h"

namespace plv {

// The instruction-set tiers of the pixel kernels. Every tier gives the same bits; the best one the
// processor has is chosen once at start-up. The environment variable PLV_SIMD (none, sse2, avx2)
// caps the choice, so that a slower tier can be forced.
enum class TSimdTier : std::uint8_t { None, Sse2, Avx2 };

TSimdTier BestSimdTier(const TCpuFeatures& cpu);
TSimdTier SimdTier();
// Switches the kernels to another tier; false (and nothing changes) when the processor lacks it.
bool SetSimdTier(TSimdTier tier);
const char* SimdTierName(TSimdTier tier);

}  // namespace plv
