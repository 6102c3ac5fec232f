#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace plv {

// An in-memory byte stream with a read/write position, as the package entries and the JPEG
// encoder hand pictures around.
class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position) { position_ = std::min(position, data_.size()); }

  // Sizes the stream; new bytes are 0, the position stays within the data.
  void SetSize(std::size_t size) {
    data_.resize(size);
    position_ = std::min(position_, size);
  }
  void Clear() {
    data_.clear();
    position_ = 0;
  }

  // Reads up to count bytes at the position and advances it; returns how many were read.
  std::size_t Read(void* buffer, std::size_t count) {
    const std::size_t n = std::min(count, data_.size() - position_);
    if (n != 0) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
  }

  // Writes at the position, growing the stream as needed, and advances the position.
  void Write(const void* buffer, std::size_t count) {
    if (position_ + count > data_.size()) data_.resize(position_ + count);
    if (count != 0) std::memcpy(data_.data() + position_, buffer, count);
    position_ += count;
  }

  // The bytes from the position to the end.
  std::span<const std::uint8_t> Remaining() const {
    return {data_.data() + position_, data_.size() - position_};
  }
  std::span<const std::uint8_t> Bytes() const { return data_; }
  std::vector<std::uint8_t>& Data() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace plv
