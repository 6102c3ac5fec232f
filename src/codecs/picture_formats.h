#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/graphic.h"

namespace plv {

using TDecodeFunction = std::unique_ptr<TGraphic> (*)(std::span<const std::uint8_t> data);

// A decoder: the name under which stored pictures refer to it, and its entry point.
struct TPictureDecoder {
  const char* Name;
  TDecodeFunction Decode;
};

// One entry of the registry: an extension in lower case without the dot, its description and the
// decoder that reads such files.
struct TPictureFormat {
  std::string Extension;
  std::string Description;
  const TPictureDecoder* Decoder;
};

// The decoders of the program's formats.
extern const TPictureDecoder kWmfDecoder;
extern const TPictureDecoder kEmfDecoder;
extern const TPictureDecoder kIconDecoder;
extern const TPictureDecoder kBitmapDecoder;
extern const TPictureDecoder kJpegDecoder;
extern const TPictureDecoder kGifDecoder;
extern const TPictureDecoder kTiffDecoder;
extern const TPictureDecoder kPngDecoder;
extern const TPictureDecoder kTgaDecoder;
extern const TPictureDecoder kPcxDecoder;

// The registry of picture formats: an ordered list of entries. Lookups search from the most
// recently added entry backwards, so an entry added later for an extension wins.
class TPictureFormats {
 public:
  // The program's formats in their order: wmf, emf, ico, bmp, jpeg, jpg, gif, tif, tiff, png, tga,
  // pcx, pcc.
  static TPictureFormats Standard();

  void Add(std::string_view extension, std::string_view description, const TPictureDecoder& decoder);
  const std::vector<TPictureFormat>& Entries() const { return entries_; }

  // extension without the dot, in any case; nullptr when no entry has it.
  const TPictureFormat* FindByExtension(std::string_view extension) const;
  // For pictures stored with a window, which name their decoder instead of an extension.
  const TPictureFormat* FindByDecoder(std::string_view decoder_name) const;

  // Decodes a picture file by its extension (the text after the last dot of the file name).
  // Raises "Unknown picture file extension (.%s)", the I/O error text of a file that cannot be
  // read, or the decoder's message.
  std::unique_ptr<TGraphic> LoadFromFile(const std::string& file_name) const;

 private:
  std::vector<TPictureFormat> entries_;
};

// The registry the program uses, made once with the standard entries.
TPictureFormats& PictureFormats();

// Runs a decoder over data; an allocation failure inside it becomes plv::Error("Out of memory").
std::unique_ptr<TGraphic> DecodePicture(const TPictureDecoder& decoder, std::span<const std::uint8_t> data);

// The extension of a file name as it is written: the text after the last dot of its last path
// element, empty when there is none.
std::string ExtractFileExtension(const std::string& file_name);

// The whole content of a file; raises the I/O error text when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& file_name);

}  // namespace plv
