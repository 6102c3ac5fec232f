// Fuzzes the TIFF decoder alone, from seeds of its read paths: strips and tiles, partial edge
// tiles, 8 and 16 bits, separate planes, each compression libtiff is asked for most, and a header
// that claims more than its data holds.
#include "decode_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plv::fuzz::DecodeAndCopy(plv::kTiffDecoder, data, size);
  return 0;
}
