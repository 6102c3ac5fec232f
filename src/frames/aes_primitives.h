#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace plv {

// The cryptographic primitives WinZip AES is built from, taken from the system's own library:
// OpenSSL's libcrypto on Linux (aes_primitives_openssl.cpp), Windows' CNG (bcrypt) on Windows
// (aes_primitives_win32.cpp). Each returns false when the library fails.

// PBKDF2 with HMAC-SHA1: out.size() bytes of key material from the password and salt.
bool Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out);

using TSha1Digest = std::array<std::uint8_t, 20>;
bool HmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data, TSha1Digest* mac);

// Encrypts whole 16-byte blocks with AES in ECB mode; the key has 16, 24 or 32 bytes and
// out.size() equals in.size(), a multiple of 16.
bool AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace plv
