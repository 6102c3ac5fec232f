/*
 * Builds WMF and EMF files as little-endian byte vectors in memory. Each builder appends encoded
 * records to records_ through Record, which packs integer parameters, or Raw, which takes bytes as
 * they are; the shorthands are calls to Record. Bytes then writes a header that counts what has
 * been appended, copies the records and ends with an end-of-file record, so it can be called at
 * any point and called again. Dib24 makes bitmap bytes for records that carry an image.
 */
#pragma once

// Builds small WMF and EMF files record by record, so that tests can pin what single records do.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace plv::test {

// Low byte first, and bits above 16 are dropped: 0x1234 is written as 34 12.
inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// A placeable WMF: bounding box, units per inch, then records of 16-bit words.
class TWmfBuilder {
 public:
  TWmfBuilder(int left, int top, int right, int bottom, int inch, int objects = 16)
      : box_{left, top, right, bottom}, inch_(inch), objects_(objects) {}

  // A record whose parameters are 16-bit words (a COLORREF takes two: low, high).
  TWmfBuilder& Record(std::uint16_t function, std::initializer_list<int> words) {
    std::vector<std::uint8_t> params;
    // Masking keeps negative values as two's-complement words, so -1 becomes 0xFFFF.
    for (int w : words) PutU16(params, static_cast<std::uint32_t>(w) & 0xFFFF);
    return Raw(function, params);
  }
  TWmfBuilder& Raw(std::uint16_t function, const std::vector<std::uint8_t>& params) {
    // The size is in 16-bit words: 2 for the size and 1 for the function, plus the parameters
    // rounded up. Five parameter bytes give 3 + 3 = 6 words, and the line below adds the pad byte.
    PutU32(records_, static_cast<std::uint32_t>(3 + (params.size() + 1) / 2));
    PutU16(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    if (params.size() % 2) records_.push_back(0);
    return *this;
  }

  // Shorthands for the records the tests use most.
  TWmfBuilder& SolidBrush(std::uint32_t colorref) { return Record(0x02FC, {0, int(colorref & 0xFFFF), int(colorref >> 16), 0}); }
  TWmfBuilder& Pen(int style, int width, std::uint32_t colorref) {
    return Record(0x02FA, {style, width, 0, int(colorref & 0xFFFF), int(colorref >> 16)});
  }
  TWmfBuilder& Select(int index) { return Record(0x012D, {index}); }
  // Parameters go in reverse order, bottom first and left last, as the record stores them.
  TWmfBuilder& Rectangle(int l, int t, int r, int b) { return Record(0x041B, {b, r, t, l}); }

  std::vector<std::uint8_t> Bytes(bool placeable = true, bool good_checksum = true) const {
    std::vector<std::uint8_t> out;
    if (placeable) {
      PutU32(out, 0x9AC6CDD7);
      PutU16(out, 0);
      for (int v : box_) PutU16(out, static_cast<std::uint32_t>(v) & 0xFFFF);
      PutU16(out, inch_);
      PutU32(out, 0);
      std::uint16_t sum = 0;
      // The checksum is the XOR of the ten 16-bit words before it. A false good_checksum flips its
      // lowest bit.
      for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(out[2 * i] | (out[2 * i + 1] << 8));
      PutU16(out, good_checksum ? sum : sum ^ 1);
    }
    // Total words are 9 header words, the records and 3 for the end record. For example, 24 bytes
    // of records give 9 + 12 + 3 = 24 words.
    const std::size_t words = 9 + records_.size() / 2 + 3;
    PutU16(out, 1);    // memory metafile
    PutU16(out, 9);    // header words
    PutU16(out, 0x0300);
    PutU32(out, static_cast<std::uint32_t>(words));
    PutU16(out, objects_);
    PutU32(out, 64);
    PutU16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    PutU32(out, 3);  // META_EOF
    PutU16(out, 0);
    return out;
  }

 private:
  int box_[4];
  int inch_;
  int objects_;
  std::vector<std::uint8_t> records_;
};

// An EMF: frame in 0.01 mm, reference device in pixels and millimetres, then records.
class TEmfBuilder {
 public:
  TEmfBuilder(std::initializer_list<int> frame, int device_cx, int device_cy, int mm_cx, int mm_cy, int handles = 16)
      : device_{device_cx, device_cy}, mm_{mm_cx, mm_cy}, handles_(handles) {
    // Fewer than four values leave the rest of frame_ at zero.
    int i = 0;
    for (int v : frame) frame_[i++] = v;
  }

