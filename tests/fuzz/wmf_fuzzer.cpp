// Decodes any bytes as a WMF and, when they pass, plays the records onto a small surface.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/metafile/metafile.h"
#include "platform/error.h"

// Fontconfig keeps the fonts it has matched for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Mutations rarely keep the placeable header's checksum right; set it, so that the bounding box
  // and units per inch get fuzzed too (the checksum test itself is a unit test).
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() >= 22 && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 && bytes[3] == 0x9A) {
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    bytes[20] = static_cast<std::uint8_t>(sum);
    bytes[21] = static_cast<std::uint8_t>(sum >> 8);
  }
  try {
    const auto picture = plv::DecodeWmf(bytes);
    // The picture is drawn scaled into at most 256 x 256 pixels, offset so that its edges are cut.
    const int w = std::clamp(picture->Width(), 1, 256), h = std::clamp(picture->Height(), 1, 256);
    std::vector<plv::TColor32> pixels(static_cast<std::size_t>(w) * h, 0xFFFFFFFF);
    picture->Draw({pixels.data(), w, h}, {-w / 8, -h / 8, w, h});
  } catch (const plv::Error&) {
  }
  return 0;
}
