#pragma once

// Test helpers: run a block with one SIMD tier or blend variant, and restore the previous one.

#include <vector>

#include "raster/blend.h"
#include "raster/simd.h"

namespace plv {

// Every tier this processor can run, the scalar one first.
inline std::vector<TSimdTier> AvailableTiers() {
  std::vector<TSimdTier> tiers;
  for (TSimdTier t : {TSimdTier::None, TSimdTier::Sse2, TSimdTier::Avx2}) {
    if (t <= BestSimdTier(CpuFeatures())) tiers.push_back(t);
  }
  return tiers;
}

class TierGuard {
 public:
  explicit TierGuard(TSimdTier tier) : previous_(SimdTier()) { SetSimdTier(tier); }
  ~TierGuard() { SetSimdTier(previous_); }
  TierGuard(const TierGuard&) = delete;
  TierGuard& operator=(const TierGuard&) = delete;

 private:
  TSimdTier previous_;
};

class VariantGuard {
 public:
  explicit VariantGuard(TBlendVariant variant) : previous_(BlendVariant()) { SetBlendVariant(variant); }
  ~VariantGuard() { SetBlendVariant(previous_); }
  VariantGuard(const VariantGuard&) = delete;
  VariantGuard& operator=(const VariantGuard&) = delete;

 private:
  TBlendVariant previous_;
};

}  // namespace plv
