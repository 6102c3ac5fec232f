#pragma once

namespace plv {

// What the processor reports about itself, read once with its identification instruction.
struct TCpuFeatures {
  bool HasCpuid = false;  // the identification instruction exists
  int Family = 0;         // processor family, extended family included
  bool Mmx = false;
  bool Sse2 = false;
  bool Avx2 = false;  // also requires that the operating system saves the 256-bit registers
};

// The features of the processor running this program (detected on first use, then kept).
const TCpuFeatures& CpuFeatures();

}  // namespace plv
