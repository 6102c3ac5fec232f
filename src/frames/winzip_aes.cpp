#include "frames/winzip_aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <memory>

namespace plv {

namespace {

constexpr std::size_t kVerifierSize = 2;
constexpr std::size_t kAuthenticationCodeSize = 10;
constexpr int kKeyDerivationIterations = 1000;
constexpr std::size_t kBlock = 16;

struct TCipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

const EVP_CIPHER* EcbCipher(int key_bits) {
  switch (key_bits) {
    case 128:
      return EVP_aes_128_ecb();
    case 192:
      return EVP_aes_192_ecb();
    case 256:
      return EVP_aes_256_ecb();
    default:
      return nullptr;
  }
}

// WinZip's counter mode: the counter is a 16-byte little-endian number starting at 1, encrypted
// with AES in ECB mode to give the key stream.
bool XorKeyStream(const EVP_CIPHER* cipher, const std::uint8_t* key, std::span<std::uint8_t> data) {
  std::unique_ptr<EVP_CIPHER_CTX, TCipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key, nullptr) != 1) return false;
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

  constexpr std::size_t kBlocksPerBatch = 4096;
  std::vector<std::uint8_t> counters(kBlocksPerBatch * kBlock);
  std::vector<std::uint8_t> stream(counters.size() + kBlock);
  std::uint64_t counter = 1;
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t bytes = std::min(counters.size(), data.size() - done);
    const std::size_t blocks = (bytes + kBlock - 1) / kBlock;
    std::fill(counters.begin(), counters.begin() + blocks * kBlock, 0);
    for (std::size_t b = 0; b < blocks; ++b, ++counter) {
      for (int i = 0; i < 8; ++i) counters[b * kBlock + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    }
    int produced = 0;
    if (EVP_EncryptUpdate(ctx.get(), stream.data(), &produced, counters.data(), static_cast<int>(blocks * kBlock)) != 1 ||
        produced != static_cast<int>(blocks * kBlock)) {
      return false;
    }
    for (std::size_t i = 0; i < bytes; ++i) data[done + i] ^= stream[i];
    done += bytes;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecryptWinZipAes(std::span<const std::uint8_t> raw, int key_bits,
                                                          const std::string& password, TUnzipFailure* failure) {
  const auto fail = [failure](TUnzipFailure why) {
    if (failure != nullptr) *failure = why;
    return std::nullopt;
  };
  const EVP_CIPHER* cipher = EcbCipher(key_bits);
  if (cipher == nullptr) return fail(TUnzipFailure::kUnsupportedMethod);
  const std::size_t key_size = static_cast<std::size_t>(key_bits) / 8;
  const std::size_t salt_size = key_size / 2;
  if (raw.size() < salt_size + kVerifierSize + kAuthenticationCodeSize) return fail(TUnzipFailure::kDamagedData);
  const auto salt = raw.subspan(0, salt_size);
  const auto verifier = raw.subspan(salt_size, kVerifierSize);
  const auto encrypted = raw.subspan(salt_size + kVerifierSize,
                                     raw.size() - salt_size - kVerifierSize - kAuthenticationCodeSize);
  const auto code = raw.subspan(raw.size() - kAuthenticationCodeSize);

  // One derivation gives the AES key, the HMAC key and the password verifier, in this order.
  std::array<std::uint8_t, 2 * 32 + kVerifierSize> keys{};
  const std::size_t derived_size = 2 * key_size + kVerifierSize;
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), kKeyDerivationIterations, static_cast<int>(derived_size),
                             keys.data()) != 1) {
    return fail(TUnzipFailure::kOutOfMemory);
  }
  if (!std::equal(verifier.begin(), verifier.end(), keys.begin() + 2 * key_size)) {
    return fail(TUnzipFailure::kWrongPassword);
  }

  // The authentication code covers the encrypted data; check it before decrypting.
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> mac{};
  unsigned int mac_size = 0;
  if (HMAC(EVP_sha1(), keys.data() + key_size, static_cast<int>(key_size), encrypted.data(), encrypted.size(),
           mac.data(), &mac_size) == nullptr ||
      mac_size < kAuthenticationCodeSize || CRYPTO_memcmp(mac.data(), code.data(), kAuthenticationCodeSize) != 0) {
    return fail(TUnzipFailure::kDamagedData);
  }

  std::vector<std::uint8_t> plain(encrypted.begin(), encrypted.end());
  if (!XorKeyStream(cipher, keys.data(), plain)) return fail(TUnzipFailure::kOutOfMemory);
  return plain;
}

}  // namespace plv
