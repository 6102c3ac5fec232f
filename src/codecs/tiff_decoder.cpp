#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/decode_limits.h"
#include "codecs/decoders.h"
#include "codecs/raster_image.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr const char* kFallback = "TIFF image is not valid";
// The name libtiff knows the picture by; some of its texts begin with it, which is cut off.
constexpr const char* kHandleName = "picture";

// libtiff's largest single allocation for one picture (strip and tile buffers).
constexpr tmsize_t kMaxLibraryAllocation = 256 * 1024 * 1024;

struct TSource {
  std::span<const std::uint8_t> data;
  toff_t position = 0;
  std::string error;  // the library's first error text
};

tmsize_t Read(thandle_t handle, void* out, tmsize_t count) {
  auto* s = static_cast<TSource*>(handle);
  if (count <= 0 || s->position >= s->data.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), s->data.size() - s->position);
  std::memcpy(out, s->data.data() + s->position, n);
  s->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* s = static_cast<TSource*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = s->position;
  if (whence == SEEK_END) base = s->data.size();
  if (offset > static_cast<toff_t>(-1) - base) return static_cast<toff_t>(-1);
  s->position = base + offset;
  return s->position;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<TSource*>(handle)->data.size(); }

// The whole file is in memory already, so it is handed over as libtiff's tools hand over a mapped
// file. That is also the read path that takes uncompressed tiles as they are: without a mapping
// libtiff 4.5 reads each tile into a buffer rounded up to 1 KB and then refuses the tile because
// the buffer is not the tile's size ("Invalid tile byte count for tile 0. Expected 768, got
// 1024"). libtiff only reads the mapped bytes.
int Map(thandle_t handle, void** base, toff_t* size) {
  auto* s = static_cast<TSource*>(handle);
  *base = const_cast<std::uint8_t*>(s->data.data());
  *size = s->data.size();
  return 1;
}
void Unmap(thandle_t, void*, toff_t) {}

// Keeps the first error text as libtiff words it (without the module name, which is only the
// library's function or our handle's name) and prints nothing.
int OnError(TIFF*, void* user_data, const char*, const char* format, va_list args) {
  auto* s = static_cast<TSource*>(user_data);
  if (s->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    s->error = text;
    const std::string prefix = std::string(kHandleName) + ": ";
    if (s->error.rfind(prefix, 0) == 0) s->error.erase(0, prefix.size());
  }
  return 1;  // handled: the process-wide handler is not called
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void SilenceProcessWideHandlers() {
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

// The most bytes of samples that one stored byte can decode to under a compression. Where the
// format has no hard bound the widest one we give any entropy coder is used (as for progressive
// and arithmetic JPEG files): 65536 pixels a byte, of up to 4 samples.
std::uint64_t MaxDecodedPerStoredByte(std::uint16_t compression, std::uint64_t row_bytes) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;  // a run of 128 bytes in 2
    case COMPRESSION_LZW:
      return 3641;  // a code of at least 9 bits stands for at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1100;  // deflate expands by at most about 1032:1
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
      return 8 * row_bytes;  // a row takes at least one bit
    default:
      return std::uint64_t{65536} * 4;
  }
}

// The bytes the strips or tiles hold within the file: their byte counts, cut at the file's end.
std::uint64_t StoredBytes(TIFF* tif, std::uint64_t file_size) {
  const std::uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint64_t stored = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
    if (offset >= file_size) continue;
    stored += std::min(TIFFGetStrileByteCount(tif, i), file_size - offset);
  }
  return stored;
}

// True when the picture's samples can come out of the bytes its strips or tiles hold.
bool DataCanHold(TIFF* tif, std::uint32_t width, std::uint32_t height, std::uint64_t file_size) {
  std::uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const std::uint64_t row_bytes = (std::uint64_t{width} * bits * samples + 7) / 8;
  const unsigned __int128 claimed = static_cast<unsigned __int128>(row_bytes) * height;
  const unsigned __int128 decodable =
      static_cast<unsigned __int128>(StoredBytes(tif, file_size)) * MaxDecodedPerStoredByte(compression, row_bytes);
  return claimed <= decodable;
}

[[noreturn]] void Fail(const TSource& source, const std::string& text = {}) {
  throw Error(!text.empty() ? text : !source.error.empty() ? source.error : std::string(kFallback));
}

}  // namespace

std::unique_ptr<TGraphic> DecodeTiff(std::span<const std::uint8_t> data) {
  SilenceProcessWideHandlers();
  TSource source{data, 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &source);
  TIFF* tif = TIFFClientOpenExt(kHandleName, "r", &source, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) Fail(source);
  struct TCloser {
    TIFF* tif;
    ~TCloser() { TIFFClose(tif); }
  } closer{tif};

  char message[1024] = {};
  if (TIFFRGBAImageOK(tif, message) == 0) Fail(source, message);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  const std::string size_text = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (!PictureSizeAllowed(width, height)) Fail(source, "Picture of " + size_text + " is too large");
  if (!DataCanHold(tif, width, height, data.size())) {
    Fail(source, "Picture of " + size_text + " is larger than its data can hold");
  }

  // libtiff writes into the picture's own pixels, which are then converted in place: it hands
  // over colour premultiplied by alpha (0xAABBGGRR), the picture flattened against black, which
  // is what a drawn picture shows over a new bitmap.
  auto picture = std::make_unique<TRasterImage>(static_cast<int>(width), static_cast<int>(height));
  std::uint32_t* pixels = picture->ScanLine(0);
  if (TIFFReadRGBAImageOriented(tif, width, height, pixels, ORIENTATION_TOPLEFT, 1) == 0) Fail(source);
  for (std::size_t i = 0, n = std::size_t{width} * height; i < n; ++i) {
    const std::uint32_t p = pixels[i];
    pixels[i] = 0xFF000000u | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
  }
  return picture;
}

}  // namespace plv
