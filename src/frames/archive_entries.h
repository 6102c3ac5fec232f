#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plv {

// What the central directory of an archive says about one entry.
struct TArchiveEntry {
  std::string name;
  std::uint64_t size = 0;             // uncompressed, as declared
  std::uint64_t compressed_size = 0;  // as stored
  std::uint16_t encryption = 0;       // libzip's ZIP_EM_* code; 0 for none
};

// The entries of an archive file in directory order; nothing when it cannot be read as a ZIP archive.
std::optional<std::vector<TArchiveEntry>> ListArchiveEntries(const std::string& archive_file);

// A short name of an encryption method: "none", "ZipCrypto", "AES-128", "AES-192", "AES-256", or "method N".
std::string EncryptionName(std::uint16_t encryption);

}  // namespace plv
