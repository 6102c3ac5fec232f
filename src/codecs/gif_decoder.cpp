#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "codecs/decode_limits.h"
#include "codecs/decoders.h"
#include "codecs/raster_image.h"
#include "platform/error.h"

namespace plv {

namespace {

constexpr const char* kUnknownVersion = "Unknown GIF version";
constexpr const char* kCorrupt = "GIF encoded data is corrupt";
constexpr const char* kNoImage = "GIF image contains no picture";

// An LZW code of at least 3 bits stands for at most 4096 pixels, so n bytes of image data hold
// fewer than 11000 n pixels.
constexpr std::uint64_t kMaxPixelsPerByte = 11000;

struct TSource {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
};

int Read(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<TSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), source->data.size() - source->position);
  std::memcpy(out, source->data.data() + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

struct TClose {
  GifFileType* gif;
  ~TClose() {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// The transparent index of a graphic control extension, or -1.
int TransparentIndex(const GifByteType* block) {
  if (block == nullptr || block[0] < 4 || (block[1] & 1) == 0) return -1;
  return block[4];
}

std::unique_ptr<TGraphic> ReadImage(GifFileType* gif, int transparent, std::size_t remaining) {
  if (DGifGetImageDesc(gif) != GIF_OK) throw Error(kCorrupt);
  const GifImageDesc& desc = gif->Image;
  if (!PictureSizeAllowed(desc.Width, desc.Height) ||
      static_cast<std::uint64_t>(desc.Width) * desc.Height > remaining * kMaxPixelsPerByte) {
    throw Error(kCorrupt);
  }
  const int width = desc.Width;
  const int height = desc.Height;
  std::vector<GifPixelType> indices(static_cast<std::size_t>(width) * height);
  // Interlaced images store every 8th row from 0, every 8th from 4, every 4th from 2, then the
  // odd rows.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kStart[pass] : 0;
    const int step = desc.Interlace ? kStep[pass] : 1;
    for (int y = start; y < height; y += step) {
      if (DGifGetLine(gif, indices.data() + static_cast<std::size_t>(y) * width, width) != GIF_OK) {
        throw Error(kCorrupt);
      }
    }
  }

  // The image's own colour table, else the file's; indices past it show black.
  std::vector<TColor32> colors(256, 0xFF000000u);
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (map != nullptr && map->Colors != nullptr) {
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
      const GifColorType c = map->Colors[i];
      colors[i] = 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
    }
  }
  if (transparent >= 0) colors[transparent] = 0;  // left undrawn

  auto picture = std::make_unique<TRasterImage>(width, height);
  for (int y = 0; y < height; ++y) {
    const GifPixelType* in = indices.data() + static_cast<std::size_t>(y) * width;
    TColor32* out = picture->ScanLine(y);
    for (int x = 0; x < width; ++x) out[x] = colors[in[x]];
  }
  return picture;
}

}  // namespace

std::unique_ptr<TGraphic> DecodeGif(std::span<const std::uint8_t> data) {
  if (data.size() < 6 || (std::memcmp(data.data(), "GIF87a", 6) != 0 && std::memcmp(data.data(), "GIF89a", 6) != 0)) {
    throw Error(kUnknownVersion);
  }
  TSource source{data, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, Read, &error);
  if (gif == nullptr) throw Error(kCorrupt);
  TClose close{gif};

  // Only the first image counts; the graphic control extension before it may name a transparent
  // colour. Later images and extensions are never read.
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) throw Error(kCorrupt);
    switch (record) {
      case IMAGE_DESC_RECORD_TYPE:
        return ReadImage(gif, transparent, data.size() - source.position);
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) throw Error(kCorrupt);
        if (code == GRAPHICS_EXT_FUNC_CODE) transparent = TransparentIndex(block);
        while (block != nullptr) {
          if (DGifGetExtensionNext(gif, &block) != GIF_OK) throw Error(kCorrupt);
        }
        break;
      }
      case TERMINATE_RECORD_TYPE:
        throw Error(kNoImage);
      default:
        throw Error(kCorrupt);
    }
  }
}

}  // namespace plv
