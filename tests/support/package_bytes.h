#pragma once

// Frame package bytes written out as a package producer writes them, apart from the constants of
// the reader and the writer under test: packages made here stop checking when those drift.

#include <cstdint>
#include <string_view>
#include <vector>

namespace plv::test {

inline constexpr std::size_t kHeaderBytes = 54;

// The 54-byte header: the length byte 44 and the 44 characters of the signature, the size field at
// offset 45 (little-endian), 4 bytes the reader never reads, and the usable flag at offset 53.
inline std::vector<std::uint8_t> PackageHeader(std::uint32_t size_field, std::uint8_t usable) {
  constexpr std::string_view kSignature = "{Pale-Lumen-Vista-Data-File-001-005-000-000}";
  static_assert(kSignature.size() == 44);
  std::vector<std::uint8_t> header(kHeaderBytes, 0);
  header[0] = 44;
  for (std::size_t i = 0; i < kSignature.size(); ++i) header[1 + i] = static_cast<std::uint8_t>(kSignature[i]);
  for (int b = 0; b < 4; ++b) header[45 + b] = static_cast<std::uint8_t>(size_field >> (8 * b));
  header[53] = usable;
  return header;
}

// A whole package of the archive: the header with the file's real size, then every archive byte
// plus 77, modulo 256.
inline std::vector<std::uint8_t> PackageBytes(const std::vector<std::uint8_t>& archive, std::uint8_t usable = 1) {
  std::vector<std::uint8_t> package = PackageHeader(static_cast<std::uint32_t>(kHeaderBytes + archive.size()), usable);
  for (std::uint8_t byte : archive) package.push_back(static_cast<std::uint8_t>(byte + 77));
  return package;
}

}  // namespace plv::test
