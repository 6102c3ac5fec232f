/*
 * Reads the processor's identification leaves once and keeps the result in a function-local
 * static, so CpuFeatures costs one check after the first call. Off x86 every feature stays false.
 */
#include "raster/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plv {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The extended control register 0: which register sets the operating system saves on a switch.
unsigned long long ReadXcr0() {
  unsigned int eax = 0;
  unsigned int edx = 0;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

TCpuFeatures Detect() {
  TCpuFeatures f;
  unsigned int max_leaf = __get_cpuid_max(0, nullptr);
  if (max_leaf < 1) return f;
  f.HasCpuid = true;
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  const int base_family = static_cast<int>((eax >> 8) & 0xF);
  // The extended family counts only when the base family is 0xF: base 0xF with an extended field
  // of 8 gives 23.
  f.Family = base_family == 0xF ? base_family + static_cast<int>((eax >> 20) & 0xFF) : base_family;
  f.Mmx = (edx >> 23) & 1;
  f.Sse2 = (edx >> 26) & 1;
  const bool osxsave = (ecx >> 27) & 1;
  const bool avx = (ecx >> 28) & 1;
  // AVX2 counts only when the OS saves both SSE and AVX register state (XCR0 bits 1 and 2) and
  // leaf 7 exists; the order of the checks keeps xgetbv from running unless OSXSAVE is set.
  if (max_leaf >= 7 && osxsave && avx && (ReadXcr0() & 0x6) == 0x6) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    f.Avx2 = (ebx >> 5) & 1;
  }
  return f;
}
#else
TCpuFeatures Detect() { return {}; }
#endif

}  // namespace

const TCpuFeatures& CpuFeatures() {
  static const TCpuFeatures features = Detect();
  return features;
}

}  // namespace plv
