#include "codecs/decoders.h"
#include "codecs/jpeg_rows.h"
#include "codecs/raster_image.h"

namespace plv {

std::unique_ptr<TGraphic> DecodeJpeg(std::span<const std::uint8_t> data) {
  // An empty file is what the encoder writes for an empty picture.
  if (data.empty()) return std::make_unique<TRasterImage>();
  TJpegRowReader reader(data);
  auto picture = std::make_unique<TRasterImage>(reader.Width(), reader.Height());
  for (int y = 0; y < reader.Height(); ++y) reader.ReadRow(picture->ScanLine(y));
  return picture;
}

}  // namespace plv
