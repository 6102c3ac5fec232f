// The Exif orientation of an import: read from any bytes as the Exif block itself, and from a
// JPEG file's APP1 segment as the import finds it. Always one of the eight values.

#include <cstdint>
#include <span>

#include "codecs/jpeg_rows.h"
#include "picture/exif_orientation.h"
#include "platform/error.h"

namespace {

void Check(plv::TOrientation o) {
  const auto v = static_cast<int>(o);
  if (v < 1 || v > 8) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Check(plv::ExifOrientation(bytes));
  try {
    const plv::TJpegRowReader reader(bytes);
    Check(plv::ExifOrientation(reader.ExifBlock()));
  } catch (const plv::Error&) {
  }
  return 0;
}
