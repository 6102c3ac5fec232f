/*
 * Implements the WinZip AES primitives on OpenSSL's libcrypto: PBKDF2 and HMAC with SHA-1, and raw
 * AES-ECB encryption of whole blocks, each turning a library failure or an unexpected output size
 * into false.
 */
#include "frames/aes_primitives.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace plv {

namespace {

struct TCipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Picks the ECB cipher from the key length; any other length gives nullptr, which AesEcbEncrypt
// turns into false.
const EVP_CIPHER* EcbCipher(std::size_t key_size) {
  switch (key_size) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      return nullptr;
  }
}

}  // namespace

bool Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> out) {
  return PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                                static_cast<int>(salt.size()), iterations, static_cast<int>(out.size()), out.data()) == 1;
}

bool HmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data, TSha1Digest* mac) {
  unsigned int size = 0;
  // The digest length is checked as well, so a success that wrote fewer than 20 bytes still fails.
  return HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), mac->data(), &size) !=
             nullptr &&
         size == mac->size();
}

bool AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const EVP_CIPHER* cipher = EcbCipher(key.size());
  if (cipher == nullptr || out.size() != in.size()) return false;
  std::unique_ptr<EVP_CIPHER_CTX, TCipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr) != 1) return false;
  // Padding is off so only whole blocks are encrypted: with 20 input bytes EncryptUpdate produces
  // 16, the size check fails, and no final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  int produced = 0;
  return EVP_EncryptUpdate(ctx.get(), out.data(), &produced, in.data(), static_cast<int>(in.size())) == 1 &&
         produced == static_cast<int>(in.size());
}

}  // namespace plv
