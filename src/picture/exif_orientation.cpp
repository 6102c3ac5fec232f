/*
 * Finds the Exif orientation value in a TIFF block. A small reader swaps bytes when the header
 * says big-endian, over a bounds-checked cursor. The header, the first directory's offset and its
 * entry count are checked against the block before any entry is read.
 */
#include "picture/exif_orientation.h"

#include "codecs/byte_reader.h"

namespace plv {

namespace {

constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

// Reads of the TIFF structure in the byte order its header names, over TByteReader's checked
// cursor (which reads little-endian).
class TTiffReader {
 public:
  TTiffReader(std::span<const std::uint8_t> data, bool big_endian) : reader_(data), big_endian_(big_endian) {}

  bool Ok() const { return reader_.Ok(); }
  void Seek(std::size_t position) { reader_.Seek(position); }
  std::uint16_t U16() {
    const std::uint16_t v = reader_.U16();
    return big_endian_ ? static_cast<std::uint16_t>((v >> 8) | (v << 8)) : v;
  }
  std::uint32_t U32() {
    const std::uint32_t v = reader_.U32();
    return big_endian_ ? __builtin_bswap32(v) : v;
  }

 private:
  TByteReader reader_;
  bool big_endian_;
};

}  // namespace

TOrientation ExifOrientation(std::span<const std::uint8_t> tiff) {
  // Eight bytes hold the byte-order mark, the magic number and the first directory's offset.
  if (tiff.size() < 8) return TOrientation::Normal;
  const bool intel = tiff[0] == 'I' && tiff[1] == 'I';
  const bool motorola = tiff[0] == 'M' && tiff[1] == 'M';
  if (!intel && !motorola) return TOrientation::Normal;
  // "MM" marks big-endian, so every 16- and 32-bit read is swapped.
  TTiffReader r(tiff, motorola);
  r.Seek(2);
  if (r.U16() != kTiffMagic) return TOrientation::Normal;
  const std::uint32_t directory = r.U32();
  if (directory > tiff.size()) return TOrientation::Normal;
  r.Seek(directory);
  const std::uint16_t entries = r.U16();
  // Caps the count by what fits after the 2-byte count: a 100-byte block with the directory at 8
  // allows (100 - 8 - 2) / 12 = 7 entries.
  if (!r.Ok() || entries > (tiff.size() - directory - 2) / kEntrySize) return TOrientation::Normal;
  for (std::uint16_t i = 0; i < entries; ++i) {
    const std::uint16_t tag = r.U16();
    const std::uint16_t type = r.U16();
    const std::uint32_t count = r.U32();
    const std::uint16_t value = r.U16();  // a SHORT sits in the first half of the value field
    // Skips the second half of the value field so the next entry starts 12 bytes later.
    r.U16();
    if (!r.Ok()) break;
    if (tag != kOrientationTag) continue;
    // An orientation entry of the wrong shape ends the search, so the result is Normal.
    if (type != kShortType || count != 1 || value < 1 || value > 8) break;
    return static_cast<TOrientation>(value);
  }
  return TOrientation::Normal;
}

}  // namespace plv
