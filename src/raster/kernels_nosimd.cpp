// Processors without the x86 SIMD tiers use the scalar kernels alone.

#include "raster/kernels.h"

namespace plv::detail {

const RasterKernels* Sse2Kernels() { return nullptr; }
const RasterKernels* Avx2Kernels() { return nullptr; }

}  // namespace plv::detail