  // A record whose parameters are 32-bit values.
  TEmfBuilder& Record(std::uint32_t type, std::initializer_list<std::int64_t> values) {
    std::vector<std::uint8_t> params;
    for (std::int64_t v : values) PutU32(params, static_cast<std::uint32_t>(v));
    return Raw(type, params);
  }
  TEmfBuilder& Raw(std::uint32_t type, std::vector<std::uint8_t> params) {
    while (params.size() % 4) params.push_back(0);
    PutU32(records_, type);
    // The size includes the 8 bytes of type and size.
    PutU32(records_, static_cast<std::uint32_t>(8 + params.size()));
    records_.insert(records_.end(), params.begin(), params.end());
    // count_ feeds the record count written by Bytes.
    ++count_;
    return *this;
  }

  TEmfBuilder& SolidBrush(int index, std::uint32_t colorref) { return Record(39, {index, 0, colorref, 0}); }
  TEmfBuilder& NullPen() { return Record(37, {0x80000008}); }
  TEmfBuilder& Select(std::int64_t index) { return Record(37, {index}); }
  TEmfBuilder& Rectangle(int l, int t, int r, int b) { return Record(43, {l, t, r, b}); }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    // The file size is the 88-byte header, plus the records, plus the 20-byte end record.
    const std::uint32_t total = static_cast<std::uint32_t>(88 + records_.size() + 20);
    PutU32(out, 1);
    PutU32(out, 88);
    for (int i = 0; i < 4; ++i) PutU32(out, 0);  // bounds
    for (int v : frame_) PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, 0x464D4520);
    PutU32(out, 0x10000);
    PutU32(out, total);
    // The count adds 2 for the header record and the end record.
    PutU32(out, static_cast<std::uint32_t>(count_ + 2));
    PutU16(out, handles_);
    PutU16(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, device_[0]);
    PutU32(out, device_[1]);
    PutU32(out, mm_[0]);
    PutU32(out, mm_[1]);
    out.insert(out.end(), records_.begin(), records_.end());
    PutU32(out, 14);  // EMR_EOF
    PutU32(out, 20);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 20);
    return out;
  }

 private:
  int frame_[4] = {};
  int device_[2];
  int mm_[2];
  int handles_;
  std::vector<std::uint8_t> records_;
  std::size_t count_ = 0;
};

// A packed 24-bit bottom-up DIB; rows are given top to bottom as 0xRRGGBB values.
inline std::vector<std::uint8_t> Dib24(int width, const std::vector<std::uint32_t>& top_down) {
  // Integer division drops a last row that is not complete.
  const int height = static_cast<int>(top_down.size()) / width;
  std::vector<std::uint8_t> out;
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU16(out, 1);
  PutU16(out, 24);
  for (int i = 0; i < 6; ++i) PutU32(out, 0);
  // Each row is padded to a multiple of 4 bytes: width 2 gives 6 bytes, padded to 8.
  const int stride = (width * 3 + 3) / 4 * 4;
  // The last row of top_down is written first, so the stored DIB is bottom-up.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = top_down[static_cast<std::size_t>(y) * width + x];
      // Bytes are stored blue, green, red, lowest byte of the 0xRRGGBB value first.
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
      out.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    for (int p = width * 3; p < stride; ++p) out.push_back(0);
  }
  return out;
}

}  // namespace plv::test
