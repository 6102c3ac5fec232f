// Fuzzes our own TGA reader through the registry's decoder entry.
#include "decode_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plv::fuzz::DecodeAndCopy(plv::kTgaDecoder, data, size);
  return 0;
}
