#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frames/unzip_failure.h"

namespace plv {

// Decrypts the raw data of a WinZip AES entry: salt, 2-byte password verifier, encrypted data and
// the 10-byte authentication code, with an AES key of key_bits (128, 192 or 256). Returns the
// decrypted (still compressed) data, or nothing when the password is wrong (the verifier differs),
// the authentication code does not match, or the data is too short to hold the fixed parts; then
// *failure (when given) says which.
std::optional<std::vector<std::uint8_t>> DecryptWinZipAes(std::span<const std::uint8_t> raw, int key_bits,
                                                          const std::string& password,
                                                          TUnzipFailure* failure = nullptr);

}  // namespace plv
