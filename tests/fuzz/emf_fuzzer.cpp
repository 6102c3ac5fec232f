// Decodes any bytes as a EMF and, when they pass, plays the records onto a small surface.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/metafile/metafile.h"
#include "platform/error.h"

// Fontconfig keeps the fonts it has matched for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto picture = plv::DecodeEmf({data, size});
    // The picture is drawn scaled into at most 256 x 256 pixels, offset so that its edges are cut.
    const int w = std::clamp(picture->Width(), 1, 256), h = std::clamp(picture->Height(), 1, 256);
    std::vector<plv::TColor32> pixels(static_cast<std::size_t>(w) * h, 0xFFFFFFFF);
    picture->Draw({pixels.data(), w, h}, {-w / 8, -h / 8, w, h});
  } catch (const plv::Error&) {
  }
  return 0;
}
