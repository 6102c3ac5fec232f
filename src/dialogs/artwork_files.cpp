/*
 * Looks up carried picture files by name with a linear scan of the table, and decodes the GIFs
 * through the picture-format registry's decoder for GIF, raising an error when that decoder is not
 * registered.
 */
#include "dialogs/artwork_files.h"

#include "codecs/picture_formats.h"
#include "platform/error.h"

namespace plv {

std::span<const std::uint8_t> ArtworkFile(std::string_view name) {
  for (const TArtworkFile& file : ArtworkFiles()) {
    if (file.Name == name) return file.Data;
  }
  return {};
}

std::unique_ptr<TGraphic> DecodeArtworkGif(std::string_view name) {
  const TPictureFormat* format = PictureFormats().FindByDecoder(kGifDecoder.Name);
  if (format == nullptr) throw Error("No GIF decoder");
  return DecodePicture(*format->Decoder, ArtworkFile(name));
}

}  // namespace plv
