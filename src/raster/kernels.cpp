/*
 * Chooses which table of raster kernels the blending code uses: a tier table picked from the
 * processor's features, capped by PLV_SIMD and replaceable at run time, and a blend variant that,
 * when Plain, overrides the tier with the plain kernels. Both choices live in atomics, so a switch
 * from another thread is seen by the next Kernels call.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "raster/blend.h"
#include "raster/kernels.h"
#include "raster/simd.h"

namespace plv {

namespace {

const detail::RasterKernels* TableFor(TSimdTier tier) {
  switch (tier) {
    case TSimdTier::Avx2:
      return detail::Avx2Kernels();
    case TSimdTier::Sse2:
      return detail::Sse2Kernels();
    case TSimdTier::None:
      break;
  }
  return &detail::ScalarKernels();
}

// PLV_SIMD caps the tier: "none", "sse2" or "avx2"; anything else leaves the best one.
TSimdTier StartupTier() {
  TSimdTier tier = BestSimdTier(CpuFeatures());
  if (const char* forced = std::getenv("PLV_SIMD")) {
    TSimdTier cap = tier;
    if (std::strcmp(forced, "none") == 0) cap = TSimdTier::None;
    if (std::strcmp(forced, "sse2") == 0) cap = TSimdTier::Sse2;
    // The cap can only lower the tier, so "avx2" or any other value changes nothing.
    if (cap < tier) tier = cap;
  }
  return tier;
}

std::atomic<const detail::RasterKernels*>& TierTable() {
  static std::atomic<const detail::RasterKernels*> table{TableFor(StartupTier())};
  return table;
}

std::atomic<TBlendVariant>& Variant() {
  static std::atomic<TBlendVariant> variant{BlendVariantFor(CpuFeatures())};
  return variant;
}

}  // namespace

TSimdTier BestSimdTier(const TCpuFeatures& cpu) {
#if defined(__x86_64__) || defined(__i386__)
  if (cpu.Avx2) return TSimdTier::Avx2;
  if (cpu.Sse2) return TSimdTier::Sse2;
#else
  (void)cpu;
#endif
  return TSimdTier::None;
}

TSimdTier SimdTier() { return TierTable().load()->Tier; }

bool SetSimdTier(TSimdTier tier) {
  // A tier above what the processor supports is refused and the current table kept; a lower one is
  // accepted.
  if (tier > BestSimdTier(CpuFeatures())) return false;
  TierTable().store(TableFor(tier));
  return true;
}

const char* SimdTierName(TSimdTier tier) {
  switch (tier) {
    case TSimdTier::Avx2:
      return "avx2";
    case TSimdTier::Sse2:
      return "sse2";
    case TSimdTier::None:
      break;
  }
  return "none";
}

TBlendVariant BlendVariantFor(const TCpuFeatures& cpu) {
  // The packed variant needs the identification instruction, family 5 or later and MMX.
  return cpu.HasCpuid && cpu.Family >= 5 && cpu.Mmx ? TBlendVariant::Packed : TBlendVariant::Plain;
}

TBlendVariant BlendVariant() { return Variant().load(); }

void SetBlendVariant(TBlendVariant variant) { Variant().store(variant); }

const detail::RasterKernels& detail::Kernels() {
  if (BlendVariant() == TBlendVariant::Plain) return PlainKernels();
  return *TierTable().load(std::memory_order_relaxed);
}

}  // namespace plv
