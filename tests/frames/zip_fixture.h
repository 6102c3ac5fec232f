/*
 * Builds ZIP archives byte by byte for the tests, so that headers may state a size or CRC-32 other
 * than the data really held. MakeZip appends each entry's local header, name and data to the
 * output and at the same time builds a matching central directory record with that entry's offset
 * in a second buffer. After the last entry it appends the central directory and a 22-byte end
 * record that points to it. Deflated entries go through RawDeflate, and stored entries are copied
 * as they are.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frames/test_files.h"

namespace plv::test {

// A hand-made ZIP entry whose headers may lie: what the archive declares is set apart from the
// data it really holds, to build archives that ordinary tools never write.
struct ZipFixtureEntry {
  // An omitted declared size or CRC means the true value is written.
  ZipFixtureEntry(std::string name_, Bytes data_, bool deflate_, std::optional<std::uint64_t> declared_size_ = {},
                  std::optional<std::uint32_t> declared_crc_ = {})
      : name(std::move(name_)), data(std::move(data_)), deflate(deflate_), declared_size(declared_size_),
        declared_crc(declared_crc_) {}

  std::string name;
  Bytes data;
  bool deflate = false;
  std::optional<std::uint64_t> declared_size;  // the uncompressed size the headers state
  // The CRC-32 the headers state; when empty, the CRC-32 of data.
  std::optional<std::uint32_t> declared_crc;
};

namespace detail {

// Little-endian, low byte first; only the low 16 bits of v are kept.
inline void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline Bytes RawDeflate(const Bytes& data) {
  z_stream z{};
  // Window bits of -15 give raw deflate with no zlib header or trailer, the form that ZIP method 8
  // stores.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound plus a margin lets one Z_FINISH call finish the whole stream.
  Bytes out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytes::value_type*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the buffer to the bytes deflate really produced.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace detail

// A complete unencrypted archive of the entries, without ZIP64 (declared sizes are cut to 32 bits).
inline Bytes MakeZip(const std::vector<ZipFixtureEntry>& entries) {
  using detail::Put16;
  using detail::Put32;
  Bytes out;
  Bytes central;
  for (const ZipFixtureEntry& e : entries) {
    const Bytes stored = e.deflate ? detail::RawDeflate(e.data) : e.data;
    // The CRC is taken over the uncompressed data, not over the stored bytes.
    const auto crc = e.declared_crc.value_or(static_cast<std::uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size()))));
    // Sizes wider than 32 bits wrap, while 0xFFFFFFFF passes through unchanged.
    const auto size = static_cast<std::uint32_t>(e.declared_size.value_or(e.data.size()));
    // Where this entry's local header starts; the central record points here.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t method = e.deflate ? 8 : 0;

    Put32(out, 0x04034b50);
    Put16(out, 20);
    // Flags 0 mean no encryption and no data descriptor.
    Put16(out, 0);
    Put16(out, method);
    Put32(out, 0);  // time and date
    Put32(out, crc);
    // The compressed size is always the real stored length; only the uncompressed size may lie.
    Put32(out, static_cast<std::uint32_t>(stored.size()));
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    // No extra field, so the data begins 30 bytes plus the name length after the header.
    Put16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), stored.begin(), stored.end());

    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    // The method sits at offset 10 of the 46-byte central record, and the name length at offset
    // 28.
    Put16(central, method);
    Put32(central, 0);
    Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(stored.size()));
    Put32(central, size);
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    // External attributes, followed by the local header offset.
    Put32(central, 0);
    Put32(central, offset);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The entry counts on this disk and in total are cut to 16 bits.
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, central_offset);
  Put16(out, 0);
  return out;
}

}  // namespace plv::test
