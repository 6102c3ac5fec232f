/*
 * Implements the same primitives on Windows CNG. Each call opens its own algorithm provider
 * through TAlgorithm and frees it, and any key handle, when it returns. Statuses are tested with
 * Ok, and a failure at any step gives false.
 */
#include "frames/aes_primitives.h"

#include <windows.h>
#include <bcrypt.h>

namespace plv {

namespace {

// Success and informational NTSTATUS codes are non-negative; error codes have the top bit set and
// read negative.
bool Ok(NTSTATUS status) { return status >= 0; }

class TAlgorithm {
 public:
  TAlgorithm(const wchar_t* name, ULONG flags) {
    // A failed open leaves a null handle, which every caller checks before use.
    if (!Ok(BCryptOpenAlgorithmProvider(&handle_, name, nullptr, flags))) handle_ = nullptr;
  }
  ~TAlgorithm() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  TAlgorithm(const TAlgorithm&) = delete;
  TAlgorithm& operator=(const TAlgorithm&) = delete;
  BCRYPT_ALG_HANDLE Get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class TKey {
 public:
  ~TKey() {
    if (handle_ != nullptr) BCryptDestroyKey(handle_);
  }
  BCRYPT_KEY_HANDLE* Out() { return &handle_; }
  BCRYPT_KEY_HANDLE Get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// CNG declares its input buffers as non-const PUCHAR, so the const is cast away.
PUCHAR Bytes(std::span<const std::uint8_t> bytes) { return const_cast<PUCHAR>(bytes.data()); }

}  // namespace

bool Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out) {
  // The HMAC flag makes the SHA-1 provider compute HMAC, which BCryptDeriveKeyPBKDF2 uses as its
  // pseudorandom function.
  const TAlgorithm hmac(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  if (hmac.Get() == nullptr) return false;
  auto* key = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
  return Ok(BCryptDeriveKeyPBKDF2(hmac.Get(), key, static_cast<ULONG>(password.size()), Bytes(salt),
                                  static_cast<ULONG>(salt.size()), static_cast<ULONGLONG>(iterations), out.data(),
                                  static_cast<ULONG>(out.size()), 0));
}

bool HmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data, TSha1Digest* mac) {
  const TAlgorithm hmac(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  if (hmac.Get() == nullptr) return false;
  return Ok(BCryptHash(hmac.Get(), Bytes(key), static_cast<ULONG>(key.size()), Bytes(data),
                       static_cast<ULONG>(data.size()), mac->data(), static_cast<ULONG>(mac->size())));
}

bool AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // The key length is checked up front so the 16, 24 or 32 byte rule holds as in the OpenSSL
  // build.
  if (out.size() != in.size() || (key.size() != 16 && key.size() != 24 && key.size() != 32)) return false;
  const TAlgorithm aes(BCRYPT_AES_ALGORITHM, 0);
  if (aes.Get() == nullptr) return false;
  auto* mode = reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB));
  // The mode is set on the provider before the key is made, so the key uses ECB; the size passed
  // counts the terminating wide null.
  if (!Ok(BCryptSetProperty(aes.Get(), BCRYPT_CHAINING_MODE, mode, sizeof BCRYPT_CHAIN_MODE_ECB, 0))) return false;
  TKey aes_key;
  if (!Ok(BCryptGenerateSymmetricKey(aes.Get(), aes_key.Out(), nullptr, 0, Bytes(key), static_cast<ULONG>(key.size()),
                                     0))) {
    return false;
  }
  ULONG produced = 0;
  // With no IV and no padding flag, the input must be whole blocks, and the produced count must
  // equal the input length.
  return Ok(BCryptEncrypt(aes_key.Get(), Bytes(in), static_cast<ULONG>(in.size()), nullptr, nullptr, 0, out.data(),
                          static_cast<ULONG>(out.size()), &produced, 0)) &&
         produced == in.size();
}

}  // namespace plv
