#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "codecs/graphic.h"
#include "codecs/metafile/metafile.h"

namespace plv {

class TBitmap;

// The picture decoders. Each takes a whole file's bytes and returns the decoded picture, or
// raises plv::Error with the format's message. None trusts a header: sizes are checked against
// the data and against kMaxPicturePixels before anything is allocated.

// A Windows BMP file: a platform bitmap of 32 bits for 32-bit files, else 24 bits.
// "Bitmap image is not valid". consumed, when given, receives the offset just past the image.
std::unique_ptr<TBitmap> DecodeBmpBitmap(std::span<const std::uint8_t> data, std::size_t* consumed = nullptr);
std::unique_ptr<TGraphic> DecodeBmp(std::span<const std::uint8_t> data);
// An icon file: one of its images (see ico_decoder.cpp for which). "Icon image is not valid".
std::unique_ptr<TGraphic> DecodeIco(std::span<const std::uint8_t> data);
// JPEG through libjpeg; an empty file gives an empty picture. "JPEG error #%d".
std::unique_ptr<TGraphic> DecodeJpeg(std::span<const std::uint8_t> data);
// The first image of a GIF file at its own size; its transparent colour left undrawn.
std::unique_ptr<TGraphic> DecodeGif(std::span<const std::uint8_t> data);
// TIFF through libtiff, with the library's error texts.
std::unique_ptr<TGraphic> DecodeTiff(std::span<const std::uint8_t> data);
// PNG through libpng, transparency flattened against the file's background colour or black.
std::unique_ptr<TGraphic> DecodePng(std::span<const std::uint8_t> data);
// The Truevision TGA subset: 24 and 32 bits, uncompressed or run-length encoded.
std::unique_ptr<TGraphic> DecodeTga(std::span<const std::uint8_t> data);
// ZSoft PCX: 1, 2, 4 and 8-bit palettes and 24-bit planar pictures, run-length encoded.
std::unique_ptr<TGraphic> DecodePcx(std::span<const std::uint8_t> data);

}  // namespace plv
