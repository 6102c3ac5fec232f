/*
 * Keeps the list of file extensions with the decoders that read them, and loads picture files
 * through it. LoadFromFile maps the file's extension to an entry, reads the whole file into memory
 * and hands the bytes to DecodePicture, which runs that entry's decoder. Entries point at decoder
 * objects with static storage, so those pointers stay valid for as long as any registry exists.
 */
#include "codecs/picture_formats.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "codecs/decoders.h"
#include "platform/ascii_case.h"
#include "platform/error.h"
#include "platform/io_error.h"
#include "platform/path_delim.h"

namespace plv {

const TPictureDecoder kWmfDecoder{"WMF", DecodeWmf};
const TPictureDecoder kEmfDecoder{"EMF", DecodeEmf};
const TPictureDecoder kIconDecoder{"Icon", DecodeIco};
const TPictureDecoder kBitmapDecoder{"Bitmap", DecodeBmp};
const TPictureDecoder kJpegDecoder{"JPEG", DecodeJpeg};
const TPictureDecoder kGifDecoder{"GIF", DecodeGif};
const TPictureDecoder kTiffDecoder{"TIFF", DecodeTiff};
const TPictureDecoder kPngDecoder{"PNG", DecodePng};
const TPictureDecoder kTgaDecoder{"Targa", DecodeTga};
const TPictureDecoder kPcxDecoder{"PCX", DecodePcx};

// jpeg and jpg, tif and tiff, pcx and pcc share a decoder; FindByDecoder returns the later entry,
// so "JPEG" finds jpg.
TPictureFormats TPictureFormats::Standard() {
  TPictureFormats formats;
  formats.Add("wmf", "Metafiles", kWmfDecoder);
  formats.Add("emf", "Enhanced Metafiles", kEmfDecoder);
  formats.Add("ico", "Icons", kIconDecoder);
  formats.Add("bmp", "Bitmaps", kBitmapDecoder);
  formats.Add("jpeg", "JPEG Image File", kJpegDecoder);
  formats.Add("jpg", "JPEG Image File", kJpegDecoder);
  formats.Add("gif", "CompuServe GIF Image", kGifDecoder);
  formats.Add("tif", "TIFF file", kTiffDecoder);
  formats.Add("tiff", "TIFF file", kTiffDecoder);
  formats.Add("png", "Portable Network Graphic", kPngDecoder);
  formats.Add("tga", "Targa", kTgaDecoder);
  formats.Add("pcx", "ZSoft PC Paintbrush", kPcxDecoder);
  formats.Add("pcc", "ZSoft PC Paintbrush", kPcxDecoder);
  return formats;
}

void TPictureFormats::Add(std::string_view extension, std::string_view description,
                          const TPictureDecoder& decoder) {
  // Duplicates are kept; since lookups walk backwards, the newest entry for an extension wins.
  entries_.push_back({AsciiLowerCase(extension), std::string(description), &decoder});
}

const TPictureFormat* TPictureFormats::FindByExtension(std::string_view extension) const {
  // Both sides are lower case, so "PNG" finds the png entry.
  const std::string key = AsciiLowerCase(extension);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->Extension == key) return &*it;
  }
  return nullptr;
}

const TPictureFormat* TPictureFormats::FindByDecoder(std::string_view decoder_name) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    // Decoder names are compared exactly, case included.
    if (decoder_name == it->Decoder->Name) return &*it;
  }
  return nullptr;
}

std::unique_ptr<TGraphic> TPictureFormats::LoadFromFile(const std::string& file_name) const {
  const std::string extension = ExtractFileExtension(file_name);
  const TPictureFormat* format = FindByExtension(extension);
  // With the standard entries an empty extension finds nothing, and the message then reads "(.)".
  if (format == nullptr) throw Error(FormatMessage("Unknown picture file extension (.%s)", extension));
  const std::vector<std::uint8_t> data = ReadWholeFile(file_name);
  return DecodePicture(*format->Decoder, data);
}

TPictureFormats& PictureFormats() {
  // Built on the first call; a function-local static is initialised once even when several threads
  // call.
  static TPictureFormats formats = TPictureFormats::Standard();
  return formats;
}

std::unique_ptr<TGraphic> DecodePicture(const TPictureDecoder& decoder, std::span<const std::uint8_t> data) {
  try {
    // Other exceptions, such as a decoder's own Error, pass through unchanged.
    return decoder.Decode(data);
  } catch (const std::bad_alloc&) {
    throw Error("Out of memory");
  }
}

std::string ExtractFileExtension(const std::string& file_name) {
  const std::size_t slash = file_name.find_last_of(kPathDelimiters);
  const std::size_t dot = file_name.rfind('.');
  // A dot before the last path delimiter belongs to a directory: "a.d/file" and "file." give empty
  // text, "x.tar.gz" gives "gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return file_name.substr(dot + 1);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& file_name) {
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) RaiseIoErrorFromErrno(errno);
  // Closes the file on every exit, including an exception thrown while data grows.
  struct TCloser {
    std::FILE* file;
    ~TCloser() { std::fclose(file); }
  } closer{file};
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    data.insert(data.end(), buffer, buffer + n);
    // A short read means end of file or an error; ferror below tells the two apart.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file)) RaiseIoErrorFromErrno(errno);
  return data;
}

}  // namespace plv
