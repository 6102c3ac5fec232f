#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace plv {

// A little-endian cursor over a byte span that never reads past its end. A read beyond the end
// returns 0 and clears Ok() for good, so a decoder checks once per record instead of per field.
class TByteReader {
 public:
  explicit TByteReader(std::span<const std::uint8_t> data, std::size_t position = 0)
      : data_(data), position_(position <= data.size() ? position : data.size()), ok_(position <= data.size()) {}

  bool Ok() const { return ok_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return data_.size() - position_; }
  std::span<const std::uint8_t> Data() const { return data_; }

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[position_++];
  }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
    position_ += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    const std::uint32_t v = static_cast<std::uint32_t>(data_[position_]) |
                            (static_cast<std::uint32_t>(data_[position_ + 1]) << 8) |
                            (static_cast<std::uint32_t>(data_[position_ + 2]) << 16) |
                            (static_cast<std::uint32_t>(data_[position_ + 3]) << 24);
    position_ += 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  float F32() {
    const std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // The next count bytes, or an empty span (and Ok() false) when fewer remain.
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    if (!Need(count)) return {};
    const auto bytes = data_.subspan(position_, count);
    position_ += count;
    return bytes;
  }
  void Skip(std::size_t count) { Bytes(count); }
  // count bytes starting at offset, independent of the cursor; empty when out of range.
  std::span<const std::uint8_t> Slice(std::size_t offset, std::size_t count) const {
    if (offset > data_.size() || count > data_.size() - offset) return {};
    return data_.subspan(offset, count);
  }
  void Seek(std::size_t position) {
    if (position > data_.size()) {
      ok_ = false;
      position_ = data_.size();
    } else {
      position_ = position;
    }
  }

 private:
  bool Need(std::size_t count) {
    if (ok_ && count <= data_.size() - position_) return true;
    ok_ = false;
    position_ = data_.size();
    return false;
  }

  std::span<const std::uint8_t> data_;
  std::size_t position_;
  bool ok_;
};

}  // namespace plv
