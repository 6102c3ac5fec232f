// Fuzzes the library-backed decoders (libjpeg, libpng, libtiff, giflib) through the registry: every
// input goes to each of them, so one corpus of small files of all four formats serves them all.
#include "decode_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const plv::TPictureDecoder* decoder :
       {&plv::kJpegDecoder, &plv::kPngDecoder, &plv::kTiffDecoder, &plv::kGifDecoder}) {
    plv::fuzz::DecodeAndCopy(*decoder, data, size);
  }
  return 0;
}
