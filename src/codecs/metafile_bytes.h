#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace plv {

// A little-endian cursor over a record of a metafile. A read past the end yields 0 and clears
// Ok() for good, so a record is parsed in one go and checked once at its end.
class TMetafileBytes {
 public:
  TMetafileBytes() = default;
  explicit TMetafileBytes(std::span<const std::uint8_t> data) : data_(data) {}

  bool Ok() const { return ok_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  std::span<const std::uint8_t> Data() const { return data_; }

  void Seek(std::size_t pos) {
    if (pos > data_.size()) {
      ok_ = false;
      pos_ = data_.size();
    } else {
      pos_ = pos;
    }
  }
  void Skip(std::size_t count) { Take(count); }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() {
    const std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // The next count bytes, or an empty span (and Ok() false) when fewer remain.
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (!ok_ || count > Remaining()) {
      ok_ = false;
      pos_ = data_.size();
      return {};
    }
    auto part = data_.subspan(pos_, count);
    pos_ += count;
    return part;
  }

  // count bytes starting at offset, independent of the cursor; empty when out of range.
  std::span<const std::uint8_t> Slice(std::size_t offset, std::size_t count) const {
    if (offset > data_.size() || count > data_.size() - offset) return {};
    return data_.subspan(offset, count);
  }

 private:
  std::uint64_t Little(std::size_t count) {
    auto part = Take(count);
    std::uint64_t value = 0;
    for (std::size_t i = part.size(); i-- > 0;) value = (value << 8) | part[i];
    return value;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace plv
